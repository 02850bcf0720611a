#pragma once
// A question with a few answers, asked in the window's own dialog: a row of
// buttons under the title and description. The first keyboard focus is on
// the default answer; Enter takes the answer whose button has the focus (the
// default one when none has), Escape, the close button and a click beside
// the panel cancel. askChoice waits for the answer, as a modal dialog does.

#include "ui/controls/Button.h"
#include "ui/controls/Dialog.h"

#include <optional>
#include <vector>

namespace kestrine::ui {

struct Choice {
    QString label;
    ButtonVariant variant = ButtonVariant::Secondary;
};

class ChoiceDialog : public Dialog {
    Q_OBJECT
public:
    ChoiceDialog(QWidget* host, const QString& title, const QString& description, const std::vector<Choice>& choices,
                 int defaultIndex);

    /// The answer given, or nothing while none is (or after a cancel).
    std::optional<int> answer() const { return m_answer; }
    Button* choiceButton(int index) const { return m_buttons.at(static_cast<size_t>(index)); }

signals:
    /// Once, when an answer is given or the dialog is cancelled.
    void finished(std::optional<int> answer);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);

    std::vector<Button*> m_buttons;
    int m_default;
    std::optional<int> m_answer;
    bool m_finished = false;
};

/// Opens the question over `host` and waits for the answer; nothing when it
/// was cancelled or the host went away meanwhile.
std::optional<int> askChoice(QWidget* host, const QString& title, const QString& description,
                             const std::vector<Choice>& choices, int defaultIndex);

} // namespace kestrine::ui
