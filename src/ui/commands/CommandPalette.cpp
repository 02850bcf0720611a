/*
 * Lists the registry's commands that match the typed text and runs one on a click or Enter. Each
 * text change and each opening rebuilds the rows, and a position in m_rows always stands for the
 * same position in m_listed; the highlight is such a position too. Hovering and the arrow keys
 * both go through setHighlight(), clicks and Enter both through runAt(). The keys are caught by an
 * event filter on the search field, so the list is steered while the user goes on typing there.
 */
#include "ui/commands/CommandPalette.h"

#include "ui/app/ErrorGuard.h"
#include "ui/commands/Commands.h"
#include "ui/controls/Kbd.h"
#include "ui/controls/TextInput.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrine::ui {

/// One listed command: label left, key cap right.
class PaletteRow : public QWidget {
public:
    // Reads the command only while constructing; the row keeps no reference to it.
    PaletteRow(const Command& command, QWidget* parent)
        : QWidget(parent)
    {
        // rebuild() works out the list's height as 34 per row, so the two numbers must change
        // together.
        setFixedHeight(34);
        setAttribute(Qt::WA_Hover);
        // Without tracking, moves would arrive only while a button is held and mouseMoveEvent()
        // could not follow the pointer.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(command.label);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        m_label = new TextLabel(command.label, this, TextSize::Sm, Token::InkMuted);
        row->addWidget(m_label, 1);
        if (!command.shortcut.isEmpty()) {
            row->addWidget(new Kbd(command.shortcut, this));
        }
    }

    void setHighlighted(bool on)
    {
        m_highlighted = on;
        m_label->setColorToken(on ? Token::Ink : Token::InkMuted);
        update();
    }

    // Both are set by rebuild() and emptied again when the row is retired, so every call checks
    // them first.
    std::function<void()> onHover;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        guardPaint(this, "PaletteRow", [&] {
            if (!m_highlighted) {
                return;
            }
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(tok(Token::SurfaceSunk));
            p.drawRoundedRect(QRectF(rect()), kRadiusPanel, kRadiusPanel);
        });
    }
    void mouseMoveEvent(QMouseEvent*) override
    {
        // Covers a pointer already resting on the row after the arrow keys moved the highlight
        // away: no new enter event comes, but the next move takes it back. An already highlighted
        // row skips the call.
        if (!m_highlighted && onHover) {
            onHover();
        }
    }
    void enterEvent(QEnterEvent*) override
    {
        if (onHover) {
            onHover();
        }
    }
    // Accepting the press keeps it from passing to the parent and brings the matching release to
    // this row.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The button must come up inside the row, so dragging off before letting go cancels the
        // click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
            onClick();
        }
    }

private:
    TextLabel* m_label;
    bool m_highlighted = false;
};

CommandPalette::CommandPalette(QWidget* host, CommandRegistry& registry)
    : Dialog(host, QStringLiteral("Commands"), QStringLiteral("Search for an action."))
    , m_registry(registry)
{
    setAccessibleName(QStringLiteral("Command palette"));
    m_input = new TextInput(panel(), QStringLiteral("Type to filter…"));
    m_input->setAccessibleName(QStringLiteral("Command search"));
    m_input->installEventFilter(this);
    content()->addWidget(m_input);

    m_scroll = new QScrollArea(panel());
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setMaximumHeight(288); // about 18 rem
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; the scroll area takes ownership in setWidget().
    m_listBody = new QWidget;
    m_listBody->setObjectName(QStringLiteral("scrollBody"));
    m_list = new QVBoxLayout(m_listBody);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    m_empty = new TextLabel(QStringLiteral("No matching command."), m_listBody, TextSize::Sm, Token::InkFaint);
    m_emptyBox = padded(m_empty, 10, 8, 10, 8);
    m_list->addWidget(m_emptyBox);
    m_list->addStretch(1);
    m_scroll->setWidget(m_listBody);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches the body's background filling on.
    m_listBody->setAutoFillBackground(false);
    m_scroll->setAccessibleName(QStringLiteral("Commands"));
    content()->addWidget(m_scroll);
    setInitialFocus(m_input);

    // The old position means nothing in a new set of matches, so the first match is highlighted.
    connect(m_input, &QLineEdit::textChanged, this, [this] {
        m_highlight = 0;
        rebuild();
    });
    connect(this, &Dialog::openChanged, this, [this](bool open) {
        if (!open) {
            return;
        }
        m_registry.refresh();
        // Clearing leftover text would otherwise emit textChanged and build the list twice for one
        // opening.
        const QSignalBlocker quiet(m_input);
        m_input->clear();
        m_highlight = 0;
        rebuild();
    });
    m_registry.refresh();
    rebuild();
}

