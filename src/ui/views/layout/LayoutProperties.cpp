/*
 * Builds the form over the selected wells and moves values both ways between its controls and the
 * LayoutEditor. Going out, a typed edit reaches the editor at once and restarts the m_pause timer,
 * and endFieldEdit() closes the step; a unit choice or an untick first closes open typing, then
 * writes its own value. Coming in, sync() fills the controls from the plate with m_syncing set,
 * which keeps the resulting signals from being written back as edits. sync() also stores the
 * selection, the format and m_allExcluded, which the reason prompt and the serial dilution dialog
 * use later, so it has to run after each change of plate or selection.
 */
#include "ui/views/layout/LayoutProperties.h"

#include "analysis/ExclusionText.h"
#include "layout/LayoutInspectorText.h"
#include "model/Units.h"
#include "store/LayoutEditor.h"
#include "ui/controls/Button.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/Field.h"
#include "ui/controls/NumberInput.h"
#include "ui/controls/Select.h"
#include "ui/controls/TextInput.h"
#include "ui/controls/TextLabel.h"
#include "ui/views/layout/ExclusionReasonDialog.h"

#include <QTimer>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

QString q(std::string_view text)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

WellFieldValue textValue(const QString& text)
{
    // Erasing the text sends a default-constructed value, not an empty string, so a cleared field
    // and a field holding text stay distinct.
    return text.isEmpty() ? WellFieldValue() : WellFieldValue(text.toStdString());
}

WellFieldValue numberValue(std::optional<double> value)
{
    // The test is on the optional and not on the number, so a typed 0 goes out as 0 and only an
    // empty input gives the empty value.
    return value ? WellFieldValue(*value) : WellFieldValue();
}

/// Shows a shared text; leaves a field alone that already shows it.
void showText(TextInput* input, const SharedFieldValue& shared, const QString& placeholder)
{
    const auto* text = std::get_if<std::string>(&shared.value);
    const QString wanted = text ? QString::fromStdString(*text) : QString();
    // QLineEdit::setText moves the cursor to the end and drops the field's own undo history. A
    // sync that follows the user's typing brings the same text back, and skipping it lets typing
    // go on in the middle of a word.
    if (input->text() != wanted) {
        input->setText(wanted);
    }
    // A placeholder shows only while the field is empty, so "Mixed" appears when the shared value
    // holds no string.
    input->setPlaceholderText(shared.mixed ? QStringLiteral("Mixed") : placeholder);
}

void showNumber(NumberInput* input, const SharedFieldValue& shared)
{
    const auto* number = std::get_if<double>(&shared.value);
    const std::optional<double> wanted = number ? std::optional<double>(*number) : std::nullopt;
    // Two empty optionals compare equal, so an input that is already blank is not set again when
    // the wells share no number.
    if (input->value() != wanted) {
        input->setValue(wanted);
    }
    input->setPlaceholder(shared.mixed ? QStringLiteral("Mixed") : QString());
}

} // namespace

