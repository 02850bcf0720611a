#pragma once
// The frame: rail, top bar, notices, the current view, and on the import,
// layout and analyze views the inspector (with its separator) and the
// results drawer. It holds the command palette and the shortcuts overlay.

#include "ui/app/AppServices.h"
#include "ui/app/Route.h"
#include "util/Observable.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QScrollArea;

namespace kestrine {
class UiStore;
}

namespace kestrine::ui {

class AboutDialog;
class CommandPalette;
class CommandRegistry;
class GlobalKeyHandler;
class InspectorPanel;
class NoticeArea;
class Rail;
class ResizeHandle;
class ResultsDrawer;
class ShortcutsOverlay;
class TopBar;
struct Session;

class Frame : public QWidget {
    Q_OBJECT
public:
    /// Every argument must outlive the frame; a Reload builds a new frame
    /// over the new session.
    Frame(AppServices& services, Session& session, UiStore& ui, Navigator& navigator, QWidget* parent = nullptr);
    ~Frame() override;

    ViewId currentView() const { return m_view; }
    const CommandRegistry& commands() const { return *m_commands; }

    void setPaletteOpen(bool open);
    bool paletteOpen() const;
    void openShortcuts();
    void cycleTheme();

    Rail* rail() const { return m_rail; }
    TopBar* topBar() const { return m_topBar; }
    /// The dialogs are built on first use.
    CommandPalette* palette();
    ShortcutsOverlay* shortcutsOverlay();
    AboutDialog* aboutDialog() const;
    InspectorPanel* inspector() const { return m_inspector; }
    ResultsDrawer* drawer() const { return m_drawer; }
    ResizeHandle* inspectorHandle() const { return m_inspectorHandle; }
    ResizeHandle* drawerHandle() const { return m_drawerHandle; }
    QWidget* mainView() const { return m_mainContent; }

    /// Geometry of the main region (current view) inside the frame.
    QRect mainRect() const;
    /// True while any dialog covers the frame.
    bool modalOpen() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    /// Tab and Shift+Tab in the order the frame is read (see TabOrder.h).
    bool focusNextPrevChild(bool next) override;

private:
    void showView(ViewId view);
    QWidget* buildSlot(ViewId view, Slot slot);
    void layoutChildren();

    AppServices& m_services;
    Session& m_session;
    UiStore& m_ui;
    Subscription m_uiSubscription;
    Navigator& m_navigator;
    ViewId m_view = ViewId::Library;

    Rail* m_rail;
    TopBar* m_topBar;
    NoticeArea* m_notices;
    QScrollArea* m_main;
    QPointer<QWidget> m_mainContent;
    ResizeHandle* m_inspectorHandle;
    InspectorPanel* m_inspector;
    ResizeHandle* m_drawerHandle;
    ResultsDrawer* m_drawer;
    bool m_drawerShown = true; ///< false on a view that has no drawer content
    std::unique_ptr<CommandRegistry> m_commands;
    CommandPalette* m_palette = nullptr;
    ShortcutsOverlay* m_shortcuts = nullptr;
    GlobalKeyHandler* m_keys;
};

} // namespace kestrine::ui
