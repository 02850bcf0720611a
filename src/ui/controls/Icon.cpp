/*
 * Turns an icon name into strokes on a painter. paintIcon() maps a 16 by 16 grid onto the target
 * rectangle and sets up pen and brush, then draw() issues the strokes for the name, partly through
 * small helpers that work in grid units. Nothing in draw() chooses colour or line width, so it
 * relies on paintIcon() having set them. The Icon widget keeps a name and a colour token and
 * paints through the same function as the buttons do.
 */
#include "ui/controls/Icon.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kestrine::ui {

namespace {

void circle(QPainter& p, qreal cx, qreal cy, qreal r)
{
    p.drawEllipse(QPointF(cx, cy), r, r);
}

void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Strokes a path through the points in order. Closing it gives the start a proper line join, where
// an open path that merely returned there would end in two caps. An empty list draws nothing.
void poly(QPainter& p, std::initializer_list<QPointF> pts, bool closed = false)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : pts) {
        if (first) {
            path.moveTo(pt);
            first = false;
        } else {
            path.lineTo(pt);
        }
    }
    if (closed) {
        path.closeSubpath();
    }
    p.drawPath(path);
}

// Coordinates run from 0 to 16 with y growing downwards. The switch has no default, so a name
// without a case draws nothing and a compiler can warn about it.
void draw(QPainter& p, IconName name)
{
    switch (name) {
    case IconName::Beaker:
        poly(p, {{4, 2}, {4, 12.5}, {5.5, 14}, {10.5, 14}, {12, 12.5}, {12, 2}});
        line(p, 3, 2, 13, 2);
        line(p, 4, 8, 12, 8);
        break;
    case IconName::Library:
        p.drawRect(QRectF(2.5, 2.5, 3, 11));
        p.drawRect(QRectF(6.5, 2.5, 3, 11));
        poly(p, {{10.6, 3.6}, {13.4, 2.9}, {15.2, 13}, {12.4, 13.7}}, true);
        break;
    case IconName::Upload:
        line(p, 8, 10.5, 8, 2.5);
        poly(p, {{4.5, 6}, {8, 2.5}, {11.5, 6}});
        poly(p, {{2.5, 10}, {2.5, 13.5}, {13.5, 13.5}, {13.5, 10}});
        break;
    case IconName::Grid:
        p.drawRoundedRect(QRectF(2.5, 2.5, 4.5, 4.5), 1, 1);
        p.drawRoundedRect(QRectF(9, 2.5, 4.5, 4.5), 1, 1);
        p.drawRoundedRect(QRectF(2.5, 9, 4.5, 4.5), 1, 1);
        p.drawRoundedRect(QRectF(9, 9, 4.5, 4.5), 1, 1);
        break;
    case IconName::Chart:
        poly(p, {{2.5, 2.5}, {2.5, 13.5}, {13.5, 13.5}});
        poly(p, {{4.5, 11}, {7, 7.5}, {9.5, 9}, {13, 4}});
        break;
    case IconName::Document:
        poly(p, {{9.5, 1.5}, {3.5, 1.5}, {3.5, 14.5}, {12.5, 14.5}, {12.5, 4.5}, {9.5, 1.5}}, true);
        poly(p, {{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}});
        line(p, 5.5, 8, 10.5, 8);
        line(p, 5.5, 10.5, 10.5, 10.5);
        break;
    case IconName::Monitor:
        p.drawRoundedRect(QRectF(2, 2.5, 12, 8.5), 1, 1);
        line(p, 8, 11, 8, 13.5);
        line(p, 5, 13.5, 11, 13.5);
        break;
    case IconName::Sun:
        circle(p, 8, 8, 2.75);
        // Eight rays, 45 degrees apart, run from radius 4.6 to 6.3 around the centre. For i = 0
        // that is (12.6, 8) to (14.3, 8), clear of the disc of radius 2.75.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            line(p, 8 + 4.6 * std::cos(a), 8 + 4.6 * std::sin(a), 8 + 6.3 * std::cos(a), 8 + 6.3 * std::sin(a));
        }
        break;
    case IconName::Moon: {
        QPainterPath path;
        path.moveTo(13.5, 9.5);
        // A negative sweep runs clockwise: from 15 degrees below the right-hand side, past the
        // bottom, left and top, to 45 degrees above it, near (11.9, 4.1). The curve that follows
        // returns to the start and forms the hollow side.
        path.arcTo(QRectF(2.5, 2.5, 11, 11), -15, -300);
        path.cubicTo(7.5, 4.5, 9, 11, 13.5, 9.5);
        p.drawPath(path);
        break;
    }
    case IconName::Info:
        circle(p, 8, 8, 6);
        line(p, 8, 7.25, 8, 11.25);
        p.drawPoint(QPointF(8, 5));
        break;
    case IconName::Warning:
        poly(p, {{8, 2}, {14.5, 13.5}, {1.5, 13.5}}, true);
        line(p, 8, 6.25, 8, 9.5);
        p.drawPoint(QPointF(8, 11.5));
        break;
    case IconName::CrossCircle:
        circle(p, 8, 8, 6);
        line(p, 5.75, 5.75, 10.25, 10.25);
        line(p, 10.25, 5.75, 5.75, 10.25);
        break;
    case IconName::CheckCircle:
        circle(p, 8, 8, 6);
        poly(p, {{5.25, 8.25}, {7.25, 10.25}, {10.75, 6.25}});
        break;
    case IconName::Close:
        line(p, 4, 4, 12, 12);
        line(p, 12, 4, 4, 12);
        break;
    case IconName::ChevronDown: poly(p, {{4, 6}, {8, 10}, {12, 6}}); break;
    case IconName::Undo:
    case IconName::Redo: {
        // A curved arrow: back for undo, its mirror image forward for redo.
        p.save();
        if (name == IconName::Redo) {
            // Maps x to 16 - x, so the arrow tip at (3.5, 6.5) lands at (12.5, 6.5). The
            // surrounding save() and restore() keep the flip out of later drawing.
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        QPainterPath path;
        path.moveTo(3.5, 6.5);
        path.lineTo(10, 6.5);
        path.cubicTo(12.5, 6.5, 13.5, 8.25, 13.5, 9.75);
        path.cubicTo(13.5, 11.25, 12.5, 13, 10, 13);
        path.lineTo(7, 13);
        p.drawPath(path);
        poly(p, {{6, 4}, {3.5, 6.5}, {6, 9}});
        p.restore();
        break;
    }
    case IconName::ChevronUp: poly(p, {{4, 10}, {8, 6}, {12, 10}}); break;
    case IconName::ChevronRight: poly(p, {{6, 4}, {10, 8}, {6, 12}}); break;
    case IconName::Check: poly(p, {{3, 8.5}, {6.5, 12}, {13, 4.5}}); break;
    case IconName::Flask:
        poly(p, {{6, 1.5}, {6, 6}, {2.5, 13}, {3.5, 14.5}, {12.5, 14.5}, {13.5, 13}, {10, 6}, {10, 1.5}});
        line(p, 5, 1.5, 11, 1.5);
        line(p, 4.5, 10, 11.5, 10);
        break;
    case IconName::FolderOpen:
        poly(p, {{2, 12.5}, {2, 3}, {6, 3}, {7.5, 4.5}, {12.5, 4.5}, {12.5, 7}});
        poly(p, {{2, 12.5}, {4, 7}, {14.5, 7}, {12.5, 12.5}}, true);
        break;
    case IconName::Save:
        poly(p, {{2.5, 2.5}, {11, 2.5}, {13.5, 5}, {13.5, 13.5}, {2.5, 13.5}}, true);
        poly(p, {{5, 2.5}, {5, 6}, {10, 6}, {10, 2.5}});
        p.drawRect(QRectF(4.5, 9, 7, 4.5));
        break;
    case IconName::Trash:
        line(p, 2.5, 4, 13.5, 4);
        poly(p, {{6, 4}, {6, 2}, {10, 2}, {10, 4}});
        poly(p, {{3.75, 4}, {4.5, 14}, {11.5, 14}, {12.25, 4}});
        line(p, 6.75, 6.5, 6.75, 11.5);
        line(p, 9.25, 6.5, 9.25, 11.5);
        break;
    case IconName::Search:
        circle(p, 7, 7, 4.5);
        line(p, 10.25, 10.25, 14, 14);
        break;
    case IconName::Keyboard:
        p.drawRoundedRect(QRectF(1.5, 4, 13, 8), 1, 1);
        for (qreal x : {4.0, 6.5, 9.0, 11.5}) {
            p.drawPoint(QPointF(x, 6.75));
        }
        line(p, 5, 9.5, 11, 9.5);
        break;
    case IconName::Copy:
        p.drawRoundedRect(QRectF(5.5, 5.5, 8, 8), 1, 1);
        // The rear sheet starts and ends on the edges of the front one, leaving out the covered
        // part; with no brush set, a full outline would show through.
        poly(p, {{10.5, 5.5}, {10.5, 2.5}, {2.5, 2.5}, {2.5, 10.5}, {5.5, 10.5}});
        break;
    case IconName::Reload: {
        QPainterPath path;
        path.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 60);
        // Runs 290 degrees counterclockwise from 60 to 350, leaving a 70 degree gap at the upper
        // right. arcMoveTo() sets the start without a line leading to it, and the arrowhead sits
        // at that end.
        path.arcTo(QRectF(2.5, 2.5, 11, 11), 60, 290);
        p.drawPath(path);
        poly(p, {{10.5, 1.5}, {11.25, 3.3}, {9.4, 4.4}});
        break;
    }
    }
}

} // namespace

void paintIcon(QPainter& painter, const QRectF& rect, IconName name, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving before scaling keeps the offset in the caller's units; the other way round it would
    // be scaled too. For a 24 px rectangle at (10, 4) the factor is 1.5, so grid point (8, 8)
    // lands at (22, 16).
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 16.0, rect.height() / 16.0);
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter, name);
    painter.restore();
}

Icon::Icon(IconName name, QWidget* parent, int size, Token color)
    : QWidget(parent)
    , m_name(name)
    , m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Icon::setName(IconName name)
{
    m_name = name;
    update();
}

void Icon::setColorToken(Token token)
{
    // The token is kept rather than a colour and looked up in paintEvent(), so a repaint is enough
    // to follow a changed palette.
    m_color = token;
    update();
}

void Icon::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Icon", [&] {
        QPainter p(this);
        paintIcon(p, QRectF(rect()), m_name, tok(m_color));
    });
}

} // namespace kestrine::ui
