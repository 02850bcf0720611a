/*
 * Builds the drawer's widgets once and refills them from each analysis outcome. A notice from the
 * analysis runs refresh(), which passes the current outcome to setOutcome(); that shows either the
 * message alone or, through showResult(), the verdict, warnings and table. The outcome is kept in
 * m_outcome because it is needed again later, when the theme changes and when copyTsv() runs. It
 * has to be stored before showResult() is called, as that method hands m_outcome itself to the
 * table.
 */
#include "ui/views/results/ResultsPanel.h"

#include "analysis/ResultCells.h"
#include "analysis/ResultText.h"
#include "analysis/UnknownsTsv.h"
#include "store/ActivePlateAnalysis.h"
#include "ui/app/ErrorGuard.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/QtText.h"
#include "ui/controls/TextLabel.h"
#include "ui/views/LayoutOnly.h"
#include "ui/views/VisibilityBatch.h"
#include "ui/views/results/CheckLine.h"
#include "ui/views/results/UnknownsTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrine::ui {

ResultsPanel::ResultsPanel(ActivePlateAnalysis& analysis, QWidget* parent)
    : QWidget(parent)
    , m_analysis(analysis)
{
    setAccessibleName(QStringLiteral("Results panel"));
    markLayoutOnly(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(0);
    m_message = new TextLabel(QString(), this, TextSize::Sm, Token::InkFaint);
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    m_content = new QWidget(this);
    markLayoutOnly(m_content);
    auto* body = new QVBoxLayout(m_content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    m_headline = new TextLabel(QString(), m_content, TextSize::Sm, Token::Ok, kWeightMedium);
    body->addWidget(m_headline);
    m_checks = new QWidget(m_content);
    m_checks->setAccessibleName(QStringLiteral("Checks"));
    markLayoutOnly(m_checks);
    m_checkColumn = new QVBoxLayout(m_checks);
    m_checkColumn->setContentsMargins(0, 0, 0, 0);
    m_checkColumn->setSpacing(4);
    body->addWidget(m_checks);
    m_warnings = new Callout(Tone::Warn, QString(), m_content);
    body->addWidget(m_warnings);

    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(0, 6, 0, 0);
    m_heading = new TextLabel(QString(), m_content, TextSize::Sm, Token::Ink, kWeightMedium);
    headingRow->addWidget(m_heading, 1);
    m_copy = new Button(QStringLiteral("Copy TSV"), m_content, ButtonVariant::Ghost, ControlSize::Sm);
    m_copy->setIconName(IconName::Copy);
    connect(m_copy, &QAbstractButton::clicked, this, &ResultsPanel::copyTsv);
    headingRow->addWidget(m_copy);
    body->addLayout(headingRow);
    m_noUnknowns = new TextLabel(QStringLiteral("No unknown samples in the layout yet."), m_content, TextSize::Sm,
                                 Token::InkMuted);
    body->addWidget(m_noUnknowns);
    m_table = new UnknownsTable(m_content);
    body->addWidget(m_table);
    column->addWidget(m_content);
    column->addStretch(1);

    // Subscribed once the widgets exist, because refresh() writes to them. The explicit refresh()
    // at the end shows the outcome that is already there, without waiting for a notice.
    m_analysisSubscription = analysis.subscribe([this](const auto&, const auto&) { refresh(); });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        if (m_outcome && m_outcome->result) {
            VisibilityBatch batch(m_checks);
            // Setting the same checks again is enough: CheckText builds its formats with the new
            // colour, finds them different and drops its layouts.
            showChecks(m_outcome->result->qc, batch); // the markup carries the faint colour
        }
    });
    refresh();
}

void ResultsPanel::refresh()
{
    setOutcome(m_analysis.state().outcome);
}

void ResultsPanel::setOutcome(std::shared_ptr<const QuantOutcome> outcome)
{
    m_outcome = std::move(outcome);
    try {
        // Three cases: no outcome leaves an empty message, an outcome without a result shows its
        // error, and an outcome with a result goes on to the content.
        if (!m_outcome || !m_outcome->result) {
            m_message->setText(m_outcome ? qs(m_outcome->error) : QString());
            m_message->setVisible(true);
            m_content->setVisible(false);
            // Takes the previous result out of the table, which would otherwise hold on to it
            // behind the hidden content.
            m_table->setResult(nullptr);
            return;
        }
        m_message->setVisible(false);
        // Filled before it is made visible, so that coming from an error the content appears with
        // the new texts and not those of an earlier result.
        showResult(*m_outcome->result);
        m_content->setVisible(true);
    } catch (...) {
        // A number the formatters refuse: the error screen takes over.
        ErrorGuard::instance().reportCurrent(this, "ResultsPanel");
    }
}

// `result` must be the one inside m_outcome: the texts are read from the reference, but the table
// receives m_outcome, whose shared ownership keeps the data alive.
void ResultsPanel::showResult(const QuantResult& result)
{
    // Check lines that come or go are shown when the batch closes, after
    // everything else has its new text: showing lays the window out on the
    // spot, and it should do so once, on the final contents.
    VisibilityBatch batch(m_checks);
    m_headline->setText(qs(result.qc.headline));
    // The headline takes the colour of the overall level by the same mapping as the dots, and is
    // recoloured only when that differs.
    if (m_headline->colorToken() != levelToken(result.qc.overall)) {
        m_headline->setColorToken(levelToken(result.qc.overall));
    }
    showChecks(result.qc, batch);

    QStringList bullets;
    for (const std::string& warning : result.warnings) {
        bullets << QStringLiteral("\u2022 ") + qs(warning);
    }
    // One bullet per line: warnings a and b give "• a", a line break and "• b". With no warnings
    // the callout is hidden instead of standing empty.
    m_warnings->setMessage(bullets.join(QLatin1Char('\n')));
    m_warnings->setVisible(!bullets.isEmpty());

    m_heading->setText(qs(unknownsHeading(result)));
    // Without unknowns the sentence takes the place of the table and the copy button, and the
    // table is given no outcome.
    const bool hasUnknowns = !result.unknowns.empty();
    m_copy->setVisible(hasUnknowns);
    m_noUnknowns->setVisible(!hasUnknowns);
    m_table->setVisible(hasUnknowns);
    m_table->setResult(hasUnknowns ? m_outcome : nullptr);
}

void ResultsPanel::showChecks(const QcResult& qc, VisibilityBatch& batch)
{
    // Lines are kept and reused: only a check whose text changed is laid
    // out again.
    while (m_checkLines.size() < qc.checks.size()) {
        auto* line = new CheckLine(m_checks);
        m_checkColumn->addWidget(line);
        m_checkLines.push_back(line);
    }
    // Runs over the lines, not the checks, so that surplus lines are reached too. With 5 lines
    // from an earlier result and 3 checks now, the first 3 are set and shown and the last 2
    // hidden, still holding their old text.
    for (std::size_t i = 0; i < m_checkLines.size(); ++i) {
        if (i < qc.checks.size()) {
            m_checkLines[i]->setCheck(qc.checks[i]);
        }
        batch.setVisible(m_checkLines[i], i < qc.checks.size());
    }
    batch.setShown(!qc.checks.empty());
}

void ResultsPanel::copyTsv()
{
    // The method is public and can be called while the copy button is hidden, so it checks for a
    // result itself.
    if (!m_outcome || !m_outcome->result) {
        return;
    }
    std::string tsv;
    try {
        tsv = unknownsTsv(*m_outcome->result);
    } catch (const std::exception&) {
        return; // the clipboard stays as it was
    }
    QGuiApplication::clipboard()->setText(qs(tsv));
}

} // namespace kestrine::ui
