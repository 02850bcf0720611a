/*
 * Turns the stored and built-in templates into buttons and hands each click to the layout editor
 * or the template store. The constructor puts two empty columns and the save row into the given
 * layout; the buttons appear with the first sync. The format listed last decides whether sync
 * rebuilds both columns or leaves them alone, so a change in the store shows only once markStale
 * has run and sync follows. Typing a name and syncing a plate both end in syncSave.
 */
#include "ui/views/layout/TemplatesPanel.h"

#include "layout/LayoutTemplates.h"
#include "store/TemplateStore.h"
#include "store/WorkbookStore.h"
#include "ui/controls/Button.h"
#include "ui/controls/TextInput.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

/// A button that takes the inspector's width rather than its text's; the
/// text is cut where the column ends (the name stays whole for assistive
/// technology).
Button* fittingButton(const QString& text, QWidget* parent, ButtonVariant variant = ButtonVariant::Secondary)
{
    auto* b = new Button(text, parent, variant, ControlSize::Sm);
    b->setMinimumWidth(1);
    // Ignored drops the size hint, so a long template name cannot widen the column.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return b;
}

void clearLayout(QLayout* layout)
{
    // takeAt gives null once the layout is empty, which ends the loop. Deleting an item leaves its
    // widget alive, so both are deleted; a row widget takes its own buttons with it.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

TemplatesPanel::TemplatesPanel(const WorkbookStore& workbooks, TemplateStore& templates, LayoutEditor& editor,
                               QWidget* owner, QVBoxLayout* into, QObject* parent)
    : QObject(parent)
    , m_workbooks(workbooks)
    , m_templates(templates)
    , m_editor(editor)
    , m_owner(owner)
{
    m_builtIns = new QVBoxLayout;
    m_builtIns->setSpacing(6);
    into->addLayout(m_builtIns);
    m_userTemplates = new QVBoxLayout;
    m_userTemplates->setSpacing(6);
    into->addLayout(m_userTemplates);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_templateName = new TextInput(owner, QStringLiteral("Save current as…"));
    m_templateName->setMinimumWidth(1);
    m_templateName->setAccessibleName(QStringLiteral("New template name"));
    m_saveTemplate = new Button(QStringLiteral("Save"), owner, ButtonVariant::Secondary, ControlSize::Md);
    row->addWidget(m_templateName, 1);
    row->addWidget(m_saveTemplate);
    into->addLayout(row);
    // The plate is looked up at each edit because the panel keeps none. Clearing the field after a
    // save comes through here too and disables Save again.
    connect(m_templateName, &QLineEdit::textChanged, this, [this] {
        if (const Plate* plate = activePlate(m_workbooks.state())) {
            syncSave(*plate);
        }
    });
    connect(m_saveTemplate, &QAbstractButton::clicked, this, [this] {
        const QString name = m_templateName->text().trimmed();
        if (name.isEmpty()) {
            return;
        }
        m_editor.saveActiveLayoutAsTemplate(m_templates, name.toStdString());
        m_templateName->clear();
    });
}

void TemplatesPanel::sync(const Plate& plate)
{
    // Rebuilding only for another format keeps the buttons, and any focus on them, through
    // ordinary layout edits.
    if (m_listedFormat != plate.format) {
        m_listedFormat = plate.format;
        clearLayout(m_builtIns);
        for (const BuiltInTemplate& t : builtInTemplates()) {
            auto* b = fittingButton(QString::fromStdString(t.name), m_owner);
            b->setEnabled(t.format == plate.format);
            const BuiltInTemplate* chosen = &t;
            connect(b, &QAbstractButton::clicked, this, [this, chosen] { m_editor.applyBuiltInTemplate(*chosen); });
            m_builtIns->addWidget(b);
        }
        clearLayout(m_userTemplates);
        for (const LayoutTemplate& t : m_templates.state().templates) {
            if (t.format != plate.format) {
                continue;
            }
            auto* row = new QWidget(m_owner);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            const QString name = QString::fromStdString(t.name);
            auto* apply = fittingButton(name, row);
            auto* remove = new Button(QStringLiteral("Delete"), row, ButtonVariant::Ghost, ControlSize::Sm);
            remove->setAccessibleName(QStringLiteral("Delete template %1").arg(name));
            line->addWidget(apply, 1);
            line->addWidget(remove);
            // The handlers hold a copy of the id, not the template, since the store's list may
            // have changed by the time of a click. An id no longer found applies nothing.
            const std::string id = t.id;
            connect(apply, &QAbstractButton::clicked, this, [this, id] {
                for (const LayoutTemplate& stored : m_templates.state().templates) {
                    if (stored.id == id) {
                        m_editor.applyUserTemplate(stored);
                        return;
                    }
                }
            });
            connect(remove, &QAbstractButton::clicked, this, [this, id] { m_templates.deleteTemplate(id); });
            m_userTemplates->addWidget(row);
        }
    }
    syncSave(plate);
}

void TemplatesPanel::syncSave(const Plate& plate)
{
    // A name of blanks counts as empty, as in the click handler, and a layout without assignments
    // cannot be saved.
    m_saveTemplate->setEnabled(!m_templateName->text().trimmed().isEmpty() && !plate.layout.assignments.empty());
}

} // namespace kestrine::ui