QStringList CommandPalette::listedLabels() const
{
    QStringList labels;
    for (const Command* command : m_listed) {
        labels << command->label;
    }
    return labels;
}

void CommandPalette::rebuild()
{
    // Deletion is deferred because a rebuild can be started from a row's own click handler, which
    // still has to return. Until then the row is hidden, and its callbacks are emptied so a late
    // mouse event cannot use an index that now belongs to another command.
    for (PaletteRow* row : m_rows) {
        row->hide();
        row->onHover = nullptr;
        row->onClick = nullptr;
        row->deleteLater();
    }
    m_rows.clear();
    m_listed = filterCommands(m_registry.paletteCommands(), m_input->text());
    int index = 0;
    for (const Command* command : m_listed) {
        auto* row = new PaletteRow(*command, m_listBody);
        // The index is captured by value and stays right because rows and m_listed are only
        // replaced together.
        row->onHover = [this, index] { setHighlight(index); };
        row->onClick = [this, index] { runAt(index); };
        // Inserting by index puts new rows ahead of retired ones still in the layout, and ahead of
        // the empty notice and the stretch.
        m_list->insertWidget(index, row);
        row->show();
        m_rows.push_back(row);
        ++index;
    }
    m_emptyBox->setVisible(m_listed.empty());
    m_scroll->verticalScrollBar()->setValue(0);
    // Three matches give 102 and nine are capped at 288 and scroll; no match still leaves 34 for
    // the notice.
    m_scroll->setFixedHeight(std::min(288, std::max(34, static_cast<int>(m_listed.size()) * 34)));
    // New rows start without a highlight, so it has to be applied again.
    setHighlight(m_highlight);
    if (isVisible()) {
        place();
    }
}

void CommandPalette::setHighlight(int index)
{
    // An index without a row, such as 0 in an empty list, just leaves no row highlighted.
    m_highlight = index;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setHighlighted(static_cast<int>(i) == index);
    }
    if (index >= 0 && static_cast<size_t>(index) < m_rows.size()) {
        // After the list's layout has placed the row.
        QPointer<PaletteRow> row = m_rows[static_cast<size_t>(index)];
        // The row may be deleted by another rebuild before the timer fires, hence the guarded
        // pointer.
        QTimer::singleShot(0, this, [this, row] {
            if (row) {
                m_scroll->ensureWidgetVisible(row, 0, 0);
            }
        });
    }
}

void CommandPalette::runAt(int index)
{
    // Also covers Enter with no matches, where the highlight is 0 and the list is empty.
    if (index < 0 || static_cast<size_t>(index) >= m_listed.size()) {
        return;
    }
    // Copy the handler: running it may rebuild the list.
    const std::function<void()> run = m_listed[static_cast<size_t>(index)]->run;
    run();
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            if (!m_listed.empty()) {
                // Stops at the last row instead of wrapping. The check for an empty list keeps the
                // highlight from becoming -1.
                setHighlight(std::min(m_highlight + 1, static_cast<int>(m_listed.size()) - 1));
            }
            return true;
        case Qt::Key_Up: setHighlight(std::max(m_highlight - 1, 0)); return true;
        case Qt::Key_Return:
        // Returning true consumes the key, so neither the field nor the base class's filter
        // handles it as well.
        case Qt::Key_Enter: runAt(m_highlight); return true;
        default: break;
        }
    }
    // All other keys pass on, so typing still edits the filter text.
    return Dialog::eventFilter(watched, event);
}

} // namespace kestrine::ui
