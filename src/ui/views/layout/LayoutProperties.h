#pragma once
// The Properties section of the Layout inspector: the fields the selected
// wells share ("Mixed" where they differ), each typed value one undo step
// (committed by Enter, the focus leaving or a pause), the exclusion box with
// the reasons of the selected wells (ticking it asks for one), and
// the serial dilution and duplicate buttons.

#include "model/Workbook.h"
#include "ui/views/layout/SerialDilutionDialog.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QTimer;

namespace kestrine {
class LayoutEditor;
}

namespace kestrine::ui {

class Button;
class Checkbox;
class NumberInput;
class Select;
class TextInput;
class TextLabel;

class LayoutProperties : public QWidget {
    Q_OBJECT
public:
    LayoutProperties(LayoutEditor& editor, QWidget* parent = nullptr);
    ~LayoutProperties() override;

    /// Shows what the selected wells share. An empty selection also returns
    /// the dialog's values to their initial ones.
    void sync(const Plate& plate, const std::vector<int>& selected);

    SerialDilutionDialog* dialog() const { return m_dialog; }
    void openSerialDilution();
    /// A pause in typing this long commits the value typed so far.
    static constexpr int kCommitPauseMs = 1200;

private:
    void commitTyping();

    LayoutEditor& m_editor;
    TextInput* m_sampleName;
    NumberInput* m_concentration;
    Select* m_unit;
    NumberInput* m_dilution;
    TextInput* m_group;
    Checkbox* m_exclude;
    TextLabel* m_exclusionNote; ///< "A5 (bubble, 2027-01-05 03:16 UTC)"; hidden without a reason
    Button* m_serial;
    Button* m_duplicate;
    SerialDilutionValues m_dialogValues;
    QPointer<SerialDilutionDialog> m_dialog;
    PlateFormat m_format = 96;
    std::vector<int> m_selected;
    bool m_syncing = false;
    bool m_allExcluded = false; ///< what the box shows while no dialog is open
    QTimer* m_pause = nullptr;
};

} // namespace kestrine::ui
