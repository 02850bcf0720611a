/*
 * Shows the open proposal as rows of label and value, or one placeholder text when there is none.
 * The constructor builds both widgets once, renders the session's current state and then
 * subscribes to the store, so every later change runs through the same show(). Rows are created on
 * demand and reused.
 */
#include "ui/views/import/ImportSummaryPanel.h"

#include "store/ImportTexts.h"
#include "ui/controls/QtText.h"
#include "ui/controls/TextLabel.h"
#include "ui/views/LayoutOnly.h"
#include "ui/views/import/ImportSession.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace kestrine::ui {

QString breakableText(const QString& text)
{
    QString out;
    // The extra quarter is an estimate, not a limit: "a_b_c" reserves 6 characters and ends up
    // with 7, and the string simply grows.
    out.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        out += c;
        if (c == QLatin1Char('_')) {
            out += QChar(0x200B);
        }
    }
    return out;
}

ImportSummaryPanel::ImportSummaryPanel(ImportSession& session, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Import summary"));
    markLayoutOnly(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(8);
    // True whether or not a plate is open: the panel describes a file under
    // review, never the open workbook.
    m_empty = new TextLabel(QString::fromUtf8(importSummaryPlaceholder), this, TextSize::Sm, Token::InkFaint);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    m_summary = new QWidget(this);
    m_summary->setAccessibleName(QStringLiteral("What the file holds"));
    markLayoutOnly(m_summary);
    m_grid = new QGridLayout(m_summary);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    column->addWidget(m_summary);
    column->addStretch(1);
    // The import may already hold a proposal when the panel is built, so the current state is
    // drawn here and the subscription handles what follows.
    show(session.state());
    m_subscription = session.store().subscribe([this](const ImportState& now, const ImportState&) { show(now); });
}

void ImportSummaryPanel::show(const ImportState& state)
{
    // The kind alone is not enough, because the proposal is dereferenced below.
    const bool proposal = state.kind == ImportKind::Proposal && state.proposal;
    m_empty->setVisible(!proposal);
    m_summary->setVisible(proposal);
    if (!proposal) {
        return;
    }
    const std::vector<ProposalSummaryLine> lines = proposalSummary(state.fileName, *state.proposal, state.selection);
    // Rows are added but not removed: after a summary of 6 lines, one of 4 leaves rows 4 and 5 in
    // place, hidden by the loop below.
    while (m_rows.size() < lines.size()) {
        const int row = static_cast<int>(m_rows.size());
        auto* label = new TextLabel(QString(), m_summary, TextSize::Xs, Token::InkMuted);
        auto* value = new TextLabel(QString(), m_summary, TextSize::Sm, Token::Ink);
        value->setWordWrap(true);
        m_grid->addWidget(label, row, 0, Qt::AlignTop);
        m_grid->addWidget(value, row, 1);
        m_rows.emplace_back(label, value);
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool used = i < lines.size();
        if (used) {
            m_rows[i].first->setText(qs(lines[i].label));
            m_rows[i].second->setText(breakableText(qs(lines[i].value)));
            // Assistive technology gets the value without the zero-width breaks.
            m_rows[i].second->setAccessibleName(qs(lines[i].value));
        }
        m_rows[i].first->setVisible(used);
        m_rows[i].second->setVisible(used);
    }
}

} // namespace kestrine::ui