LayoutProperties::LayoutProperties(LayoutEditor& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_sampleName = new TextInput(this, QStringLiteral("e.g. Serum A"));
    column->addWidget(new Field(QStringLiteral("Sample name"), m_sampleName, this));
    m_concentration = new NumberInput(this);
    m_concentration->setMinimum(0);
    column->addWidget(new Field(QStringLiteral("Concentration"), m_concentration, this));

    std::vector<SelectOption> units;
    units.reserve(concentrationUnits.size());
    for (std::string_view unit : concentrationUnits) {
        units.push_back({q(unit), q(unit)});
    }
    m_unit = new Select(std::move(units), this);
    column->addWidget(new Field(QStringLiteral("Unit"), m_unit, this));
    m_unit->setAccessibleName(QStringLiteral("Concentration unit"));

    m_dilution = new NumberInput(this);
    m_dilution->setMinimum(0);
    column->addWidget(new Field(QStringLiteral("Dilution factor"), m_dilution, this));
    m_group = new TextInput(this, QStringLiteral("optional"));
    column->addWidget(new Field(QStringLiteral("Group"), m_group, this));

    m_exclude = new Checkbox(QStringLiteral("Exclude from analysis"), this);
    m_exclude->setAccessibleName(QStringLiteral("Exclude selected wells"));
    m_exclude->setAccessibleDescription(m_exclude->text()); // the words on screen
    column->addWidget(m_exclude);
    m_exclusionNote = new TextLabel(QString(), this, TextSize::Xs, Token::InkMuted);
    m_exclusionNote->setWordWrap(true);
    // Described, not named: a label's name is its text on the bus, the
    // reasons themselves.
    m_exclusionNote->setAccessibleDescription(QStringLiteral("Exclusion reasons"));
    m_exclusionNote->hide();
    column->addWidget(m_exclusionNote);

    // One above the other: side by side they are wider than the inspector.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    m_serial = new Button(QStringLiteral("Serial dilution…"), this, ButtonVariant::Secondary, ControlSize::Sm);
    m_duplicate = new Button(QStringLiteral("Duplicate → next columns"), this, ButtonVariant::Secondary,
                             ControlSize::Sm);
    buttons->addWidget(m_serial);
    buttons->addWidget(m_duplicate);
    column->addLayout(buttons);

    // A typed value changes the wells as it is typed and becomes one undo
    // step when it is committed: Enter, the focus leaving, or a pause.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kCommitPauseMs);
    connect(m_pause, &QTimer::timeout, this, [this] { m_editor.endFieldEdit(); });
    auto type = [this](WellField field, const WellFieldValue& value) {
        // During a sync the controls change because the wells did; passing that on would write the
        // shown value over the whole selection.
        if (!m_syncing) {
            m_editor.editSelectionField(field, value);
            // start() on a running timer begins the wait again, so the pause counts from the last
            // edit: edits at 0 ms and 800 ms are committed at 2000 ms, not at 1200 ms.
            m_pause->start();
        }
    };
    auto commit = [this] { commitTyping(); };
    // textEdited comes from the user's typing and not from setText(), so filling the text fields
    // in sync() does not arrive here.
    connect(m_sampleName, &QLineEdit::textEdited, this,
            [type](const QString& t) { type(WellField::SampleId, textValue(t)); });
    connect(m_group, &QLineEdit::textEdited, this, [type](const QString& t) { type(WellField::Group, textValue(t)); });
    connect(m_concentration, &NumberInput::valueEdited, this,
            [type](std::optional<double> v) { type(WellField::Concentration, numberValue(v)); });
    connect(m_dilution, &NumberInput::valueEdited, this,
            [type](std::optional<double> v) { type(WellField::DilutionFactor, numberValue(v)); });
    // editingFinished covers Enter and the loss of focus. The number inputs are reached through
    // their inner line edits, and the destructor goes through the same four fields to cut these
    // connections.
    for (TextInput* field : {m_sampleName, m_group, m_concentration->input(), m_dilution->input()}) {
        connect(field, &QLineEdit::editingFinished, this, commit);
    }
    // A choice or a tick is one step of its own.
    auto edit = [this, commit](WellField field, const WellFieldValue& value) {
        if (!m_syncing) {
            // Typing still open is closed first; otherwise the choice would be made while the
            // typed value's step is unfinished.
            commit();
            m_editor.setSelectionProperty(field, value);
        }
    };
    connect(m_unit, &Select::valueChanged, this,
            [edit](const QString& v) { edit(WellField::Unit, WellFieldValue(v.toStdString())); });
    // Ticking asks for the reason first; cancelling leaves the box as the
    // wells are.
    connect(m_exclude, &QAbstractButton::toggled, this, [this, edit](bool on) {
        if (m_syncing) {
            return;
        }
        if (!on) {
            // Unticking needs no reason, so it writes the empty value straight away.
            edit(WellField::Excluded, WellFieldValue());
            return;
        }
        // The typed value is committed before the prompt opens, so it does not wait on the answer
        // or mix with the exclusion.
        commitTyping();
        askExclusionReason(window(), m_editor, m_selected, m_format, [this] {
            // setChecked() emits toggled when the state changes. With wells that are not excluded,
            // a tick followed by this reset goes from true to false, and without the flag that
            // would run the untick branch above and write to the wells.
            m_syncing = true;
            m_exclude->setChecked(m_allExcluded);
            m_syncing = false;
        });
    });
    connect(m_serial, &QAbstractButton::clicked, this, &LayoutProperties::openSerialDilution);
    connect(m_duplicate, &QAbstractButton::clicked, this, [this] { m_editor.duplicateToNextColumns(); });
}

