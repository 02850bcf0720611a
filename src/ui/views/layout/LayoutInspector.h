#pragma once
// The Layout view's inspector: Roles (the brush and the selection count),
// Properties of the selected wells, Validation findings (hovering one rings
// its wells), Templates, the layout file and the last steps of History.

#include "layout/LayoutValidation.h"
#include "store/LayoutEditor.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kestrine {
class FileDialogs;
class LayoutBrushStore;
class TemplateStore;
} // namespace kestrine

namespace kestrine::ui {

class AppNotices;
class LayoutFilePanel;
class LayoutFindings;
class LayoutHistoryPanel;
class LayoutProperties;
class RoleButtons;
class TemplatesPanel;
class TextLabel;

class LayoutInspector : public QWidget {
    Q_OBJECT
public:
    /// The stores the inspector reads and edits; each must outlive it.
    struct Stores {
        WorkbookStore& workbooks;
        SelectionStore& selection;
        LayoutBrushStore& brush;
        TemplateStore& templates;
    };

    /// Layout files are chosen through `dialogs`; an export says where it
    /// went in `notices`. Both must outlive the inspector.
    LayoutInspector(const Stores& stores, FileDialogs& dialogs, AppNotices& notices, QWidget* parent = nullptr);
    ~LayoutInspector() override;

    /// Imports a layout file as the Import CSV button does after the chooser.
    void importLayoutFile(const std::filesystem::path& path);
    /// Exports the active layout as the Export CSV button does.
    void exportLayoutFile();
    /// How many times the findings have been computed (once per change of
    /// the layout or its plate's reading, never for a selection alone).
    std::size_t validationRuns() const;
    /// How many times the inspector has synced (once per action).
    std::size_t syncRuns() const { return m_syncRuns; }

private:
    QWidget* addSection(const QString& title, bool first = false);

    /// Syncs once the action in progress has published to every store.
    void requestSync();
    void sync();

    Stores m_stores;
    LayoutEditor m_editor;

    TextLabel* m_noPlate;
    QWidget* m_sections;
    QVBoxLayout* m_sectionColumn;
    RoleButtons* m_roles;
    QWidget* m_propertiesSection;
    LayoutProperties* m_properties;
    LayoutFindings* m_findings;
    TemplatesPanel* m_templates;
    LayoutFilePanel* m_layoutFile;
    LayoutHistoryPanel* m_history;
    bool m_syncQueued = false;
    std::size_t m_syncRuns = 0;

    Subscription m_workbookSub;
    Subscription m_selectionSub;
    Subscription m_templateSub;
};

} // namespace kestrine::ui
