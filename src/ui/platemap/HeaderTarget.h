#pragma once
// An invisible button over a header cell of a large plate map: in the tab
// order, named for what it does ("Select row C"), showing only the focus
// ring; Enter activates it like Space.

#include <QAbstractButton>

namespace kestrine::ui {

class HeaderTarget : public QAbstractButton {
public:
    HeaderTarget(const QString& name, QWidget* parent);

    /// True when the last activation came from the keyboard.
    bool fromKeyboard() const { return m_keyboard; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_keyboard = false;
};

} // namespace kestrine::ui
