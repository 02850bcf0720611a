#pragma once
// Shared behaviour of the custom-painted buttons: hover colour fade over
// duration-fast (instant with reduced motion), keyboard focus ring, theme
// repaint, 40 % opacity when disabled. A focused control presses with Space
// and with Enter (a check box only with Space, so Enter in a form still
// reaches the dialog's default button).

#include <QAbstractButton>

class QVariantAnimation;

namespace kestrine::ui {

class Interactive : public QAbstractButton {
    Q_OBJECT
public:
    explicit Interactive(QWidget* parent = nullptr);

protected:
    /// 0 when the pointer is away, 1 when it rests on the control.
    qreal hoverProgress() const { return m_hover; }
    /// True while focus arrived from the keyboard.
    bool showFocusRing() const { return hasFocus() && m_keyboardFocus; }
    /// Opacity for the current enabled state.
    qreal contentOpacity() const { return isEnabled() ? 1.0 : 0.4; }
    /// 2 px signal outline just inside the widget's edge.
    void paintFocusRing(QPainter& painter, qreal radius) const;
    /// Whether Enter presses the control (true unless a subclass says not).
    virtual bool pressesOnEnter() const { return true; }

    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fadeTo(qreal target);

    qreal m_hover = 0;
    bool m_keyboardFocus = false;
    QVariantAnimation* m_fade = nullptr;
};

/// Linear blend of two colours (alpha included).
QColor mixColor(const QColor& from, const QColor& to, qreal t);

} // namespace kestrine::ui
