#pragma once
// Tooltip: appears after the pointer has rested 300 ms on its anchor, 6 px
// away on the requested side (above by default), with a small arrow.

#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;

namespace kestrine::ui {

enum class Side { Top, Right, Bottom, Left };

class TooltipBubble;

class Tooltip : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 300;
    static constexpr int kGap = 6;

    /// Attaches a tooltip to `anchor` (owned by it).
    static Tooltip* attach(QWidget* anchor, const QString& text, Side side = Side::Top);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    /// The bubble while it is shown, else null.
    QWidget* bubble() const;
    void showNow();
    void hideNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tooltip(QWidget* anchor, const QString& text, Side side);

    QWidget* m_anchor;
    QString m_text;
    Side m_side;
    QTimer* m_timer;
    QPointer<TooltipBubble> m_bubble;
};

} // namespace kestrine::ui
