/*
 * Assembles the main window, places its parts by hand and connects them to the navigator, the UI
 * store and the commands. Rail and commands ask the navigator for a view, and its routeChanged
 * signal runs showView, which builds the view's slots and then calls layoutChildren. Handles, the
 * drawer toggle and theme cycling write to the UI store, whose subscription updates the widgets.
 * showView must set m_view and m_drawerShown before the layout runs, because they decide which
 * panels get room.
 */
#include "ui/frame/Frame.h"

#include "model/Workbook.h"
#include "store/WorkbookStore.h"
#include "ui/app/AppActions.h"
#include "ui/app/AppNotices.h"
#include "ui/app/ErrorGuard.h"
#include "ui/app/Session.h"
#include "store/uiStore.h"
#include "ui/commands/CommandPalette.h"
#include "ui/commands/Commands.h"
#include "ui/commands/GlobalKeyHandler.h"
#include "ui/commands/ShortcutsOverlay.h"
#include "ui/controls/Dialog.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Select.h"
#include "ui/frame/AboutDialog.h"
#include "ui/frame/NoticeArea.h"
#include "ui/frame/Panels.h"
#include "ui/frame/Rail.h"
#include "ui/frame/ResizeHandle.h"
#include "ui/controls/TabOrder.h"
#include "ui/frame/TopBar.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace kestrine::ui {

namespace {

/// "LibraryView", "DevUiView", … for the component stack.
std::string slotComponentName(ViewId view)
{
    std::string name;
    bool upper = true;
    for (char c : viewIdText(view)) {
        if (c == '-') {
            upper = true;
            continue;
        }
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name + "View";
}

/// The visible, enabled control of type T under `root` named `name` (its
/// accessible name or its text), or null.
template <typename T>
T* findControl(const QWidget* root, const QString& name)
{
    // A view may have no content in a slot, so a null root simply finds nothing.
    if (!root) {
        return nullptr;
    }
    for (T* control : root->findChildren<T*>()) {
        if (control->isVisible() && control->isEnabled()
            && (control->accessibleName() == name || control->text() == name)) {
            return control;
        }
    }
    return nullptr;
}

/// Presses the named button of `root` once the event loop has settled the
/// view a command just switched to (a press may open a modal dialog).
void pressWhenReady(QWidget* root, const QString& name)
{
    if (!root) {
        return;
    }
    // With root as the timer's context, the press is dropped if that widget is destroyed first.
    // The button is looked up only when the timer fires, and nothing happens if it is then hidden,
    // disabled or absent.
    QTimer::singleShot(0, root, [root = QPointer<QWidget>(root), name] {
        if (auto* button = findControl<QAbstractButton>(root, name)) {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        }
    });
}

} // namespace

Frame::Frame(AppServices& services, Session& session, UiStore& ui, Navigator& navigator, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_session(session)
    , m_ui(ui)
    , m_navigator(navigator)
{
    setAccessibleName(QStringLiteral("Kestrine"));
    setAttribute(Qt::WA_OpaquePaintEvent); // the canvas covers the window
    m_rail = new Rail(this);
    m_topBar = new TopBar(session.actions, this, this);
    m_notices = new NoticeArea(services.notices, this);
    m_main = makeScrollBody(this);
    m_main->setAccessibleName(QStringLiteral("Main view"));
    m_inspectorHandle = new ResizeHandle(Qt::Vertical, QStringLiteral("Resize inspector panel"), this);
    m_inspector = new InspectorPanel(this);
    m_drawerHandle = new ResizeHandle(Qt::Horizontal, QStringLiteral("Resize results drawer"), this);
    m_drawer = new ResultsDrawer(this);

    connect(m_rail, &Rail::navigateRequested, &m_navigator, &Navigator::navigateTo);
    connect(m_rail, &Rail::themeCycleRequested, this, &Frame::cycleTheme);
    connect(&m_navigator, &Navigator::routeChanged, this, &Frame::showView);
    connect(m_notices, &NoticeArea::heightChanged, this, &Frame::layoutChildren);
    // Compares old and new state so that only changes that matter here cost a layout.
    m_uiSubscription = m_ui.subscribe([this](const UiState& now, const UiState& before) {
        if (now.themeMode != before.themeMode) {
            m_rail->setThemeMode(now.themeMode);
        }
        if (now.inspectorWidth != before.inspectorWidth || now.drawerHeight != before.drawerHeight
            || now.drawerCollapsed != before.drawerCollapsed) {
            layoutChildren();
        }
    });
    // The handle lies on the inspector's left edge, so the distance is subtracted: at a width of
    // 320, a move of 15 asks the store for 305. The new size reaches the widgets through the
    // subscription above. The drawer's handle works the same way with heights.
    connect(m_inspectorHandle, &ResizeHandle::moved, this,
            [this](int distance) { m_ui.setInspectorWidth(m_ui.state().inspectorWidth - distance); });
    connect(m_drawerHandle, &ResizeHandle::moved, this,
            [this](int distance) { m_ui.setDrawerHeight(m_ui.state().drawerHeight - distance); });
    connect(m_drawer, &ResultsDrawer::toggleRequested, this, [this] { m_ui.toggleDrawerCollapsed(); });
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));

