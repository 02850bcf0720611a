#pragma once
// The Library view: the open workbook, the workbooks kept on this computer
// and the four ways in (two demos, a .kestrine file, an import). Opening
// anything here switches to the Analyse view. Everything it keeps (the list,
// the entry asking for deletion, its message) goes when the view is left.

#include "model/Workbook.h"
#include "ui/app/AppNotices.h"
#include "ui/app/AppServices.h"
#include "util/Observable.h"

#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;

namespace kestrine {
class WorkbookStore;
}

namespace kestrine::ui {

class AppActions;
class Callout;
class LibraryList;
class LibraryListModel;
class OpenNowCard;
class TextLabel;
enum class DemoId;
struct OpenResult;

class LibraryView : public QWidget {
    Q_OBJECT
public:
    /// Every argument must outlive the view.
    LibraryView(AppServices& services, AppActions& actions, const WorkbookStore& workbooks, Navigator& navigator,
                QWidget* parent = nullptr);
    ~LibraryView() override;

    LibraryListModel& model() const { return *m_model; }
    LibraryList* list() const { return m_list; }
    OpenNowCard* openNowCard() const { return m_openNow; }
    /// The message under the list, hidden when there is none.
    Callout* messageCallout() const { return m_message; }
    /// The warning about a library file set aside as unreadable, hidden
    /// when there is none.
    Callout* keptFileCallout() const { return m_kept; }
    /// True once the list has been read since the view was shown.
    bool listRead() const { return m_read; }
    /// Reads the list now (it is otherwise read just after the view shows).
    void readList();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRead();
    void showListState();
    void refreshOpenNow();
    void showKeptFile();
    void readKeptFileBack();
    void openKeptFileFolder();
    void showMessage(Tone tone, const QString& text);
    void clearMessage();
    void placeCards();

    void openDemo(DemoId demo);
    void openFromDialog();
    void openFromChooser();
    /// Shows Analyse after an open, or the failure as the message.
    void finishOpen(const OpenResult& result);
    void openEntry(int row);
    void askToDelete(int row);
    void deleteEntry(int row);
    void withdrawConfirmation(int row);
    void save();

    AppServices& m_services;
    AppActions& m_actions;
    const WorkbookStore& m_workbooks;
    Navigator& m_navigator;
    LibraryListModel* m_model;
    std::vector<Workbook> m_records; // as last read, in the library's order
    bool m_read = false;
    bool m_readScheduled = false;
    long long m_libraryChanges = 0;
    Subscription m_libraryHealth;

    OpenNowCard* m_openNow;
    TextLabel* m_loading;
    TextLabel* m_empty;
    LibraryList* m_list;
    Callout* m_message;
    Callout* m_kept;
    QWidget* m_readBack;
    QWidget* m_openFolder;
    QString m_keptOutcome; // what reading the kept file back did, once done
    QGridLayout* m_cards;
    std::vector<QWidget*> m_cardWidgets;
    int m_columns = 0;
};

} // namespace kestrine::ui
