#pragma once
// The serial dilution dialog: top concentration, unit, factor, sample name
// prefix and direction, a preview table of the levels, and Apply over the
// selected wells.

#include "layout/SerialDilution.h"
#include "ui/controls/Dialog.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QTableWidget;

namespace kestrine::ui {

class Button;
class Callout;
class NumberInput;
class Segmented;
class Select;
class TextInput;

/// What the dialog keeps between openings.
struct SerialDilutionValues {
    std::optional<double> top = 2000;
    QString unit = QString::fromUtf8("\u00B5g/mL");
    std::optional<double> factor = 2;
    QString prefix = QStringLiteral("STD");
    DilutionDirection direction = DilutionDirection::Down;
};

/// The parameters the fields give for these wells, or none while the
/// top concentration or the factor is missing or not above 0.
std::optional<SerialDilutionParams> serialDilutionParams(const SerialDilutionValues& values,
                                                         const std::vector<int>& wells, PlateFormat format);

class SerialDilutionDialog : public Dialog {
    Q_OBJECT
public:
    using ApplyFn = std::function<void(const SerialDilutionParams&)>;

    /// `values` outlives the dialog and is kept up to date as the user edits.
    SerialDilutionDialog(QWidget* host, SerialDilutionValues& values, std::vector<int> wells, PlateFormat format,
                         ApplyFn apply);

    Button* applyButton() const { return m_apply; }
    QTableWidget* preview() const { return m_table; }

private:
    void refresh();

    SerialDilutionValues& m_values;
    std::vector<int> m_wells;
    PlateFormat m_format;
    ApplyFn m_applyFn;
    NumberInput* m_top;
    Select* m_unit;
    NumberInput* m_factor;
    TextInput* m_prefix;
    Segmented* m_direction;
    Callout* m_message;
    QTableWidget* m_table;
    Button* m_apply;
};

} // namespace kestrine::ui
