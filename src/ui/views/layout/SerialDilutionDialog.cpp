/*
 * Collects the values of a serial dilution, previews the resulting series and hands the parameters
 * to the caller's callback. Each edit is stored in m_values and followed by refresh(), which
 * validates the values, computes the series and shows either the table or a message. The Apply
 * button is enabled only while a series could be computed, and a click builds the parameters
 * afresh from the same values. The wells and the format are fixed when the dialog is made; it does
 * not follow the selection while open.
 */
#include "ui/views/layout/SerialDilutionDialog.h"

#include "analysis/NumberFormat.h"
#include "layout/LayoutInspectorText.h"
#include "model/Units.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Field.h"
#include "ui/controls/NumberInput.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/Select.h"
#include "ui/controls/TextInput.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

QString q(std::string_view text)
{
    // Passes the size explicitly, as a view is not bound to end in a null.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::vector<SelectOption> unitOptions()
{
    // Each unit serves as both the option's value and its label, so the text kept in m_values.unit
    // is the one on screen.
    std::vector<SelectOption> options;
    options.reserve(concentrationUnits.size());
    for (std::string_view unit : concentrationUnits) {
        options.push_back({q(unit), q(unit)});
    }
    return options;
}

} // namespace

// Turns the raw form values into parameters, or gives nothing while they are incomplete. A top of
// 100, a factor of 2 and an empty prefix give 100, 2 and "STD"; a top of 0 gives nullopt. Both
// refresh() and the Apply button go through here, so the preview and the applied series follow the
// same rules.
std::optional<SerialDilutionParams> serialDilutionParams(const SerialDilutionValues& values,
                                                         const std::vector<int>& wells, PlateFormat format)
{
    // The optionals are tested before they are read, so the order of these conditions matters.
    // Zero is refused here although the inputs' minimum of 0 admits it.
    if (wells.empty() || !values.top || !values.factor || *values.top <= 0 || *values.factor <= 0) {
        return std::nullopt;
    }
    SerialDilutionParams params;
    params.wells = wells;
    params.format = format;
    params.topConcentration = *values.top;
    params.dilutionFactor = *values.factor;
    params.unit = values.unit.toStdString();
    params.direction = values.direction;
    // The role is fixed: the form has no control for it.
    params.role = "standard";
    // An empty prefix falls back to "STD" here only; the field itself stays empty.
    params.sampleIdPrefix = values.prefix.isEmpty() ? std::string("STD") : values.prefix.toStdString();
    return params;
}

