#include "UiTestSupport.h"

#include "ui/frame/Frame.h"

#include <QLabel>
#include <QTest>

namespace kestrine::ui::test {

TestApp::TestApp(const QString& fragment, std::optional<std::string> storedUi)
{
    if (storedUi) {
        storage->setItem("kestrine:ui", *storedUi);
    }
    window = std::make_unique<AppWindow>(services, fragment);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
}

TestApp::~TestApp()
{
    window.reset();
    QApplication::processEvents();
}

std::string TestApp::storedRecord() const
{
    return storage->getItem("kestrine:ui").value_or("");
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
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
    QApplication::processEvents();
}

} // namespace kestrine::ui::test