void LayoutProperties::commitTyping()
{
    // Stopping the timer keeps a late timeout from ending an edit that has been ended here
    // already.
    m_pause->stop();
    m_editor.endFieldEdit();
}

LayoutProperties::~LayoutProperties()
{
    // A field that has the focus loses it while this section is being taken
    // down, when its commit can no longer reach this object.
    for (TextInput* field : {m_sampleName, m_group, m_concentration->input(), m_dilution->input()}) {
        // Cuts each connection from the field to this object. The child widgets are destroyed
        // later, in the QWidget base destructor, when the members that the commit uses are gone.
        disconnect(field, nullptr, this, nullptr);
    }
    // The dialog's apply callback captures this object, so the dialog has to go first. The
    // QPointer reads null if the dialog was destroyed earlier, and deleting null does nothing.
    delete m_dialog; // it lives on the window, not under this section
}

void LayoutProperties::sync(const Plate& plate, const std::vector<int>& selected)
{
    m_syncing = true;
    m_format = plate.format;
    m_selected = selected;
    if (selected.empty()) {
        m_dialogValues = SerialDilutionValues{};
    }
    const Layout& layout = plate.layout;
    showText(m_sampleName, sharedFieldValue(layout, selected, WellField::SampleId), QStringLiteral("e.g. Serum A"));
    showNumber(m_concentration, sharedFieldValue(layout, selected, WellField::Concentration));
    const SharedFieldValue unit = sharedFieldValue(layout, selected, WellField::Unit);
    const auto* unitText = std::get_if<std::string>(&unit.value);
    // Without a shared unit the select gets an empty value, and the placeholder then tells mixed
    // wells from wells without a unit.
    m_unit->setValue(unitText ? QString::fromStdString(*unitText) : QString());
    m_unit->setPlaceholder(unit.mixed ? QStringLiteral("Mixed") : QStringLiteral("Select…"));
    showNumber(m_dilution, sharedFieldValue(layout, selected, WellField::DilutionFactor));
    showText(m_group, sharedFieldValue(layout, selected, WellField::Group), QStringLiteral("optional"));
    // Stored before the box is set, because the reason prompt's callback restores the box from
    // this member.
    m_allExcluded = allExcluded(layout, selected);
    m_exclude->setChecked(m_allExcluded);
    // The reasons of the selected wells that have one.
    const std::string notes = exclusionNotes(reasonedExclusions(plate, selected));
    m_exclusionNote->setText(QString::fromStdString(notes));
    m_exclusionNote->setVisible(!notes.empty());
    m_serial->setEnabled(!selected.empty());
    m_syncing = false;
}

void LayoutProperties::openSerialDilution()
{
    // One dialog at a time: an earlier one is destroyed before its successor is made. The new one
    // takes its own copy of the selected wells, so a later change of selection does not alter the
    // wells it was opened for.
    delete m_dialog;
    m_dialog =
        new SerialDilutionDialog(window(), m_dialogValues, m_selected, m_format,
                                 [this](const SerialDilutionParams& params) { m_editor.applySerialDilution(params); });
    m_dialog->open();
}

} // namespace kestrine::ui