// The base class is initialised first, so it can still read the size of `wells` before the vector
// is moved into m_wells. After that only m_wells may be used.
SerialDilutionDialog::SerialDilutionDialog(QWidget* host, SerialDilutionValues& values, std::vector<int> wells,
                                           PlateFormat format, ApplyFn apply)
    : Dialog(host, QStringLiteral("Serial dilution"), QString::fromStdString(serialDilutionDescription(wells.size())))
    , m_values(values)
    , m_wells(std::move(wells))
    , m_format(format)
    , m_applyFn(std::move(apply))
{
    QVBoxLayout* body = content();
    body->setSpacing(12);

    m_top = new NumberInput;
    m_top->setMinimum(0);
    // The fields get their values before any signal is connected. A refresh() started from here
    // would reach the message, the table and the Apply button before they exist.
    m_top->setValue(m_values.top);
    body->addWidget(new Field(QStringLiteral("Top concentration"), m_top));

    m_unit = new Select(unitOptions());
    m_unit->setValue(m_values.unit);
    body->addWidget(new Field(QStringLiteral("Unit"), m_unit));
    m_unit->setAccessibleName(QStringLiteral("Concentration unit"));

    m_factor = new NumberInput;
    m_factor->setMinimum(0);
    m_factor->setValue(m_values.factor);
    auto* factorField = new Field(QStringLiteral("Dilution factor (1:x)"), m_factor);
    factorField->setHint(QStringLiteral("2 = halving, 10 = tenfold"));
    body->addWidget(factorField);

    m_prefix = new TextInput;
    m_prefix->setText(m_values.prefix);
    body->addWidget(new Field(QStringLiteral("Sample name prefix"), m_prefix));

    // The first text of each pair is the value that valueChanged reports and
    // parseDilutionDirection() reads, so it must stay in step with dilutionDirectionText(); the
    // second is the caption.
    m_direction = new Segmented({{QStringLiteral("down"), QStringLiteral("Down")},
                                 {QStringLiteral("across"), QStringLiteral("Across")},
                                 {QStringLiteral("serpentine"), QStringLiteral("Serpentine")}},
                                QStringLiteral("Fill direction"));
    m_direction->setValue(q(dilutionDirectionText(m_values.direction)));
    body->addWidget(new Field(QStringLiteral("Direction"), m_direction));
    m_direction->setAccessibleName(QStringLiteral("Fill direction"));

    // Shares its place with the table below: refresh() shows one and hides the other.
    m_message = new Callout(Tone::Info, QString(), panel());
    body->addWidget(m_message);
    m_table = new QTableWidget(0, 3, panel());
    m_table->setAccessibleName(QStringLiteral("Dilution preview"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Level"), QStringLiteral("Concentration"), QStringLiteral("Wells")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::TabFocus);
    m_table->setTabKeyNavigation(false); // Tab leaves the preview; arrows scroll it
    // The table stays between 120 and 180 high, so a long series scrolls inside it and does not
    // stretch the dialog.
    m_table->setMaximumHeight(180);
    m_table->setMinimumHeight(120);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    // In the theme's colours, not the platform's white, and again when the
    // theme changes while the dialog is open.
    auto paintTable = [this] {
        m_table->setFont(Theme::font(TextSize::Sm));
        // The one arg() call fills every place of a repeated marker, so %3 colours the grid, the
        // border and the header's lower edge alike.
        m_table->setStyleSheet(
            QStringLiteral("QTableWidget { background: %1; color: %2; gridline-color: %3; border: 1px solid %3;"
                           " border-radius: 4px; }"
                           "QHeaderView { background: %4; border: none; }"
                           "QHeaderView::section { background: %4; color: %5; border: none;"
                           " border-bottom: 1px solid %3; padding: 2px 6px; }"
                           "QTableWidget::item { padding: 0px 6px; }")
                .arg(tok(Token::Surface).name(), tok(Token::Ink).name(), tok(Token::Line).name(),
                     tok(Token::SurfaceSunk).name(), tok(Token::InkMuted).name()));
    };
    paintTable();
    // With the table as the context object, Qt drops this connection when the table is destroyed,
    // and a later theme change no longer calls the lambda.
    connect(&Theme::instance(), &Theme::changed, m_table, paintTable);
    body->addWidget(m_table);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new Button(QStringLiteral("Cancel"), panel());
    // The count comes from m_wells, as the constructor's own `wells` has been moved from by now.
    m_apply = new Button(QString::fromStdString(serialDilutionApplyText(m_wells.size())), panel(),
                         ButtonVariant::Primary);
    buttons->addWidget(cancel);
    buttons->addWidget(m_apply);
    body->addLayout(buttons);

    setDefaultButton(m_apply);
    connect(cancel, &QAbstractButton::clicked, this, &Dialog::close);
    connect(m_apply, &QAbstractButton::clicked, this, [this] {
        // Built again at the click from the current values, so nothing kept from the preview can
        // be out of date. If they do not make a set of parameters, nothing is applied and the
        // dialog stays open.
        if (auto params = serialDilutionParams(m_values, m_wells, m_format)) {
            m_applyFn(*params);
            close();
        }
    });
    connect(m_top, &NumberInput::valueEdited, this, [this](std::optional<double> v) {
        m_values.top = v;
        refresh();
    });
    connect(m_factor, &NumberInput::valueEdited, this, [this](std::optional<double> v) {
        m_values.factor = v;
        refresh();
    });
    connect(m_unit, &Select::valueChanged, this, [this](const QString& v) {
        m_values.unit = v;
        refresh();
    });
    // textChanged also reports changes made by code, unlike textEdited, so m_values.prefix follows
    // the field however its text is set.
    connect(m_prefix, &QLineEdit::textChanged, this, [this](const QString& v) {
        m_values.prefix = v;
        refresh();
    });
    connect(m_direction, &Segmented::valueChanged, this, [this](const QString& v) {
        // A text that names no direction counts as Down.
        m_values.direction = parseDilutionDirection(v.toStdString()).value_or(DilutionDirection::Down);
        refresh();
    });
    setInitialFocus(m_top->input());
    // The first call sets the state for the starting values, since filling the fields above
    // triggered no refresh.
    refresh();
}

// Brings the marks, the button, the table and the message in line with m_values. There are four
// outcomes: no wells, values missing or not positive, a series the computation refuses, and a
// series to preview.
void SerialDilutionDialog::refresh()
{
    // An empty field is marked as well as a zero or negative one, matching what
    // serialDilutionParams() refuses.
    m_top->setInvalid(!m_values.top || *m_values.top <= 0);
    m_factor->setInvalid(!m_values.factor || *m_values.factor <= 0);
    std::optional<SerialDilutionResult> series;
    QString failure; // why the series cannot be made, as the layout tools say it
    if (auto params = serialDilutionParams(m_values, m_wells, m_format)) {
        // Positive values can still fail in the computation; the exception is caught here and its
        // text becomes the message, so it does not escape into Qt's signal handling.
        try {
            series = computeSerialDilution(*params);
        } catch (const std::exception& error) {
            series.reset(); // shown as the warning below
            failure = QString::fromUtf8(error.what());
        }
    }
    // The button, the table and the message all follow the one optional, so Apply is enabled
    // exactly when a preview is shown.
    m_apply->setEnabled(series.has_value());
    m_table->setVisible(series.has_value());
    m_message->setVisible(!series);
    // Tested first, because without wells there is no series either, and a request for positive
    // values would point the user at the wrong cause.
    if (m_wells.empty()) {
        m_message->setTone(Tone::Info);
        m_message->setMessage(QStringLiteral("Select the wells to fill first, then reopen this dialog."));
    } else if (!series) {
        m_message->setTone(Tone::Warn);
        // An empty failure means that the computation was not reached, so the values themselves
        // are what is missing.
        m_message->setMessage(failure.isEmpty() ? QStringLiteral(
                                  "Enter a positive top concentration and dilution factor to preview the series.")
                                                : failure);
    }
    if (series) {
        // Extra rows of a longer, earlier series are dropped here. Without a series the old rows
        // remain, but the table is hidden.
        m_table->setRowCount(static_cast<int>(series->levels.size()));
        const std::string unit = m_values.unit.toStdString();
        for (std::size_t i = 0; i < series->levels.size(); ++i) {
            const SerialDilutionLevel& level = series->levels[i];
            QStringList wells;
            for (int well : level.wells) {
                wells << QString::fromStdString(indexToLabel(well, m_format));
            }
            const int row = static_cast<int>(i);
            // The table owns its items, and setItem() deletes the one it replaces, so refilling
            // the rows at each edit does not pile them up.
            m_table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(level.sampleId)));
            m_table->setItem(
                row, 1, new QTableWidgetItem(QString::fromStdString(formatWithUnit(level.concentration, unit, 3))));
            m_table->setItem(row, 2, new QTableWidgetItem(wells.join(QStringLiteral(", "))));
        }
        // Measured after the rows are filled, so the columns fit the new texts.
        m_table->resizeColumnsToContents();
        m_table->horizontalHeader()->setStretchLastSection(true);
    }
    // A message of another length changes the panel's height: measure afresh.
    m_message->updateGeometry();
    content()->invalidate();
    place();
}

} // namespace kestrine::ui
