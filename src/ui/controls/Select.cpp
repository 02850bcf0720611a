/*
 * Shows the chosen option's label and, when pressed, builds a popup list with one row per option.
 * A row's click calls choose with its index, which sets the value, hides the list and takes the
 * focus back. The list is built anew on each opening, so rows copy the label, enabled state and
 * check mark once and never update them. Hiding does not delete the list, so whether it is open is
 * told by its visibility, not by m_list being set.
 */
#include "ui/controls/Select.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/Icon.h"
#include "ui/controls/PopupPanel.h"
#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

/// One row of the open list.
class OptionRow : public Interactive {
public:
    OptionRow(const SelectOption& option, bool chosen, QWidget* parent)
        : Interactive(parent)
        , m_chosen(chosen)
    {
        setText(option.label);
        setAccessibleName(option.label);
        setEnabled(!option.disabled);
        setFont(Theme::font(TextSize::Sm));
        setFixedHeight(30);
        setMinimumWidth(140);
    }

protected:
    /// Up and Down move between the enabled rows, Home and End to the ends;
    /// Enter and Space pick the focused row.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QList<OptionRow*> rows = parentWidget()->findChildren<OptionRow*>(Qt::FindDirectChildrenOnly);
        QList<OptionRow*> enabled;
        for (OptionRow* row : rows) {
            if (row->isEnabled()) {
                enabled << row;
            }
        }
        // Positions count enabled rows only, so the arrows skip disabled ones. They stop at the
        // ends instead of wrapping: with three enabled rows, Down on the last gives min(2, 3) = 2.
        const qsizetype at = enabled.indexOf(this);
        qsizetype target = -1;
        switch (event->key()) {
        case Qt::Key_Up: target = std::max<qsizetype>(0, at - 1); break;
        case Qt::Key_Down: target = std::min(enabled.size() - 1, at + 1); break;
        case Qt::Key_Home:
        case Qt::Key_PageUp: target = 0; break;
        case Qt::Key_End:
        case Qt::Key_PageDown: target = enabled.size() - 1; break;
        default: Interactive::keyPressEvent(event); return;
        }
        if (target >= 0 && target < enabled.size()) {
            enabled[target]->setFocus(Qt::TabFocusReason);
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        guardPaint(this, "SelectOption", [&] {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(contentOpacity());
            if (hoverProgress() > 0 || hasFocus()) {
                p.setPen(Qt::NoPen);
                // Focus counts as full hover, so a focused row passes 100 however far the fade has
                // come, and a half-faded row without focus passes 50.
                p.setBrush(
                    tok(Token::SurfaceSunk, static_cast<int>(100 * std::max<qreal>(hoverProgress(), hasFocus()))));
                p.drawRoundedRect(QRectF(rect()), kRadiusChip, kRadiusChip);
            }
            if (m_chosen) {
                paintIcon(p, QRectF(width() - 24, (height() - 16) / 2.0, 16, 16), IconName::Check, tok(Token::Signal));
            }
            p.setFont(font());
            p.setPen(tok(Token::Ink));
            // The text ends 4 px before the check mark: in a 140 px row it covers 8 to 112 and the
            // mark starts at 116.
            p.drawText(QRectF(8, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        });
    }

private:
    bool m_chosen;
};

} // namespace

Select::Select(std::vector<SelectOption> options, QWidget* parent)
    : Interactive(parent)
    , m_options(std::move(options))
{
    setFont(Theme::font(TextSize::Sm));
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &Select::openList);
}

void Select::setPlaceholder(const QString& text)
{
    m_placeholder = text;
    update();
}

// Emits for calls from outside as well as for picks, but only on a real change. A value that
// matches no option is kept, and the placeholder is shown for it.
void Select::setValue(const QString& value)
{
    if (m_value == value) {
        return;
    }
    m_value = value;
    update();
    emit valueChanged(value);
}

// An index out of range is ignored like a disabled option. Works with the list closed too, in
// which case the focus stays where it is. Picking the chosen option again emits nothing but still
// closes the list.
void Select::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(m_options.size())
        || m_options[static_cast<std::size_t>(index)].disabled) {
        return;
    }
    setValue(m_options[static_cast<std::size_t>(index)].value);
    if (m_list && m_list->isVisible()) {
        m_list->hide();
        // The focus was on a row of the list just hidden, so the select takes it back.
        setFocus(Qt::OtherFocusReason);
    }
}

QString Select::currentLabel() const
{
    for (const SelectOption& option : m_options) {
        if (option.value == m_value) {
            return option.label;
        }
    }
    return {};
}

void Select::openList()
{
    if (m_list) {
        // Deletion waits for the event loop, since the old list may still be handling an event.
        m_list->deleteLater();
    }
    m_list = new PopupPanel(this);
    m_list->setAccessibleName(accessibleName());
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const SelectOption& option = m_options[i];
        auto* row = new OptionRow(option, option.value == m_value, m_list);
        // Captures the index by value, as the click comes long after the loop has ended. Disabled
        // options get a row too, so row and option indices stay equal.
        connect(row, &QAbstractButton::clicked, this, [this, i] { choose(static_cast<int>(i)); });
        m_list->body()->addWidget(row);
    }
    // The panel's width includes the shadow margin on both sides: a 200 px select asks for 200 + 2
    // * 16 = 232, which leaves the visible surface as wide as the select.
    m_list->setMinimumWidth(width() + 2 * PopupPanel::kShadowMargin);
    m_list->openBelow(this, 4, true);
    // The keyboard starts on the chosen option (or the first one it may pick).
    QWidget* start = nullptr;
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        QWidget* row = m_list->body()->itemAt(static_cast<int>(i))->widget();
        if (!row->isEnabled()) {
            continue;
        }
        // The first enabled row is taken, then replaced if the chosen one turns up later. With A
        // disabled, B enabled and C chosen, start is B and then C. If the chosen option is
        // disabled, the first enabled row stays; with no enabled row the focus is not moved.
        if (!start || m_options[i].value == m_value) {
            start = row;
        }
        if (m_options[i].value == m_value) {
            break;
        }
    }
    if (start) {
        // The list is a window of its own, so it has to be active before a row in it can receive
        // keys.
        m_list->activateWindow();
        start->setFocus(Qt::TabFocusReason);
    }
}

void Select::keyPressEvent(QKeyEvent* event)
{
    // Alt and the keypad flag are masked out, so Down, Alt+Down and keypad Down all open the list,
    // while Shift+Down goes on to the base class.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
        && (event->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == Qt::NoModifier) {
        openList();
        return;
    }
    // Opens the list directly; Space reaches openList through the base class and clicked.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openList();
        return;
    }
    Interactive::keyPressEvent(event);
}

void Select::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Select", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(contentOpacity());
        p.setPen(QPen(mixColor(tok(Token::Line), tok(Token::LineStrong), hoverProgress()), 1));
        p.setBrush(tok(Token::Surface));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
        const QString label = currentLabel();
        p.setFont(font());
        // An empty label stands for no choice, so an option whose label is empty also shows the
        // placeholder.
        p.setPen(label.isEmpty() ? tok(Token::InkFaint) : tok(Token::Ink));
        p.drawText(QRectF(10, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   label.isEmpty() ? m_placeholder : label);
        paintIcon(p, QRectF(width() - 26, (height() - 16) / 2.0, 16, 16), IconName::ChevronDown, tok(Token::InkMuted));
        paintFocusRing(p, kRadiusPanel);
    });
}

} // namespace kestrine::ui