    CommandHooks hooks;
    hooks.navigateTo = [this](ViewId view) { m_navigator.navigateTo(view); };
    hooks.cycleTheme = [this] { cycleTheme(); };
    hooks.setPaletteOpen = [this](bool open) { setPaletteOpen(open); };
    hooks.paletteOpen = [this] { return paletteOpen(); };
    hooks.openShortcuts = [this] { openShortcuts(); };
    hooks.actions = &session.actions;
    hooks.printReport = [this] {
        m_navigator.navigateTo(ViewId::Report);
        // m_mainContent is read after navigating, so that the press goes to the report's content
        // and not to the view just left.
        pressWhenReady(m_mainContent, QStringLiteral("Print / Save PDF"));
    };
    hooks.copyResults = [this] {
        // Any view with panels keeps its place; the others switch to Analyze first.
        if (!viewHasPanels(m_view)) {
            m_navigator.navigateTo(ViewId::Analyze);
        }
        pressWhenReady(m_drawer, QStringLiteral("Copy TSV"));
    };
    hooks.chooseModel = [this] {
        m_navigator.navigateTo(ViewId::Analyze);
        if (auto* model = findControl<Select>(m_inspector, QStringLiteral("Curve model"))) {
            model->setFocus(Qt::ShortcutFocusReason);
            model->openList();
        }
    };
    hooks.undo = [this] { m_session.workbooks.undoLayout(); };
    hooks.redo = [this] { m_session.workbooks.redoLayout(); };
    hooks.quit = [this] { window()->close(); };
    hooks.plateNames = [this] {
        std::vector<QString> names;
        if (m_session.workbooks.state().workbook) {
            for (const Plate& plate : m_session.workbooks.state().workbook->plates) {
                names.push_back(QString::fromStdString(plate.name));
            }
        }
        return names;
    };
    hooks.openPlate = [this](int index) {
        if (!m_session.workbooks.state().workbook) {
            return;
        }
        const auto& plates = m_session.workbooks.state().workbook->plates;
        // The index counts plates in the order plateNames lists them; one outside the present list
        // is ignored.
        if (index >= 0 && index < static_cast<int>(plates.size())) {
            m_session.workbooks.setActivePlate(plates[static_cast<std::size_t>(index)].id);
        }
    };
    // The plate commands come from a callback, so they can follow the open workbook. It holds its
    // own copy of hooks, since the local one ends with the constructor.
    m_commands = std::make_unique<CommandRegistry>(buildCommands(hooks), [hooks] { return buildPlateCommands(hooks); });
    m_keys = new GlobalKeyHandler(
        this, *m_commands, [this] { return modalOpen(); }, this);

    // The starting theme mode and view are applied by hand, after every part that showView and
    // layoutChildren touch has been created.
    m_rail->setThemeMode(m_ui.state().themeMode);
    showView(m_navigator.current());
}

Frame::~Frame() = default;

AboutDialog* Frame::aboutDialog() const
{
    return m_topBar->aboutDialog();
}

// Built at first use. Within this class the name hides QWidget::palette(), so the colour palette
// needs the qualified name.
CommandPalette* Frame::palette()
{
    if (!m_palette) {
        m_palette = new CommandPalette(this, *m_commands);
    }
    return m_palette;
}

