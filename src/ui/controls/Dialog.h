#pragma once
// Dialog: a modal panel centred over a dimmed backdrop (ink at 40 %), at
// most 28 rem wide, with a title, an optional description, a close button
// named "Close" and free content. Escape, the close button and a click on
// the backdrop close it; Enter presses the default button (the one set, or
// else the first primary or danger button of the panel) unless the focused
// control takes Enter itself. It lives inside the window, above every view.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kestrine::ui {

class IconButton;
class TextLabel;

class Dialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 448; // 28 rem

    /// `host` is the widget the backdrop covers (the frame).
    Dialog(QWidget* host, const QString& title, const QString& description = {});

    QVBoxLayout* content() const { return m_content; }
    QWidget* panel() const { return m_panel; }
    IconButton* closeButton() const { return m_close; }

    bool isOpen() const { return isVisible(); }
    void open();
    /// Widget that takes the focus when the dialog opens.
    void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }
    /// The button Enter presses; by default the panel's first primary or
    /// danger button.
    void setDefaultButton(QAbstractButton* button) { m_defaultButton = button; }
    QAbstractButton* defaultButton() const;
    /// Re-centres the panel after its content changed size.
    void place();

public slots:
    void close();

signals:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* m_host;
    QWidget* m_panel;
    QVBoxLayout* m_content;
    IconButton* m_close;
    QPointer<QWidget> m_initialFocus;
    QPointer<QWidget> m_returnFocus;
    QPointer<QAbstractButton> m_defaultButton;
};

} // namespace kestrine::ui
