/*
 * Shows the blocks of an import proposal as check box rows that follow the import state. setState
 * rebuilds the rows when it gets another proposal object, then sets each row's check, lock and
 * colour. A toggle just emits the block's index; the next setState puts the box at what the
 * selection says.
 */
#include "ui/views/import/ReadList.h"

#include "store/ImportTexts.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrine::ui {

ReadList::ReadList(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setAccessibleName(QStringLiteral("Detected reads"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(2);
}

void ReadList::rebuild(const ImportProposal& proposal)
{
    // Deletion waits for the event loop, so a box whose toggled signal led here outlives that
    // signal. Hiding takes the old rows out of view until then.
    for (const Row& row : m_rows) {
        row.container->hide();
        row.container->deleteLater();
    }
    m_rows.clear();
    if (m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    if (proposal.blocks.empty()) {
        m_empty = new TextLabel(QStringLiteral("No reads detected."), this, TextSize::Sm, Token::InkMuted);
        m_column->addWidget(m_empty);
        return;
    }
    for (size_t i = 0; i < proposal.blocks.size(); ++i) {
        const DetectedBlock& block = proposal.blocks[i];
        const QString label = QString::fromStdString(readDisplayLabel(block, i));
        auto* container = new QWidget(this);
        container->setAccessibleName(label);
        auto* line = new QHBoxLayout(container);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(10);
        auto* box = new Checkbox(label, container);
        auto* detail = new TextLabel(QString::fromStdString(readDetail(block)), container, TextSize::Xs,
                                     Token::InkMuted, kWeightRegular, FontFamily::Mono);
        line->addWidget(box);
        line->addWidget(detail);
        line->addStretch(1);
        const int index = static_cast<int>(i);
        // toggled, not clicked: the accessibility bus toggles without a click.
        connect(box, &QAbstractButton::toggled, this, [this, index] { emit toggled(index); });
        m_column->addWidget(container);
        m_rows.push_back({container, box, detail});
    }
}

void ReadList::setState(const ImportState& state)
{
    // Without a proposal the rows stay as they were.
    if (!state.proposal) {
        return;
    }
    // Compares pointers, not contents. Holding the old proposal keeps its address from being
    // reused by a new one.
    if (state.proposal != m_proposal) {
        m_proposal = state.proposal;
        rebuild(*m_proposal);
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool selected = std::find(state.selection.begin(), state.selection.end(), index) != state.selection.end();
        const bool locked = blockLocked(state, index);
        // setChecked would otherwise emit toggled and pass the store's own selection off as a
        // user's choice.
        const QSignalBlocker quiet(m_rows[i].box);
        m_rows[i].box->setChecked(selected);
        m_rows[i].container->setEnabled(!locked);
        m_rows[i].detail->setColorToken(locked ? Token::InkFaint : Token::InkMuted);
    }
}

} // namespace kestrine::ui