ShortcutsOverlay* Frame::shortcutsOverlay()
{
    if (!m_shortcuts) {
        m_shortcuts = new ShortcutsOverlay(this);
    }
    return m_shortcuts;
}

void Frame::setPaletteOpen(bool open)
{
    if (open) {
        palette()->open();
    } else if (m_palette) {
        m_palette->close();
    }
}

bool Frame::paletteOpen() const
{
    return m_palette && m_palette->isOpen();
}

void Frame::openShortcuts()
{
    shortcutsOverlay()->open();
}

void Frame::cycleTheme()
{
    // Only the store is written; the rail learns of the new mode through the subscription.
    m_ui.setThemeMode(nextThemeMode(m_ui.state().themeMode));
}

bool Frame::modalOpen() const
{
    // Tests the pointers directly, because the accessors would create the overlays merely by being
    // asked.
    return paletteOpen() || (m_shortcuts && m_shortcuts->isOpen()) || m_topBar->aboutOpen();
}

QWidget* Frame::buildSlot(ViewId view, Slot slot)
{
    // A null result means that the view registered nothing for this slot; showView relies on that
    // to leave out the drawer.
    const ViewFactory factory = m_services.views.get(view, slot);
    if (!factory) {
        return nullptr;
    }
    ViewContext context{m_services, m_session, m_navigator};
    return factory(context);
}

void Frame::showView(ViewId view)
{
    m_view = view;
    m_rail->setCurrent(view);
    m_topBar->setView(view);
    const bool panels = viewHasPanels(view);
    // Swapping the content takes a focus held inside it (the view, its
    // inspector or drawer) away, and Qt moves it on to the rail: it goes to
    // the new view's first control below.
    auto inContent = [this](const QWidget* w) {
        const std::array<const QWidget*, 3> regions{m_main, m_inspector, m_drawer};
        return w && std::any_of(regions.begin(), regions.end(), [w](const QWidget* region) {
                   return region == w || region->isAncestorOf(w);
               });
    };
    // Must be read before the swap, which destroys or moves the focus it asks about.
    const bool focusInView = inContent(QApplication::focusWidget());
    try {
        QWidget* main = buildSlot(view, Slot::Main);
        setScrollContent(m_main, main);
        m_mainContent = main;
        m_inspector->setContent(panels ? buildSlot(view, Slot::Inspector) : nullptr);
        QWidget* drawer = panels ? buildSlot(view, Slot::Drawer) : nullptr;
        m_drawer->setContent(drawer);
        m_drawerShown = drawer != nullptr;
    } catch (...) {
        // A factory that throws skips the remaining slots, but the failure is reported with the
        // view's name on top of the component stack, and the visibility and layout steps below
        // still run.
        DrawFailure failure = failureFromException(std::current_exception());
        failure.componentStack = "\n    in " + slotComponentName(view) + componentStackOf(this);
        ErrorGuard::instance().report(failure);
    }
    m_inspectorHandle->setVisible(panels);
    m_inspector->setVisible(panels);
    // A view without a drawer (Import) gives its rows the whole height.
    m_drawerHandle->setVisible(panels && m_drawerShown);
    m_drawer->setVisible(panels && m_drawerShown);
    layoutChildren();
    // A focus left on the view that went (a palette command, a rail key, a
    // button of the view itself) moves to the new view's first control, so
    // the keyboard is never lost.
    QTimer::singleShot(0, this, [this, focusInView, inContent] {
        QWidget* focus = QApplication::focusWidget();
        const bool inView = inContent(focus);
        // A popup or a dialog that took the focus since keeps it.
        const bool elsewhere = focus && focus->window() != window();
        // Focus stays where it is if it is on a visible widget and either already lies in the new
        // view or was not in the old one. After a click on the rail the rail thus keeps it; if it
        // was in the old view and Qt moved it to the rail, it goes on to the view.
        if (!isVisible() || modalOpen() || elsewhere || (focus && focus->isVisible() && (inView || !focusInView))) {
            return;
        }
        const std::vector<QWidget*> stops = visualTabOrder({m_main}, this);
        // visualTabOrder lists a region before its contents, so the scroll area is passed over if
        // anything inside it can take the focus.
        const auto first = std::find_if(stops.begin(), stops.end(), [this](QWidget* w) { return w != m_main; });
        if (first != stops.end()) {
            (*first)->setFocus(Qt::OtherFocusReason);
        } else if (!stops.empty()) {
            stops.front()->setFocus(Qt::OtherFocusReason);
        }
    });
}

