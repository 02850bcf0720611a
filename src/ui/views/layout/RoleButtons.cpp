/*
 * Builds the role buttons, the selection count and the paint switch, and keeps them in step with
 * the brush store. A press goes either to the brush, while one is set, or to the selected wells
 * through the editor; the switch sets or clears the brush. The buttons do not change their own
 * state on a click: sync() reads the store and sets the buttons and the switch with their signals
 * blocked, as those signals would otherwise come back as new presses. m_paintRole carries the last
 * role across the times when no brush is set, so that painting can start with it.
 */
#include "ui/views/layout/RoleButtons.h"

#include "layout/LayoutInspectorText.h"
#include "layout/LayoutRoles.h"
#include "store/LayoutBrushStore.h"
#include "ui/app/ErrorGuard.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/Interactive.h"
#include "ui/controls/TextLabel.h"
#include "ui/platemap/WellAppearance.h"
#include "ui/theme/Theme.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

QString q(std::string_view text)
{
    // The view may lack a terminating null, so its size goes with it.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

/// A role of the brush: swatch, label and hotkey; checked while its role
/// is the brush (reported as pressed).
class RoleButton : public Interactive {
public:
    RoleButton(const LayoutRoleInfo& info, QWidget* parent)
        : Interactive(parent)
        , m_info(info)
    {
        setText(q(info.label));
        setAccessibleName(q(info.label));
        // A hotkey of zero means the role has none; then neither this description nor the painted
        // letter appears.
        if (info.hotkey) {
            // The letter drawn at its right end, for a reader too.
            setAccessibleDescription(QStringLiteral("Key %1").arg(QChar::fromLatin1(info.hotkey)));
        }
        setCheckable(true);
        setFont(Theme::font(TextSize::Xs, kWeightMedium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(48); // two columns share a narrow inspector
    }
    std::string_view role() const { return m_info.role; }
    QSize sizeHint() const override { return {120, 28}; }

protected:
    // The brush store decides the state; a click only asks.
    void nextCheckState() override {}

    // Paints in layers: the box, the role's swatch, the label, the hotkey and last the focus ring,
    // so that nothing covers the ring.
    void paintEvent(QPaintEvent*) override
    {
        guardPaint(this, "RoleButton", [&] {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(contentOpacity());
            // The half-pixel inset centres the 1-wide pen within a pixel row: on a button 120 wide
            // the left edge lies at 0.5 and covers 0 to 1, which keeps the border sharp and inside
            // the widget.
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            const bool on = isChecked();
            QColor fill = mixColor(tok(Token::Surface), tok(Token::SurfaceSunk), hoverProgress());
            // The checked fill replaces the hover mix, so a pressed role looks the same with the
            // pointer over it.
            if (on) {
                fill = tok(Token::Signal, 12);
            }
            p.setPen(QPen(on ? tok(Token::Signal) : tok(Token::Line), 1));
            p.setBrush(fill);
            p.drawRoundedRect(box, kRadiusPanel, kRadiusPanel);
            const RoleStyle style = roleFill(m_info.role);
            // Centred vertically: at a height of 28 the swatch runs from 9 to 19, and from 8 to 18
            // across, which leaves 6 before the label at 24.
            const QRectF swatch(8, height() / 2.0 - 5, 10, 10);
            p.setPen(QPen(tok(Token::Line), 1));
            p.setBrush(style.hatched ? tok(Token::SurfaceSunk) : tok(style.fill.token, style.fill.percent));
            p.drawEllipse(swatch);
            // A hollow role gets a 5-wide disc in the surface colour over the 10-wide swatch,
            // leaving a ring 2.5 thick.
            if (style.hollow) {
                p.setPen(Qt::NoPen);
                p.setBrush(tok(Token::Surface));
                p.drawEllipse(QRectF(swatch.center() - QPointF(2.5, 2.5), QSizeF(5, 5)));
            }
            if (style.hatched) {
                // The clip to the circle must end with the hatch; without save and restore the
                // label and the hotkey would be clipped away too.
                p.save();
                QPainterPath clip;
                clip.addEllipse(swatch);
                p.setClipPath(clip);
                p.setPen(QPen(tok(Token::BlankHatch), 1));
                // Each line rises to the right by the swatch's height, so the first starts that
                // far to its left. For a swatch from 8 to 18 the starts are -2, 1, 4, 7, 10, 13
                // and 16; starting at 8 would leave the upper left half bare.
                for (qreal x = swatch.left() - swatch.height(); x < swatch.right(); x += 3) {
                    p.drawLine(QPointF(x, swatch.bottom()), QPointF(x + swatch.height(), swatch.top()));
                }
                p.restore();
            }
            p.setFont(font());
            p.setPen(on ? tok(Token::Ink) : tok(Token::InkMuted));
            // The label stops 20 short of the right edge to leave room for the hotkey: at a width
            // of 120 it spans 24 to 100, and the letter ends at 112.
            p.drawText(QRectF(24, 0, width() - 44, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
            if (m_info.hotkey) {
                p.setFont(Theme::font(TextSize::Micro, kWeightMedium, FontFamily::Mono));
                p.setPen(tok(Token::InkFaint));
                p.drawText(QRectF(0, 0, width() - 8, height()), Qt::AlignVCenter | Qt::AlignRight,
                           QString(QChar::fromLatin1(m_info.hotkey)));
            }
            paintFocusRing(p, kRadiusPanel);
        });
    }

private:
    LayoutRoleInfo m_info;
};

} // namespace

RoleButtons::RoleButtons(LayoutBrushStore& brush, LayoutEditor& editor, QWidget* owner, QVBoxLayout* into,
                         QObject* parent)
    : QObject(parent)
    , m_brush(brush)
    , m_editor(editor)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int i = 0;
    for (const LayoutRoleInfo& info : layoutRoles) {
        auto* button = new RoleButton(info, owner);
        const std::string role(info.role);
        // Without painting a role button sets the selection's role; while
        // painting it picks the role the drag paints (its own role again
        // stops painting).
        auto press = [this, role] {
            // Remembered even when the press only sets the wells' role, so that switching painting
            // on afterwards starts with this role.
            m_paintRole = role;
            if (m_brush.state().brush) {
                m_brush.setBrush(role);
            } else {
                m_editor.setSelectionRole(role);
            }
            // Needed besides the store's subscription: setting the wells' role leaves the brush as
            // it was, and a Toggle action has already changed the button's checked state, which
            // has to be put back.
            sync();
        };
        // A click asks through clicked(); the accessibility bus's Toggle
        // action arrives as toggled() (the state itself follows the store).
        connect(button, &QAbstractButton::clicked, this, press);
        // A mouse click does not arrive twice, because the empty nextCheckState() leaves the
        // checked state alone and toggled is not emitted for it.
        connect(button, &QAbstractButton::toggled, this, press);
        m_roleButtons.push_back(button);
        // Fills two columns row by row: the fourth button, i = 3, goes to row 1, column 1.
        grid->addWidget(button, i / 2, i % 2);
        ++i;
    }
    into->addLayout(grid);
    m_selectionCount = new TextLabel(QString(), owner, TextSize::Xs, Token::InkMuted);
    into->addWidget(m_selectionCount);
    // Painting is its own, visible switch: on, a drag across wells paints
    // the last role chosen.
    m_paint = new Checkbox(QStringLiteral("Paint by dragging"), owner);
    m_paint->setAccessibleName(QStringLiteral("Paint by dragging"));
    into->addWidget(m_paint);
    connect(m_paint, &QAbstractButton::toggled, this, [this](bool on) {
        m_brush.setBrush(on ? std::optional<std::string>(m_paintRole) : std::nullopt);
        sync();
    });
    m_brushSub = m_brush.subscribe([this](const LayoutBrushState& now, const LayoutBrushState& before) {
        // Other changes of the store's state do not touch these controls and are passed over.
        if (now.brush != before.brush) {
            sync();
        }
    });
}

void RoleButtons::showSelectionCount(std::size_t count)
{
    m_selectionCount->setText(QString::fromStdString(selectionCountText(count)));
}

void RoleButtons::sync()
{
    const auto& brush = m_brush.state().brush;
    if (brush) {
        // Follows a brush set from elsewhere as well, so switching painting off and on again
        // returns to the role last painted.
        m_paintRole = *brush;
    }
    if (m_paint->isChecked() != brush.has_value()) {
        // Unblocked, the switch's toggled handler would set the brush again in the middle of this
        // sync.
        const QSignalBlocker quiet(m_paint);
        m_paint->setChecked(brush.has_value());
    }
    m_paint->setText(brush ? QStringLiteral("Paint by dragging: %1").arg(q(layoutRoleLabel(*brush)))
                           : QStringLiteral("Paint by dragging"));
    m_paint->setAccessibleDescription(brush ? q(layoutRoleLabel(*brush)) : QString());
    for (QAbstractButton* b : m_roleButtons) {
        // Without a brush no button is pressed, even just after a press gave its role to the
        // selected wells. The cast holds because the constructor puts only RoleButton objects into
        // the list.
        const bool on = brush && *brush == static_cast<RoleButton*>(b)->role();
        if (b->isChecked() != on) {
            // toggled is connected to the press handler, so an unblocked change here would count
            // as choosing the role.
            const QSignalBlocker quiet(b);
            b->setChecked(on);
            b->update();
        }
    }
}

} // namespace kestrine::ui
