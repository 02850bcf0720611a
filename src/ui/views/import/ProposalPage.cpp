#include "ui/views/import/ProposalPage.h"

#include "store/ImportTexts.h"
#include "ui/app/AppNotices.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Field.h"
#include "ui/controls/QtText.h"
#include "ui/controls/ScrollFocusRing.h"
#include "ui/controls/TextInput.h"
#include "ui/controls/TextLabel.h"
#include "ui/platemap/PlateMap.h"
#include "ui/views/import/ImportPreview.h"
#include "ui/views/import/ImportSummaryPanel.h"
#include "ui/views/import/RawGridView.h"
#include "ui/views/import/ReadList.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <tuple>

namespace kestrine::ui {

namespace {

// Only "error" and "warning" are told apart; any other severity is shown as Info.
Tone issueTone(const std::string& severity)
{
    if (severity == "error") {
        return Tone::Danger;
    }
    return severity == "warning" ? Tone::Warn : Tone::Info;
}

constexpr int kIssuesMaxHeight = 180;
// Added to the preview's width so that a vertical scroll bar does not take its room from the
// preview.
constexpr int kScrollBarRoom = 16;
// Upper limit of the side column's minimum width: a preview 500 wide asks for 500 + 16 = 516,
// while one 900 wide would ask for 916 and gets 640.
constexpr int kSideMaxMinimumWidth = 640;

} // namespace

ProposalPage::ProposalPage(ImportStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 20, 24, 20);
    page->setSpacing(12);

    // Top row: the summary on the left; name, redacted copy and confirm on the right.
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    m_summary = new TextLabel(QString(), this, TextSize::Base, Token::Ink, kWeightMedium);
    m_summary->setWordWrap(true);
    top->addWidget(m_summary, 1, Qt::AlignBottom);
    m_plateName = new TextInput(this);
    m_plateName->setMinimumWidth(200);
    auto* nameField = new Field(QStringLiteral("Plate name"), m_plateName, this);
    top->addWidget(nameField, 0, Qt::AlignBottom);
    m_redact = new Button(QStringLiteral("Save a redacted copy"), this, ButtonVariant::Ghost, ControlSize::Sm);
    top->addWidget(m_redact, 0, Qt::AlignBottom);
    m_confirm = new Button(QStringLiteral("Confirm and create plate"), this, ButtonVariant::Primary);
    top->addWidget(m_confirm, 0, Qt::AlignBottom);
    m_another = new Button(QStringLiteral("Choose another file"), this, ButtonVariant::Secondary);
    m_another->setIconName(IconName::FolderOpen);
    m_another->hide();
    top->addWidget(m_another, 0, Qt::AlignBottom);
    page->addLayout(top);

    // The file's notices fold into one line that unfolds them, so the raw
    // table, the preview and the reads keep the page's height.
    m_noticesToggle = new Button(QString(), this, ButtonVariant::Ghost, ControlSize::Sm);
    m_noticesToggle->setCheckable(true);
    m_noticesToggle->setIconName(IconName::ChevronRight);
    m_noticesToggle->hide();
    page->addWidget(m_noticesToggle, 0, Qt::AlignLeft);

    // The issues scroll on their own past a few, so the table stays in view.
    m_issuesArea = new QScrollArea(this);
    m_issuesArea->setWidgetResizable(true);
    m_issuesArea->setFrameShape(QFrame::NoFrame);
    m_issuesArea->setAccessibleName(QStringLiteral("Import issues"));
    showFocusRingOn(m_issuesArea);
    auto* issuesBody = new QWidget(m_issuesArea);
    m_issues = new QVBoxLayout(issuesBody);
    m_issues->setContentsMargins(0, 0, 0, 0);
    m_issues->setSpacing(8);
    m_issuesArea->setWidget(issuesBody);
    m_issuesArea->viewport()->setAutoFillBackground(false);
    issuesBody->setAutoFillBackground(false);
    page->addWidget(m_issuesArea);
    m_lowConfidence = new Callout(Tone::Warn, QString::fromUtf8(lowConfidenceNotice), this);
    page->addWidget(m_lowConfidence);

