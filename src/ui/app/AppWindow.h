#pragma once
// The one main window. It holds the session (preferences store, router)
// and the frame, swaps in the ErrorScreen when drawing fails, and rebuilds
// everything on Reload. Pending writes are flushed on close, quit and
// before a Reload tears the stores down; when the library cannot take them,
// closing first offers to save the open workbook as a file. A file dropped anywhere a view does
// not take it itself opens (.kestrine) or starts an import.

#include "ui/app/AppServices.h"
#include "ui/app/ErrorGuard.h"
#include "util/Observable.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kestrine {
class UiStore;
}

namespace kestrine::ui {

class ErrorScreen;
class Frame;
class Navigator;
class SessionServices;

class AppWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kInitialSize{1360, 900};
    static constexpr QSize kMinimumSize{960, 640};

    /// The size a new window opens at on a screen whose free area is
    /// `available`: the usual size where it fits, else the free area (a
    /// 1280 × 800 laptop), never below the minimum size.
    static QSize openingSize(const QSize& available);

    /// `built` must outlive the window.
    AppWindow(SessionServices& built, const QString& fragment, QWidget* parent = nullptr);
    ~AppWindow() override;

    Frame* frame() const;
    ErrorScreen* errorScreen() const;
    Navigator& navigator() const { return *m_navigator; }
    UiStore& uiStore() const { return *m_uiStore; }

    /// Flushes pending writes, then rebuilds stores and frame on the same
    /// fragment with no workbook open.
    void reload();
    /// A file handed to the window (dropped on it, named on the command
    /// line, handed over by a later program): a .kestrine workbook opens on
    /// the Analyse view, any other file starts an import in the Import view
    /// unless one is under way there. Open failures become the notice.
    void openFile(const QString& path);

signals:
    /// Once, right after the first frame has been painted.
    void firstFramePainted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildSession(const QString& fragment);
    void showErrorScreen(const DrawFailure& failure);
    void flush();
    void notePainted();
    /// True when the library could not take the open workbook's last write.
    bool workIsOnlyInTheWindow() const;
    /// Asks whether to save the open workbook as a file before closing.
    void askBeforeClosing();

    SessionServices& m_built;
    AppServices& m_services;
    std::unique_ptr<UiStore> m_uiStore;
    Subscription m_themeSubscription;
    std::unique_ptr<Navigator> m_navigator;
    QPointer<Frame> m_frame;
    QPointer<ErrorScreen> m_errorScreen;
    bool m_painted = false;
    bool m_closeAnswered = false; // closing goes ahead without asking again
    QPointer<QWidget> m_closeQuestion;
};

} // namespace kestrine::ui