QRect Frame::mainRect() const
{
    return m_main->geometry();
}

// Rail, top bar, notices, main view and inspector share the space above the drawer, which spans
// the full width at the bottom. Sizes come from the store and are cut off at zero, so a small
// window never yields a negative width or height for the main view.
void Frame::layoutChildren()
{
    const UiState& ui = m_ui.state();
    const bool panels = viewHasPanels(m_view);
    const int w = width(), h = height();
    int drawerRow = 0;
    int drawerHeight = 0;
    if (panels && m_drawerShown) {
        // Collapsed, the drawer keeps only its header and has no handle. Open at 240 px in an 800
        // px window, it leaves 800 - 240 - kThickness for the rows above.
        drawerHeight = ui.drawerCollapsed ? ResultsDrawer::kHeaderHeight
                                          : std::max(0, static_cast<int>(std::lround(ui.drawerHeight)));
        drawerRow = drawerHeight + (ui.drawerCollapsed ? 0 : ResizeHandle::kThickness);
    }
    const int top = h - drawerRow; // bottom of the first two rows
    m_rail->setGeometry(0, 0, Rail::kWidth, top);
    m_topBar->setGeometry(Rail::kWidth, 0, w - Rail::kWidth, TopBar::kHeight);
    int mainTop = TopBar::kHeight;
    if (m_notices->isVisible()) {
        // heightForWidth is negative for a widget whose height does not depend on its width; the
        // size hint then stands in.
        const int noticeHeight = m_notices->heightForWidth(w - Rail::kWidth) > 0
                                     ? m_notices->heightForWidth(w - Rail::kWidth)
                                     : m_notices->sizeHint().height();
        m_notices->setGeometry(Rail::kWidth, mainTop, w - Rail::kWidth, noticeHeight);
        mainTop += noticeHeight;
    }
    const int mainHeight = std::max(0, top - mainTop);
    int mainWidth = w - Rail::kWidth;
    if (panels) {
        const int inspectorWidth = std::max(0, static_cast<int>(std::lround(ui.inspectorWidth)));
        mainWidth = std::max(0, mainWidth - inspectorWidth - ResizeHandle::kThickness);
        m_inspectorHandle->setGeometry(Rail::kWidth + mainWidth, mainTop, ResizeHandle::kThickness, mainHeight);
        m_inspector->setGeometry(Rail::kWidth + mainWidth + ResizeHandle::kThickness, mainTop, inspectorWidth,
                                 mainHeight);
        if (m_drawerShown) {
            // showView shows the handle whenever there is a drawer, so the collapsed case is
            // settled here, after it.
            m_drawerHandle->setVisible(!ui.drawerCollapsed);
            m_drawerHandle->setGeometry(0, top, w, ResizeHandle::kThickness);
            m_drawer->setGeometry(0, h - drawerHeight, w, drawerHeight);
            m_drawer->setCollapsed(ui.drawerCollapsed);
        }
    }
    m_main->setGeometry(Rail::kWidth, mainTop, mainWidth, mainHeight);
    // Open dialogs are direct children like the panels, and are raised again to stay above them.
    for (QWidget* overlay : findChildren<Dialog*>(Qt::FindDirectChildrenOnly)) {
        if (overlay->isVisible()) {
            overlay->raise();
        }
    }
}

bool Frame::focusNextPrevChild(bool next)
{
    // This list sets the Tab order between regions, whatever order the children were created in.
    // Hidden regions are skipped, and Qt's own order is used only if no stop is left.
    const std::vector<QWidget*> regions{m_rail,      m_topBar,       m_notices, m_main, m_inspectorHandle,
                                        m_inspector, m_drawerHandle, m_drawer};
    return moveFocusAlong(visualTabOrder(regions, this), next) || QWidget::focusNextPrevChild(next);
}

void Frame::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void Frame::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Frame", [&] {
        QPainter p(this);
        // The whole rectangle must be filled, since WA_OpaquePaintEvent tells Qt not to clear it
        // first.
        p.fillRect(rect(), tok(Token::Canvas));
    });
}

} // namespace kestrine::ui
