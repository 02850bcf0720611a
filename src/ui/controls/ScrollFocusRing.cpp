/*
 * Draws a keyboard focus outline over a scroll area without touching the area's own painting. A
 * transparent child watches the area's events through an event filter, shows itself on keyboard
 * focus, hides on focus loss and follows the area's size.
 */
#include "ui/controls/ScrollFocusRing.h"

#include "ui/theme/Theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

namespace kestrine::ui {

namespace {

// A child of the area it watches, so it is deleted with it and m_area needs no cleanup.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QAbstractScrollArea* area)
        : QWidget(area)
        , m_area(area)
    {
        setObjectName(QStringLiteral("scrollFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_area) {
            switch (event->type()) {
            case QEvent::FocusIn: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // Focus from a click, from the window becoming active or from a closing popup does
                // not bring up the ring.
                if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason
                    && reason != Qt::PopupFocusReason) {
                    setGeometry(m_area->rect());
                    // Siblings added later would otherwise be stacked over the outline.
                    raise();
                    show();
                }
                break;
            }
            case QEvent::FocusOut: hide(); break;
            case QEvent::Resize: setGeometry(m_area->rect()); break;
            default: break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tok(Token::Signal), 2));
        p.setBrush(Qt::NoBrush);
        // A 2 px pen straddles its path, so the path lies 1 px inside: on a 100 px width it runs
        // from 1 to 99 and the stroke covers 0 to 2 and 98 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadiusPanel, kRadiusPanel);
    }

private:
    QAbstractScrollArea* m_area;
};

} // namespace

void showFocusRingOn(QAbstractScrollArea* area)
{
    // The object name marks an area that already has its ring, so a second call adds nothing. It
    // must match the name set in the constructor.
    if (area && !area->findChild<QWidget*>(QStringLiteral("scrollFocusRing"), Qt::FindDirectChildrenOnly)) {
        new FocusRing(area);
    }
}

} // namespace kestrine::ui
