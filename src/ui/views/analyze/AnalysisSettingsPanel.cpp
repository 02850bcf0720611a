/*
 * Ties the settings controls to the settings store in both directions. A choice becomes a patch
 * holding one field, which write() passes to the store; in the other direction each published
 * analysis outcome runs refresh(), which sets every control from the plate and the stored
 * settings. The m_syncing flag keeps the second path from feeding the first. The model, weighting
 * and unit controls live as long as the panel, while the two read selects are replaced whenever
 * the plate's reads differ from those shown.
 */
#include "ui/views/analyze/AnalysisSettingsPanel.h"

#include "analysis/PlateSignal.h"
#include "fit/CalibrationModel.h"
#include "fit/Weighting.h"
#include "model/Units.h"
#include "store/QuantConfigStore.h"
#include "store/ActivePlateAnalysis.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/Field.h"
#include "ui/controls/QtText.h"
#include "ui/controls/Select.h"
#include "ui/controls/TextLabel.h"
#include "ui/views/EmptyState.h"

#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

// These two stand in the selects for "no value". The choice handlers turn them into empty
// optionals for the store, and refresh() turns empty optionals back into them.
const QString kNoReference = QStringLiteral("none");
const QString kSameUnit = QStringLiteral("same");

std::vector<SelectOption> modelOptions()
{
    std::vector<SelectOption> options;
    for (const ModelRegistryEntry& entry : modelRegistry()) {
        // The id is the value written to and compared with the settings; the label is only what is
        // displayed.
        options.push_back({qs(entry.id), qs(entry.label)});
    }
    return options;
}

std::vector<SelectOption> weightingSelectOptions()
{
    std::vector<SelectOption> options;
    for (const WeightingOption& option : weightingOptions()) {
        options.push_back({qs(option.id), qs(option.label)});
    }
    return options;
}

std::vector<SelectOption> unitOptions()
{
    std::vector<SelectOption> options{{kSameUnit, QStringLiteral("Same as standards")}};
    for (std::string_view unit : concentrationUnits) {
        // A string_view need not end in a null character, so its length is passed along. The
        // unit's text then serves as both value and label.
        const QString text = QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
        options.push_back({text, text});
    }
    return options;
}

TextLabel* sectionHeading(const QString& text, QWidget* parent)
{
    auto* heading = new TextLabel(text, parent, TextSize::Micro, Token::InkMuted, kWeightMedium);
    heading->setMicroCaps(true);
    return heading;
}

} // namespace

