/*
 * Shows the blocks of an import proposal as check box rows, either in one group or grouped by
 * plate. setState is the way in: it rebuilds the widgets only when the proposal or the grouping
 * changes, then sets ticks, locks and colours from the state on every call. A user's tick goes out
 * as a signal carrying just an index, and the list keeps no selection of its own. Rows are stored
 * by block index, so that index links signal, state and widget.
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

// Builds one row inside the given column and files it in m_rows under the block's own index, not
// its place on screen. m_rows must already have been resized to the number of blocks.
void ReadList::addBlockRow(QWidget* parent, QVBoxLayout* column, const DetectedBlock& block, int index)
{
    const QString label = QString::fromStdString(readDisplayLabel(block, static_cast<size_t>(index)));
    auto* container = new QWidget(parent);
    container->setAccessibleName(label);
    auto* line = new QHBoxLayout(container);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    auto* box = new Checkbox(label, container);
    const QString detailText = QString::fromStdString(readDetail(block));
    auto* detail = new TextLabel(detailText, container, TextSize::Xs, Token::InkMuted, kWeightRegular,
                                 FontFamily::Mono);
    // Read with the box, so the frames of one kinetic read are told apart.
    box->setAccessibleDescription(detailText);
    // A long detail wraps in a narrow column rather than being cut off.
    detail->setWordWrap(true);
    detail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(box);
    line->addWidget(detail, 1);
    // toggled, not clicked: the accessibility bus toggles without a click.
    connect(box, &QAbstractButton::toggled, this, [this, index] { emit toggled(index); });
    column->addWidget(container);
    m_rows[static_cast<size_t>(index)] = {container, box, detail};
}

void ReadList::rebuild(const ImportProposal& proposal, bool severalPlates)
{
    // deleteLater waits for the event loop, so the old groups are hidden at once; otherwise they
    // would show beside the new rows until then. The vectors are cleared because their pointers
    // are about to dangle.
    for (QWidget* group : m_groups) {
        group->hide();
        group->deleteLater();
    }
    m_groups.clear();
    m_rows.clear();
    m_plates.clear();
    m_severalPlates = severalPlates;
    if (m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    // m_rows and m_plates stay empty on this path, so the loops in setState have nothing to visit.
    if (proposal.blocks.empty()) {
        m_empty = new TextLabel(QStringLiteral("No reads detected."), this, TextSize::Sm, Token::InkMuted);
        m_column->addWidget(m_empty);
        return;
    }
    // Sized for every block before any row is added. When grouped by plate, a block that no plate
    // lists keeps an entry with null pointers, which setState has to skip.
    m_rows.resize(proposal.blocks.size());
    if (!severalPlates) {
        auto* group = new QWidget(this);
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        for (size_t i = 0; i < proposal.blocks.size(); ++i) {
            addBlockRow(group, column, proposal.blocks[i], static_cast<int>(i));
        }
        m_column->addWidget(group);
        m_groups.push_back(group);
        return;
    }
    for (size_t p = 0; p < proposal.plates.size(); ++p) {
        const ProposedPlate& plate = proposal.plates[p];
        const QString name = QString::fromStdString(plate.name);
        // One container per plate: its check box, what it holds, its reads.
        auto* group = new QWidget(this);
        group->setAccessibleName(name);
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(0, p == 0 ? 0 : 8, 0, 0);
        column->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        auto* box = new Checkbox(name, group);
        // Counts only the blocks that become reads, though each block of the plate gets a row
        // below. A plate with three blocks, one of them a layout table, gives a count of 2 above
        // three rows.
        size_t reads = 0;
        for (int index : plate.blocks) {
            reads += becomesRead(proposal.blocks[static_cast<size_t>(index)]) ? 1 : 0;
        }
        auto* detail = new TextLabel(
            QString::fromStdString(plateDetail(reads, plate.layout.has_value(), plate.instrumentResults.has_value())),
            group, TextSize::Xs, Token::InkMuted);
        head->addWidget(box);
        head->addWidget(detail);
        head->addStretch(1);
        column->addLayout(head);
        const int plateIndex = static_cast<int>(p);
        connect(box, &QAbstractButton::toggled, this, [this, plateIndex] { emit plateToggled(plateIndex); });
        auto* readsBox = new QWidget(group);
        auto* readColumn = new QVBoxLayout(readsBox);
        readColumn->setContentsMargins(24, 0, 0, 0); // under the plate's box
        readColumn->setSpacing(2);
        for (int index : plate.blocks) {
            addBlockRow(readsBox, readColumn, proposal.blocks[static_cast<size_t>(index)], index);
        }
        column->addWidget(readsBox);
        m_column->addWidget(group);
        m_groups.push_back(group);
        m_plates.push_back({group, box});
    }
}

void ReadList::setState(const ImportState& state)
{
    if (!state.proposal) {
        return;
    }
    const bool several = importsSeveralPlates(state);
    // Proposals are compared by pointer. m_proposal shares ownership of the one on show, so its
    // address cannot be reused by a new proposal while it is held here. The grouping is compared
    // as well, because the same proposal can need the other arrangement.
    if (state.proposal != m_proposal || several != m_severalPlates) {
        m_proposal = state.proposal;
        rebuild(*m_proposal, several);
    }
    for (size_t p = 0; p < m_plates.size(); ++p) {
        // binary_search needs checkedPlates in ascending order; the selection below is searched
        // with find and may be in any order.
        const bool checked = std::binary_search(state.checkedPlates.begin(), state.checkedPlates.end(),
                                                static_cast<int>(p));
        // setChecked emits toggled when the value changes, and without the blocker that would go
        // out as if the user had ticked the box. The blocker lasts for one pass of the loop.
        const QSignalBlocker quiet(m_plates[p].box);
        m_plates[p].box->setChecked(checked);
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].container) {
            continue; // a block of no plate
        }
        const int index = static_cast<int>(i);
        const bool selected = std::find(state.selection.begin(), state.selection.end(), index) != state.selection.end();
        const bool locked = blockLocked(state, index);
        const QSignalBlocker quiet(m_rows[i].box);
        m_rows[i].box->setChecked(selected);
        // Disabling the container disables the check box in it too; the detail's colour is set
        // separately on the next line.
        m_rows[i].container->setEnabled(!locked);
        m_rows[i].detail->setColorToken(locked ? Token::InkFaint : Token::InkMuted);
    }
}

} // namespace kestrine::ui
