/*
 * Builds the windows that UI tests drive, and the helpers that read and operate them. TestApp
 * shows its window on construction, while SessionWindow has its stores ready first and gets a
 * window from showWindow(). Helpers that change something run the event loop afterwards, so that
 * queued updates are done before a test checks.
 */
#include "UiTestSupport.h"

#include "store/QuantConfigStore.h"
#include "ui/frame/Frame.h"

#include <QLabel>
#include <QTest>

namespace kestrine::ui::test {

TestApp::TestApp(const QString& fragment, std::optional<std::string> storedUi)
{
    // The record has to be in storage before the window is built, or the window would start
    // without it.
    if (storedUi) {
        storage->setItem("kestrine:ui", *storedUi);
    }
    window = std::make_unique<AppWindow>(session.built, fragment);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
}

TestApp::~TestApp()
{
    // The window goes first and the events still queued are handled while the session and actions
    // are alive.
    window.reset();
    QApplication::processEvents();
}

std::string TestApp::storedRecord() const
{
    return storage->getItem("kestrine:ui").value_or("");
}

namespace {

TestSessionOptions withActions(SessionWindow::Actions use, TestSessionOptions options, AppActions& recorded)
{
    if (use == SessionWindow::Actions::Recorded) {
        options.hooks.actions = &recorded;
    }
    return options;
}

} // namespace

// Members initialise in the order they are declared: recorded exists before app is given its
// address, and app before the references bind to its stores. Reordering the declarations would
// break this.
SessionWindow::SessionWindow(Actions use, TestSessionOptions options)
    : app(withActions(use, std::move(options), recorded))
    , workbooks(app.session().workbooks)
    , quantConfig(app.session().quantConfig)
    , analysis(app.session().analysis)
    , services(app.services)
{
}

SessionWindow::~SessionWindow()
{
    window.reset();
    QApplication::processEvents();
}

void SessionWindow::showWindow(const QString& route, QSize size, bool activate, bool settle)
{
    window = std::make_unique<AppWindow>(app.built, route);
    // A default QSize is -1 by -1 and so counts as empty, which leaves the window's own size.
    if (!size.isEmpty()) {
        window->resize(size);
    }
    window->show();
    if (activate) {
        window->activateWindow();
    }
    if (settle) {
        QApplication::processEvents();
    }
}

void SessionWindow::open(const Workbook& workbook)
{
    openWorkbook(workbooks, quantConfig, workbook);
    QApplication::processEvents();
}

std::string storedUiRecord(const char* theme, int inspectorWidth, int drawerHeight, bool drawerCollapsed)
{
    // Writes the members in the order UiStore does. The theme goes in unescaped, so it must not
    // contain quotes.
    return std::string("{\"state\":{\"themeMode\":\"") + theme + "\",\"inspectorWidth\":"
           + std::to_string(inspectorWidth) + ",\"drawerHeight\":" + std::to_string(drawerHeight)
           + ",\"drawerCollapsed\":" + (drawerCollapsed ? "true" : "false") + "},\"version\":0}";
}

std::function<std::optional<QString>()> answersFrom(std::deque<QString>& queue)
{
    // The queue is captured by reference: it must outlive the function, and answers added later
    // are served too.
    return [&queue]() -> std::optional<QString> {
        if (queue.empty()) {
            return std::nullopt;
        }
        QString answer = queue.front();
        queue.pop_front();
        return answer;
    };
}

bool showsText(const QWidget* root, const QString& text)
{
    // Zero-width spaces only offer a line break: a reader sees the same text.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (QString(label->text()).remove(QChar(0x200B)) == text && label->isVisible()) {
            return true;
        }
    }
    return false;
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text, QWidget* target)
{
    QWidget* to = target ? target : QApplication::focusWidget();
    if (!to) {
        ADD_FAILURE() << "No widget has the keyboard focus.";
        return;
    }
    // Both events go to the same widget, even if the press moves the focus.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
    QApplication::processEvents();
}

} // namespace kestrine::ui::test