AnalysisSettingsPanel::AnalysisSettingsPanel(ActivePlateAnalysis& analysis, QuantConfigStore& config, QWidget* parent)
    : QWidget(parent)
    , m_analysis(analysis)
    , m_config(config)
{
    setAccessibleName(QStringLiteral("Analysis settings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_noPlate = makePanelText(QStringLiteral("Import a plate to analyse it."));
    m_noPlate->setParent(this);
    column->addWidget(m_noPlate);

    m_sections = new QWidget(this);
    auto* body = new QVBoxLayout(m_sections);
    body->setContentsMargins(16, 4, 16, 16);
    body->setSpacing(12);
    body->addWidget(sectionHeading(QStringLiteral("Reads"), m_sections));
    // The read selects are rebuilt with the plate's reads (see refresh).
    auto* readsHolder = new QWidget(m_sections);
    // rebuildReadOptions() finds the holder by this name, so the two strings must stay equal. The
    // holder also keeps the place under the "Reads" heading: rebuilt fields land here and not at
    // the end of the panel.
    readsHolder->setObjectName(QStringLiteral("reads"));
    auto* reads = new QVBoxLayout(readsHolder);
    reads->setContentsMargins(0, 0, 0, 0);
    reads->setSpacing(12);
    body->addWidget(readsHolder);

    body->addSpacing(8);
    body->addWidget(sectionHeading(QStringLiteral("Model"), m_sections));
    m_model = new Select(modelOptions());
    body->addWidget(new Field(QStringLiteral("Curve model"), m_model, m_sections));
    m_weighting = new Select(weightingSelectOptions());
    body->addWidget(new Field(QStringLiteral("Weighting"), m_weighting, m_sections));

    body->addSpacing(8);
    body->addWidget(sectionHeading(QStringLiteral("Output"), m_sections));
    m_unit = new Select(unitOptions());
    body->addWidget(new Field(QStringLiteral("Display unit"), m_unit, m_sections));
    m_extrapolation = new Checkbox(QStringLiteral("Allow extrapolation (italic, daggered)"), m_sections);
    m_extrapolation->setAccessibleName(QStringLiteral("Allow extrapolation beyond the standard range"));
    body->addWidget(m_extrapolation);
    body->addStretch(1);
    column->addWidget(m_sections);

    // These three selects are connected once. The read selects get their connections in
    // rebuildReadOptions(), each time they are made.
    onChoice(m_model, [](QuantConfigPatch& patch, const QString& value) { patch.modelId = value.toStdString(); });
    onChoice(m_weighting, [](QuantConfigPatch& patch, const QString& value) { patch.weighting = value.toStdString(); });
    onChoice(m_unit, [](QuantConfigPatch& patch, const QString& value) {
        patch.displayUnit = value == kSameUnit ? std::optional<std::string>() : value.toStdString();
    });
    // toggled, not clicked: assistive tools toggle without a click.
    connect(m_extrapolation, &QAbstractButton::toggled, this, [this](bool on) {
        QuantConfigPatch patch;
        patch.extrapolationAllowed = on;
        write(patch);
    });
    // Only the analysis is watched, so a setting changed elsewhere reaches the controls when the
    // analysis next publishes. The callback ignores its arguments because refresh() reads the
    // current state itself.
    m_analysisSubscription = analysis.subscribe([this](const auto&, const auto&) { refresh(); });
    refresh();
}

void AnalysisSettingsPanel::onChoice(Select* select,
                                     const std::function<void(QuantConfigPatch&, const QString&)>& field)
{
    // The lambda copies the function object: the reference parameter is bound to a temporary that
    // is gone by the time a choice is made. Each choice starts from a fresh patch, so no earlier
    // field is carried along.
    connect(select, &Select::valueChanged, this, [this, field](const QString& value) {
        QuantConfigPatch patch;
        field(patch, value);
        write(patch);
    });
}

void AnalysisSettingsPanel::write(const QuantConfigPatch& patch)
{
    // Setting a control from refresh() can emit the same signals as a user's choice. Without this
    // test those values would be written straight back to the store, and a new analysis outcome
    // could re-enter refresh() halfway through.
    if (!m_syncing) {
        m_config.setConfig(patch);
    }
}

void AnalysisSettingsPanel::rebuildReadOptions(const std::vector<std::pair<QString, QString>>& reads)
{
    m_reads = reads;
    // Both pointers are null on the first call, which delete accepts. Qt takes a destroyed widget
    // out of its layout, so the new fields simply fill the emptied holder. m_primary and
    // m_reference are replaced below before they are used again.
    delete m_primaryField;
    delete m_referenceField;
    std::vector<SelectOption> primary;
    // The reference is optional and so begins with "None"; the signal read offers just the plate's
    // own reads.
    std::vector<SelectOption> reference{{kNoReference, QStringLiteral("None")}};
    for (const auto& [id, label] : reads) {
        primary.push_back({id, label});
        reference.push_back({id, label});
    }
    auto* holder = m_sections->findChild<QWidget*>(QStringLiteral("reads"));
    // The cast relies on the constructor having given the holder a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(holder->layout());
    m_primary = new Select(std::move(primary));
    auto* primaryField = new Field(QStringLiteral("Signal read"), m_primary, holder);
    m_reference = new Select(std::move(reference));
    auto* referenceField = new Field(QStringLiteral("Reference read (subtracted)"), m_reference, holder);
    referenceField->setHint(QStringLiteral("e.g. 570 nm subtracted from 450 nm"));
    m_reference->setAccessibleName(QStringLiteral("Reference read"));
    layout->addWidget(primaryField);
    layout->addWidget(referenceField);
    m_primaryField = primaryField;
    m_referenceField = referenceField;

    onChoice(m_primary,
             [](QuantConfigPatch& patch, const QString& value) { patch.primaryReadId = value.toStdString(); });
    onChoice(m_reference, [](QuantConfigPatch& patch, const QString& value) {
        patch.referenceReadId = value == kNoReference ? std::optional<std::string>() : value.toStdString();
    });
}

void AnalysisSettingsPanel::refresh()
{
    const ActivePlateOutcome& state = m_analysis.state();
    m_noPlate->setVisible(!state.plate);
    m_sections->setVisible(state.plate != nullptr);
    // Leaves before m_syncing is set, so the flag cannot stay on. Until a first plate arrives the
    // read selects do not exist, and signalRead() and referenceRead() return null.
    if (!state.plate) {
        return;
    }
    const Plate& plate = *state.plate;
    const QuantConfig& config = m_config.config();
    // Set before the rebuild as well as the value changes, so a signal from a newly made select is
    // not taken for a choice.
    m_syncing = true;
    std::vector<std::pair<QString, QString>> reads;
    for (const Read& read : plate.reads) {
        reads.emplace_back(qs(read.id), qs(read.label));
    }
    // Ids and labels are both compared, so a renamed read also causes a rebuild, while equal reads
    // keep the existing selects. The null test covers a first plate with 0 reads: the empty list
    // equals the empty m_reads, yet the selects used below must still be created.
    if (reads != m_reads || !m_primary) {
        rebuildReadOptions(reads);
    }
    const Read* primary = primaryRead(plate, config);
    m_primary->setValue(primary ? qs(primary->id) : QString());
    const Read* reference = findRead(plate, config.referenceReadId);
    // An unset reference id, or one that this plate does not have, shows as "None". The stored id
    // is left untouched, because write() is blocked during the refresh.
    m_reference->setValue(reference ? qs(reference->id) : kNoReference);
    m_model->setValue(qs(config.modelId));
    m_weighting->setValue(qs(config.weighting));
    m_unit->setValue(config.displayUnit ? qs(*config.displayUnit) : kSameUnit);
    m_extrapolation->setChecked(config.extrapolationAllowed);
    // Cleared after the last control is set; from here on changes count as the user's again.
    m_syncing = false;
}

} // namespace kestrine::ui
