/*
 * Lays out the answer buttons and reports one result per question. A click or Enter goes through
 * choose, which records the index and closes; a cancel closes with no index recorded. Both end in
 * the openChanged handler, which emits finished, and askChoice turns that signal into a return
 * value.
 */
#include "ui/app/ChoiceDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrine::ui {

ChoiceDialog::ChoiceDialog(QWidget* host, const QString& title, const QString& description,
                           const std::vector<Choice>& choices, int defaultIndex)
    : Dialog(host, title, description)
    , m_default(std::clamp(defaultIndex, 0, std::max(0, static_cast<int>(choices.size()) - 1)))
{
    setAccessibleDescription(description);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (size_t i = 0; i < choices.size(); ++i) {
        auto* button = new Button(choices[i].label, panel(), choices[i].variant, ControlSize::Md);
        button->setAccessibleName(choices[i].label);
        connect(button, &QAbstractButton::clicked, this, [this, i] { choose(static_cast<int>(i)); });
        m_buttons.push_back(button);
        row->addWidget(button);
    }
    content()->addSpacing(4);
    content()->addLayout(row);
    if (!m_buttons.empty()) {
        setInitialFocus(m_buttons[static_cast<size_t>(m_default)]);
    }
    connect(this, &Dialog::openChanged, this, [this](bool open) {
        // m_finished keeps finished to a single emission, even if the dialog were opened and
        // closed again.
        if (!open && !m_finished) {
            m_finished = true;
            emit finished(m_answer);
        }
    });
}

void ChoiceDialog::choose(int index)
{
    // The answer must be set before close, since closing is what sends it.
    m_answer = index;
    close();
}

void ChoiceDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const auto focused = std::find(m_buttons.begin(), m_buttons.end(), QApplication::focusWidget());
        choose(focused != m_buttons.end() ? static_cast<int>(focused - m_buttons.begin()) : m_default);
        return;
    }
    Dialog::keyPressEvent(event);
}

std::optional<int> askChoice(QWidget* host, const QString& title, const QString& description,
                             const std::vector<Choice>& choices, int defaultIndex)
{
    if (!host) {
        return std::nullopt;
    }
    // Held by QPointer because the host owns the dialog and may delete it while the loop below
    // runs.
    QPointer<ChoiceDialog> dialog = new ChoiceDialog(host, title, description, choices, defaultIndex);
    std::optional<int> answer;
    QEventLoop loop;
    QObject::connect(dialog, &ChoiceDialog::finished, &loop, [&](std::optional<int> given) {
        answer = given;
        loop.quit();
    });
    // The host going away (a Reload) ends the question unanswered.
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->open();
    loop.exec(QEventLoop::DialogExec);
    if (dialog) {
        dialog->deleteLater();
    }
    return answer;
}

} // namespace kestrine::ui
