#pragma once
// The dialog that asks why wells are excluded from the analysis: one of the
// usual reasons, or the user's own words, which take precedence when typed.
// It opens in the own-words field: Enter excludes with the reason shown,
// Shift+Tab reaches the list; Escape leaves the wells as they are.

#include "ui/controls/Dialog.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrine {
class LayoutEditor;
}

namespace kestrine::ui {

class Button;
class Select;
class TextInput;

class ExclusionReasonDialog : public Dialog {
    Q_OBJECT
public:
    using ExcludeFn = std::function<void(const std::string& reason)>;

    /// `question` is the description, asking why the wells go (exclusionQuestion).
    ExclusionReasonDialog(QWidget* host, const QString& question, ExcludeFn exclude);

    /// The reason the fields give: the typed words, trimmed, else the preset.
    std::string reason() const;
    Select* presets() const { return m_presets; }
    TextInput* ownWords() const { return m_ownWords; }
    Button* excludeButton() const { return m_exclude; }

private:
    ExcludeFn m_excludeFn;
    Select* m_presets;
    TextInput* m_ownWords;
    Button* m_exclude;
};

/// Opens the dialog over `host` for the selected wells of the editor's
/// active plate, excluding them with the reason given; the dialog goes away
/// when it closes. `closed` (optional) runs when it closes either way.
/// Returns the open dialog, or null when no well is selected.
ExclusionReasonDialog* askExclusionReason(QWidget* host, LayoutEditor& editor, const std::vector<int>& wells,
                                          int format, std::function<void()> closed = {});

} // namespace kestrine::ui