    // Two columns of equal width: the raw table; the preview and the reads.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    m_grid = new RawGridView(this);
    m_grid->setMinimumHeight(240);
    columns->addWidget(m_grid, 1);
    auto* side = new QScrollArea(this);
    m_side = side;
    side->setWidgetResizable(true);
    side->setFrameShape(QFrame::NoFrame);
    side->setAccessibleName(QStringLiteral("Preview and reads"));
    showFocusRingOn(side);
    auto* sideBody = new QWidget(side);
    auto* sideColumn = new QVBoxLayout(sideBody);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(16);
    m_preview = new ImportPreview(sideBody);
    sideColumn->addWidget(m_preview, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* readsHeading = new TextLabel(QStringLiteral("Detected reads"), sideBody, TextSize::Xs, Token::InkMuted,
                                       kWeightMedium);
    readsHeading->setMicroCaps(true);
    sideColumn->addWidget(readsHeading);
    m_reads = new ReadList(sideBody);
    sideColumn->addWidget(m_reads);
    sideColumn->addStretch(1);
    side->setWidget(sideBody);
    side->viewport()->setAutoFillBackground(false);
    sideBody->setAutoFillBackground(false);
    columns->addWidget(side, 1);
    page->addLayout(columns, 1);

    connect(m_plateName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_store.setPlateNameText(text.toStdString()); });
    connect(m_redact, &QAbstractButton::clicked, this, &ProposalPage::saveRedactedCopy);
    connect(m_another, &QAbstractButton::clicked, this, &ProposalPage::chooseAnotherFile);
    connect(m_noticesToggle, &QAbstractButton::toggled, this, &ProposalPage::foldNotices);
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        // Disabled at once: a second click cannot create a second plate.
        const bool keyboard = m_confirm->hasFocus();
        m_confirm->setEnabled(false);
        if (!m_store.confirm()) {
            setState(m_store.state());
            // Declined (the question where the plate goes was cancelled):
            // the keyboard is back where it pressed.
            if (keyboard && m_confirm->isEnabled()) {
                m_confirm->setFocus(Qt::OtherFocusReason);
            }
        }
    });
    connect(m_reads, &ReadList::toggled, this, [this](int index) {
        if (!m_store.toggleBlock(index)) {
            m_reads->setState(m_store.state()); // refused: show the selection as it is
        }
    });
    connect(m_reads, &ReadList::plateToggled, this, [this](int index) {
        if (!m_store.togglePlate(index)) {
            m_reads->setState(m_store.state());
        }
    });
    connect(m_grid, &RawGridView::regionDragged, this,
            [this](const Region& region) { m_store.addManualRegion(region); });
}

ProposalPage::~ProposalPage() = default;

PlateMap* ProposalPage::preview() const
{
    return m_preview->map();
}

void ProposalPage::setState(const ImportState& state)
{
    if (state.kind != ImportKind::Proposal || !state.proposal) {
        return;
    }
    const ImportProposal& proposal = *state.proposal;
    const bool several = importsSeveralPlates(state);
    if (several) {
        PlateFormat format = proposal.suggestedPlateFormat;
        if (const DetectedBlock* shown = shownBlock(state)) {
            format = shown->format;
        }
        size_t reads = 0;
        for (const PlateHandover& plate : plateHandovers(state, std::string())) {
            reads += plate.blocks.size();
        }
        const QString summary =
            qs(severalPlatesSummary(state.fileName, proposal.plates.size(), state.checkedPlates.size(), format, reads));
        m_summary->setText(breakableText(summary));
        m_summary->setAccessibleName(summary);
    } else {
        const QString summary = qs(selectionSummary(state.fileName, proposal.blocks, state.selection));
        m_summary->setText(breakableText(summary));
        m_summary->setAccessibleName(summary);
    }
    // The export names each of its plates; the field names a single plate,
    // and says why it is off.
    m_plateName->setEnabled(!several);
    m_plateName->setAccessibleDescription(several ? QString::fromUtf8(severalPlatesNameNote) : QString());
    if (m_plateName->text().toStdString() != state.plateNameText) {
        const QSignalBlocker quiet(m_plateName);
        m_plateName->setText(qs(state.plateNameText));
        m_plateName->setCursorPosition(0); // a long name shows its start, not its end
    }
    m_confirm->setEnabled(!plateHandovers(state, std::string()).empty());
    // A file without a plate grid offers another file beside the idle confirm.
    const bool noGrid = proposal.blocks.empty();
    m_another->setVisible(noGrid);
    showIssues(state);
    m_lowConfidence->setVisible(selectionHasLowConfidence(state));

    const DetectedBlock* shown = shownBlock(state);
    m_grid->setGrid(state.raw);
    m_grid->setRegion(shown ? std::optional<Region>(shown->region) : std::nullopt);
    // The layout the export carries for the shown read's plate, as it will be applied.
    std::optional<Layout> layout;
    if (!state.manualRegion && !state.selection.empty()) {
        const int plate = plateOfBlock(proposal, state.selection.front());
        if (plate >= 0) {
            layout = proposal.plates[static_cast<size_t>(plate)].layout;
        }
    }
    m_preview->setPlate(shown ? shown->format : proposal.suggestedPlateFormat,
                        shown ? shown->values : std::vector<std::optional<double>>{}, std::move(layout));
    // Wide enough for the whole preview (the raw table gives way), up to a
    // point: a 1536-well preview scrolls instead.
    m_side->setMinimumWidth(std::min(m_preview->sizeHint().width() + kScrollBarRoom, kSideMaxMinimumWidth));
    m_reads->setState(state);
}

