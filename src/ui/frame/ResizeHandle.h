#pragma once
// ResizeHandle: a 4 px separator that can take focus and reports signed
// distances along its axis: pointer drags (anywhere in the window until
// release) and arrow keys in 16 px steps.

#include <QWidget>

namespace kestrine::ui {

class ResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 4;
    static constexpr int kKeyStep = 16;

    /// Qt::Vertical: a vertical bar moved left and right.
    ResizeHandle(Qt::Orientation orientation, const QString& accessibleName, QWidget* parent = nullptr);
    bool isDragging() const { return m_dragging; }

signals:
    void moved(int distance);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int along(const QPointF& globalPos) const;

    Qt::Orientation m_orientation;
    bool m_dragging = false;
    bool m_hover = false;
    int m_last = 0;
};

} // namespace kestrine::ui
