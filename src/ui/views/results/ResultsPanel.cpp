#include "ui/views/results/ResultsPanel.h"

#include "analysis/ResultCells.h"
#include "analysis/ResultText.h"
#include "analysis/UnknownsTsv.h"
#include "ui/app/ActivePlateAnalysisAdapter.h"
#include "ui/app/ErrorGuard.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/TextLabel.h"
#include "ui/views/results/UnknownsTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

Token levelToken(const std::string& level)
{
    if (level == qcLevel::pass) {
        return Token::Ok;
    }
    return level == qcLevel::warn ? Token::Warn : Token::Danger;
}

/// The small round dot before a check line, in the colour of its level.
class LevelDot : public QWidget {
public:
    LevelDot(Token token, QWidget* parent)
        : QWidget(parent)
        , m_token(token)
    {
        setFixedSize(8, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tok(m_token));
        p.drawEllipse(QRectF(0, 4, 8, 8));
    }

private:
    Token m_token;
};

/// "{label}:" in medium weight, the measured text, the threshold in
/// parentheses (faint) and, unless the check passed, " — {remedy}".
QString checkMarkup(const QcCheck& check)
{
    QString html = QStringLiteral("<span style=\"font-weight:500\">%1:</span> %2 "
                                  "<span style=\"color:%3\">(%4)</span>")
                       .arg(qs(check.label).toHtmlEscaped(), qs(check.measured).toHtmlEscaped(),
                            tok(Token::InkFaint).name(), qs(check.threshold).toHtmlEscaped());
    if (check.level != qcLevel::pass) {
        html += QStringLiteral(" \u2014 ") + qs(check.remedy).toHtmlEscaped();
    }
    return html;
}

} // namespace

ResultsPanel::ResultsPanel(ActivePlateAnalysisAdapter& analysis, QWidget* parent)
    : QWidget(parent)
    , m_analysis(analysis)
{
    setAccessibleName(QStringLiteral("Results panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(0);
    m_message = new TextLabel(QString(), this, TextSize::Sm, Token::InkFaint);
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    m_content = new QWidget(this);
    auto* body = new QVBoxLayout(m_content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    m_headline = new TextLabel(QString(), m_content, TextSize::Sm, Token::Ok, kWeightMedium);
    body->addWidget(m_headline);
    m_checks = new QWidget(m_content);
    m_checks->setAccessibleName(QStringLiteral("Checks"));
    m_checkLines = new QVBoxLayout(m_checks);
    m_checkLines->setContentsMargins(0, 0, 0, 0);
    m_checkLines->setSpacing(4);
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

    connect(&analysis, &ActivePlateAnalysisAdapter::outcomeChanged, this, &ResultsPanel::refresh);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        if (m_outcome && m_outcome->result) {
            rebuildChecks(m_outcome->result->qc); // the markup carries the faint colour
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
        if (!m_outcome || !m_outcome->result) {
            m_message->setText(m_outcome ? qs(m_outcome->error) : QString());
            m_message->setVisible(true);
            m_content->setVisible(false);
            m_table->setResult(nullptr);
            return;
        }
        m_message->setVisible(false);
        showResult(*m_outcome->result);
        m_content->setVisible(true);
    } catch (...) {
        // A number the formatters refuse: the error screen takes over.
        ErrorGuard::instance().reportCurrent(this, "ResultsPanel");
    }
}

void ResultsPanel::showResult(const QuantResult& result)
{
    m_headline->setText(qs(result.qc.headline));
    m_headline->setColorToken(levelToken(result.qc.overall));
    rebuildChecks(result.qc);

    QStringList bullets;
    for (const std::string& warning : result.warnings) {
        bullets << QStringLiteral("\u2022 ") + qs(warning);
    }
    m_warnings->setMessage(bullets.join(QLatin1Char('\n')));
    m_warnings->setVisible(!bullets.isEmpty());

    m_heading->setText(qs(unknownsHeading(result)));
    const bool hasUnknowns = !result.unknowns.empty();
    m_copy->setVisible(hasUnknowns);
    m_noUnknowns->setVisible(!hasUnknowns);
    m_table->setVisible(hasUnknowns);
    m_table->setResult(hasUnknowns ? m_outcome : nullptr);
}

void ResultsPanel::rebuildChecks(const QcResult& qc)
{
    while (QLayoutItem* item = m_checkLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QcCheck& check : qc.checks) {
        auto* line = new QWidget(m_checks);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new LevelDot(levelToken(check.level), line), 0, Qt::AlignTop);
        auto* text = new TextLabel(QString(), line, TextSize::Xs, Token::Ink);
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setText(checkMarkup(check));
        // On the bus the line reads as plain text, with its level.
        text->setAccessibleName(qs(qcCheckText(check)));
        text->setAccessibleDescription(qs(check.level));
        row->addWidget(text, 1);
        m_checkLines->addWidget(line);
    }
    m_checks->setVisible(!qc.checks.empty());
}

void ResultsPanel::copyTsv()
{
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
