/*
 * Runs the main window's life around one session at a time. The constructor hooks up the
 * application-wide signals and calls buildSession, which creates the store, the router and the
 * frame; reload takes these down and calls it again. Either the frame or the error screen fills
 * the window, and a null m_frame turns off drops and the question before closing. Closing,
 * quitting and reloading all pass through flush first.
 */
#include "ui/app/AppWindow.h"

#include "persistence/LibraryDatabase.h"
#include "store/uiStore.h"
#include "ui/app/AppActions.h"
#include "ui/app/AppNotices.h"
#include "ui/app/ChoiceDialog.h"
#include "ui/app/ErrorScreen.h"
#include "ui/app/Session.h"
#include "ui/app/WindowDrops.h"
#include "ui/frame/Frame.h"
#include "ui/theme/Theme.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QIcon>
#include <QTimer>

namespace kestrine::ui {

QSize AppWindow::openingSize(const QSize& available)
{
    // The minimum is applied last and wins: 1920 × 1040 gives 1360 × 900, 1280 × 800 gives 1280 ×
    // 800, and 900 × 600 gives 960 × 640, larger than the free area.
    return kInitialSize.boundedTo(available).expandedTo(kMinimumSize);
}

AppWindow::AppWindow(SessionServices& built, const QString& fragment, QWidget* parent)
    : QWidget(parent)
    , m_built(built)
    , m_services(built.services)
{
    setWindowTitle(QStringLiteral("Kestrine"));
    setObjectName(QStringLiteral("main"));
    resize(kInitialSize);
    setMinimumSize(kMinimumSize);
    setPalette(Theme::instance().palette());
    setAutoFillBackground(true);
    setAcceptDrops(true);
    connect(&ErrorGuard::instance(), &ErrorGuard::failed, this, &AppWindow::showErrorScreen);
    connect(&Theme::instance(), &Theme::changed, this, [this] { setPalette(Theme::instance().palette()); });
    // Quitting the application or the desktop session ending may not pass through closeEvent, so
    // both flush on their own.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppWindow::flush);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { flush(); });
    // The frame and its panels paint opaque, so this widget itself may never
    // paint: the first frame is whichever of the window's widgets paints
    // first. The filter goes as soon as it has seen it.
    qApp->installEventFilter(this);
    buildSession(fragment);
}

Frame* AppWindow::frame() const
{
    return m_frame.data();
}

ErrorScreen* AppWindow::errorScreen() const
{
    return m_errorScreen.data();
}

AppWindow::~AppWindow()
{
    qApp->removeEventFilter(this);
    // The frame holds references to the store and the router. Left to QWidget's destructor, it
    // would be deleted as a child only after those members were gone.
    delete m_frame.data();
}

// The order matters: the frame is given the store and the router by reference, so both must exist
// first, and the theme is set before the frame is built.
void AppWindow::buildSession(const QString& fragment)
{
    ErrorGuard::instance().setScreenShown(false);
    m_uiStore = std::make_unique<UiStore>(m_services.storage);
    // The theme follows the store before the frame hears of the change.
    m_themeSubscription = m_uiStore->subscribe([](const UiState& now, const UiState& before) {
        if (now.themeMode != before.themeMode) {
            Theme::instance().setMode(now.themeMode);
        }
    });
    // The subscription hears only later changes, so the restored mode is applied here by hand.
    Theme::instance().setMode(m_uiStore->state().themeMode);
    m_navigator = std::make_unique<Navigator>(fragment);
    m_frame = new Frame(m_services, m_built.session(), *m_uiStore, *m_navigator, this);
    m_frame->setGeometry(rect());
    // On a Reload the window is already visible, and Qt keeps a child added then hidden until it
    // is shown.
    m_frame->show();
}

// Only the first failure builds a screen; later ones return while it is up.
void AppWindow::showErrorScreen(const DrawFailure& failure)
{
    if (m_errorScreen) {
        return;
    }
    ErrorGuard::instance().setScreenShown(true);
    if (m_frame) {
        m_frame->hide();
        // Deletion waits for the event loop, so frame code still on the call stack can finish.
        // Clearing m_frame at once makes the other handlers treat the frame as gone.
        m_frame->deleteLater();
        m_frame = nullptr;
    }
    m_errorScreen = new ErrorScreen(failure, this);
    m_errorScreen->setGeometry(rect());
    m_errorScreen->show();
    connect(m_errorScreen, &ErrorScreen::reloadRequested, this, &AppWindow::reload);
}

// Flushing comes first, while the session still has its actions, and the fragment is copied before
// the router that holds it is reset.
void AppWindow::reload()
{
    flush();
    const QString fragment = m_navigator ? m_navigator->fragment() : QString();
    if (m_errorScreen) {
        m_errorScreen->hide();
        // The reload request comes from this screen's own signal, so it must outlive the current
        // call.
        m_errorScreen->deleteLater();
        m_errorScreen = nullptr;
    }
    if (m_frame) {
        // Deleted at once, not later, because the store and router it refers to are destroyed just
        // below.
        delete m_frame.data();
    }
    m_navigator.reset();
    m_themeSubscription.reset();
    m_uiStore.reset();
    m_built.resetSession();
    m_services.notices.clearNotice();
    buildSession(fragment);
}

void AppWindow::flush()
{
    try {
        m_built.session().actions.flushPendingWrites();
    } catch (...) {
        // Never let a failed flush stop closing or reloading.
    }
}

// Either sign is enough: a failure in the library's own health or a library warning still on show.
// Without an open workbook there is nothing to lose.
bool AppWindow::workIsOnlyInTheWindow() const
{
    if (!m_built.session().actions.hasOpenWorkbook()) {
        return false;
    }
    const bool libraryFailed = m_services.library && m_services.library->health().failure.has_value();
    const bool noticeShown = m_services.notices.libraryHealth().has_value();
    return libraryFailed || noticeShown;
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    // Flushing before the check lets workIsOnlyInTheWindow see how this last write went.
    flush();
    if (m_closeAnswered || !m_frame || !workIsOnlyInTheWindow()) {
        event->accept();
        return;
    }
    event->ignore();
    askBeforeClosing();
}

void AppWindow::askBeforeClosing()
{
    // A second attempt to close while the question is up adds no second dialog. The QPointer
    // clears itself once the dialog is deleted, so a later attempt asks again.
    if (m_closeQuestion) {
        return;
    }
    const std::optional<WorkbookStatus> status = m_built.session().actions.status();
    const QString name = status ? status->workbookName : QString();
    auto* dialog = new ChoiceDialog(
        m_frame, QStringLiteral("Save before closing?"),
        QStringLiteral("The library could not be written, so “%1” is only in this window. Save it as a .kestrine "
                       "file before closing, or it is lost.")
            .arg(name),
        {{QStringLiteral("Save as a file…"), ButtonVariant::Primary},
         {QStringLiteral("Close without saving"), ButtonVariant::Danger}},
        0);
    m_closeQuestion = dialog;
    connect(dialog, &ChoiceDialog::finished, this, [this, dialog](std::optional<int> answer) {
        dialog->deleteLater();
        if (!answer) {
            return; // stays open
        }
        if (*answer == 0) {
            const SaveResult saved = m_built.session().actions.saveWorkbook(true);
            if (saved != SaveResult::SavedToFile && saved != SaveResult::Downloaded) {
                return; // cancelled or failed (the notice says so): stays open
            }
        }
        m_closeAnswered = true;
        // The close runs from the event loop, after this handler has returned, and m_closeAnswered
        // lets it through closeEvent without a new question.
        QTimer::singleShot(0, this, &QWidget::close);
    });
    dialog->open();
}

void AppWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_frame && droppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void AppWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_frame && droppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void AppWindow::openFile(const QString& path)
{
    Session& session = m_built.session();
    if (isWorkbookFileName(path)) {
        // The view changes only after a successful open; a failed one leaves the user where they
        // were.
        if (session.actions.openWorkbookFile(path).opened()) {
            m_navigator->navigateTo(ViewId::Analyze);
        }
        return;
    }
    m_navigator->navigateTo(ViewId::Import);
    // An import already under way there keeps its file.
    if (session.imports.state().kind == ImportKind::Idle) {
        session.imports.startFile(path);
    }
}

void AppWindow::dropEvent(QDropEvent* event)
{
    const std::optional<QString> file = m_frame ? droppedFile(event->mimeData()) : std::nullopt;
    if (!file) {
        return;
    }
    event->acceptProposedAction();
    openFile(*file);
}

void AppWindow::resizeEvent(QResizeEvent*)
{
    // No layout manages these children, so each resize must pass the new size on by hand.
    if (m_frame) {
        m_frame->setGeometry(rect());
    }
    if (m_errorScreen) {
        m_errorScreen->setGeometry(rect());
    }
}

bool AppWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Installed on the application, the filter sees events of every object, including other
        // windows, so only widgets inside this window count.
        if (widget && widget->window() == this) {
            notePainted();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    notePainted();
}

// Reached from both the filter and paintEvent; m_painted lets just the first call emit the signal.
void AppWindow::notePainted()
{
    if (m_painted) {
        return;
    }
    m_painted = true;
    qApp->removeEventFilter(this);
    // The paint under way is flushed to the screen before this runs.
    QTimer::singleShot(0, this, &AppWindow::firstFramePainted);
}

} // namespace kestrine::ui