void ProposalPage::showIssues(const ImportState& state)
{
    if (state.proposal == m_issuesOf && state.actionError == m_actionErrorShown) {
        return;
    }
    m_issuesOf = state.proposal;
    m_actionErrorShown = state.actionError;
    for (QWidget* widget : m_issueWidgets) {
        widget->hide();
        widget->deleteLater();
    }
    m_issueWidgets.clear();
    m_noticeCount = 0;
    QWidget* body = m_issuesArea->widget();
    // A refused region or a failed import first, where the issues are shown.
    if (state.actionError) {
        auto* callout = new Callout(Tone::Danger, qs(*state.actionError), body);
        m_issues->addWidget(callout);
        m_issueWidgets.push_back(callout);
    }
    // A note every read of a long kinetic file carries is shown once.
    std::set<std::tuple<std::string, std::string, std::optional<std::string>>> shown;
    for (const ImportIssue& issue : state.proposal->warnings) {
        if (!shown.emplace(issue.severity, issue.message, issue.fix).second) {
            continue;
        }
        auto* callout = new Callout(issueTone(issue.severity), qs(issue.message), body);
        if (issue.fix) {
            auto* fix = new TextLabel(qs(*issue.fix), callout, TextSize::Xs, Token::InkMuted);
            fix->setWordWrap(true);
            fix->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); // left, under the message
            callout->addAction(fix);
            callout->setAccessibleDescription(qs(issue.message + " " + *issue.fix));
        }
        m_issues->addWidget(callout);
        m_issueWidgets.push_back(callout);
        ++m_noticeCount;
    }
    const QString summary = qs(noticesSummary(state.proposal->warnings));
    if (m_noticesToggle->text() != summary) {
        // A new file's notices start folded, unless nothing else is found:
        // then they are what the page has to say.
        const QSignalBlocker quiet(m_noticesToggle);
        m_noticesToggle->setChecked(state.proposal->blocks.empty());
    }
    m_noticesToggle->setText(summary);
    m_noticesToggle->setAccessibleName(summary);
    m_noticesToggle->setVisible(m_noticeCount > 0);
    foldNotices();
}

bool ProposalPage::noticesExpanded() const
{
    return m_noticesToggle->isChecked();
}

void ProposalPage::foldNotices()
{
    const bool expanded = m_noticesToggle->isChecked();
    m_noticesToggle->setIconName(expanded ? IconName::ChevronDown : IconName::ChevronRight);
    m_noticesToggle->setAccessibleDescription(expanded ? QStringLiteral("Hides the notices")
                                                       : QStringLiteral("Shows the notices"));
    // An action's error stays in sight; the file's notices only unfolded.
    const std::size_t shown = m_issueWidgets.size() - (expanded ? 0 : static_cast<std::size_t>(m_noticeCount));
    int height = 0;
    for (std::size_t i = 0; i < m_issueWidgets.size(); ++i) {
        QWidget* callout = m_issueWidgets[i];
        const bool visible = i < shown;
        callout->setVisible(visible);
        if (visible) {
            height += callout->sizeHint().height() + m_issues->spacing();
        }
    }
    m_issuesArea->setVisible(shown > 0);
    m_issuesArea->setFixedHeight(std::min(height, kIssuesMaxHeight));
}

} // namespace kestrine::ui
