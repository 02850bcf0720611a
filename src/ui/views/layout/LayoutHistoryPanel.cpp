/*
 * Lists the labels of the latest undo steps, newest first, and hides its section when the stack is
 * empty. Nothing here watches the store, so the owner calls sync after a change.
 */
#include "ui/views/layout/LayoutHistoryPanel.h"

#include "store/WorkbookStore.h"
#include "ui/controls/TextLabel.h"

#include <QVBoxLayout>

namespace kestrine::ui {

namespace {
constexpr std::size_t kHistoryShown = 5;
}

LayoutHistoryPanel::LayoutHistoryPanel(const WorkbookStore& workbooks, QWidget* section, QWidget* owner,
                                       QVBoxLayout* into, QObject* parent)
    : QObject(parent)
    , m_workbooks(workbooks)
    , m_section(section)
    , m_owner(owner)
    , m_history(new QVBoxLayout)
{
    m_history->setSpacing(2);
    into->addLayout(m_history);
}

void LayoutHistoryPanel::sync()
{
    const auto& undo = m_workbooks.state().undoStack;
    m_section->setVisible(!undo.empty());
    QStringList labels;
    for (std::size_t i = 0; i < undo.size() && i < kHistoryShown; ++i) {
        // The newest step is at the back of the stack: with 8 steps, the entries come from indices
        // 7, 6, 5, 4 and 3.
        labels << QString::fromStdString(undo[undo.size() - 1 - i]->label);
    }
    // Relabel in place (a history of the same length changes only texts).
    while (m_history->count() > labels.size()) {
        QLayoutItem* item = m_history->takeAt(m_history->count() - 1);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < labels.size(); ++i) {
        if (i < m_history->count()) {
            // The cast holds because this layout receives nothing but the TextLabels added below.
            static_cast<TextLabel*>(m_history->itemAt(i)->widget())->setText(labels[i]);
        } else {
            auto* entry = new TextLabel(labels[i], m_owner, TextSize::Xs, Token::InkFaint);
            entry->setWordWrap(true); // a long template name wraps instead of widening the panel
            m_history->addWidget(entry);
        }
    }
}

} // namespace kestrine::ui
