#pragma once
// The command palette: a Dialog with a filter input and the list of
// matching commands. It opens empty, with the first command highlighted and
// the commands that follow the open workbook rebuilt.

#include "ui/controls/Dialog.h"

#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace kestrine::ui {

class CommandRegistry;
struct Command;
class TextInput;
class TextLabel;
class PaletteRow;

class CommandPalette : public Dialog {
    Q_OBJECT
public:
    CommandPalette(QWidget* host, CommandRegistry& registry);

    TextInput* input() const { return m_input; }
    int highlight() const { return m_highlight; }
    /// Labels of the listed commands, in order.
    QStringList listedLabels() const;
    /// Runs the listed command at `index`, if any.
    void runAt(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void setHighlight(int index);

    CommandRegistry& m_registry;
    TextInput* m_input;
    QScrollArea* m_scroll;
    QWidget* m_listBody;
    QVBoxLayout* m_list;
    TextLabel* m_empty;
    QWidget* m_emptyBox;
    std::vector<const Command*> m_listed;
    std::vector<PaletteRow*> m_rows;
    int m_highlight = 0;
};

} // namespace kestrine::ui
