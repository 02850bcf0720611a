#pragma once
// The Layout inspector's Templates: the built-in templates (those of another
// format disabled), the saved ones of the plate's format with their Delete
// buttons, and saving the current layout under a new name.

#include "store/LayoutEditor.h"

#include <QObject>

class QVBoxLayout;
class QWidget;

namespace kestrine {
class TemplateStore;
class WorkbookStore;
} // namespace kestrine

namespace kestrine::ui {

class Button;
class TextInput;

class TemplatesPanel : public QObject {
    Q_OBJECT
public:
    /// Its controls go into `into`, parented to `owner`.
    TemplatesPanel(const WorkbookStore& workbooks, TemplateStore& templates, LayoutEditor& editor, QWidget* owner,
                   QVBoxLayout* into, QObject* parent);

    /// The saved templates changed: the next sync lists them again.
    void markStale() { m_listedFormat = 0; }
    void sync(const Plate& plate);

private:
    void syncSave(const Plate& plate);

    const WorkbookStore& m_workbooks;
    TemplateStore& m_templates;
    LayoutEditor& m_editor;
    QWidget* m_owner;
    QVBoxLayout* m_builtIns;
    QVBoxLayout* m_userTemplates;
    TextInput* m_templateName;
    Button* m_saveTemplate;
    PlateFormat m_listedFormat = 0;
};

} // namespace kestrine::ui
