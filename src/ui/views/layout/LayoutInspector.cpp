/*
 * Stacks the inspector's sections, each run by its own panel, and keeps them in step with the
 * stores. Store changes do not update the panels directly: the subscriptions mark stale what needs
 * recomputing and call requestSync, which queues a single sync however many changes arrive before
 * it runs. That sync reads the stores' present state and passes the active plate and its selected
 * wells to the panels. Without a plate, a short message takes the place of the sections.
 */
#include "ui/views/layout/LayoutInspector.h"

#include "layout/LayoutInspectorText.h"
#include "store/LayoutBrushStore.h"
#include "store/SelectionStore.h"
#include "store/TemplateStore.h"
#include "store/WorkbookStore.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"
#include "ui/views/layout/LayoutFilePanel.h"
#include "ui/views/layout/LayoutFindings.h"
#include "ui/views/layout/LayoutHistoryPanel.h"
#include "ui/views/layout/LayoutProperties.h"
#include "ui/views/layout/RoleButtons.h"
#include "ui/views/layout/TemplatesPanel.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kestrine::ui {

LayoutInspector::LayoutInspector(const Stores& stores, FileDialogs& dialogs, AppNotices& notices, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_editor(stores.workbooks, stores.selection)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 4, 16, 16);
    outer->setSpacing(0);
    m_noPlate = new TextLabel(QStringLiteral("Import a plate to start laying it out."), this, TextSize::Sm,
                              Token::InkMuted);
    m_noPlate->setWordWrap(true);
    outer->addWidget(m_noPlate);
    m_sections = new QWidget(this);
    m_sectionColumn = new QVBoxLayout(m_sections);
    m_sectionColumn->setContentsMargins(0, 0, 0, 0);
    m_sectionColumn->setSpacing(12);
    outer->addWidget(m_sections);
    outer->addStretch(1);

    // The casts here and below rely on addSection giving every section a QVBoxLayout. The order of
    // these blocks is the order of the sections on screen.
    m_roles = new RoleButtons(m_stores.brush, m_editor, m_sections,
                              static_cast<QVBoxLayout*>(addSection(QStringLiteral("Roles"), true)->layout()), this);

    m_propertiesSection = addSection(QStringLiteral("Properties"));
    m_properties = new LayoutProperties(m_editor, m_propertiesSection);
    m_propertiesSection->layout()->addWidget(m_properties);

    m_findings = new LayoutFindings(m_stores.brush, m_sections,
                                    static_cast<QVBoxLayout*>(addSection(QStringLiteral("Validation"))->layout()),
                                    this);

    m_templates = new TemplatesPanel(m_stores.workbooks, m_stores.templates, m_editor, m_sections,
                                     static_cast<QVBoxLayout*>(addSection(QStringLiteral("Templates"))->layout()),
                                     this);
    m_layoutFile = new LayoutFilePanel(dialogs, notices, m_editor, m_sections,
                                       static_cast<QVBoxLayout*>(addSection(QStringLiteral("Layout file"))->layout()),
                                       this);

    QWidget* history = addSection(QStringLiteral("History"));
    m_history = new LayoutHistoryPanel(m_stores.workbooks, history, m_sections,
                                       static_cast<QVBoxLayout*>(history->layout()), this);

    // One action can publish to several stores (a brush move changes the
    // selection, whose preview then edits the layout): the inspector syncs
    // once, after the last of them.
    m_workbookSub = m_stores.workbooks.subscribe([this](const WorkbookState& now, const WorkbookState& before) {
        const Plate* plate = activePlate(now);
        const Plate* was = activePlate(before);
        // Compares the inputs of validation rather than whole workbooks, so other edits do not
        // validate again. A plate that appears or goes away counts as a change too.
        if (plate == nullptr || was == nullptr || !sameValidationInputs(*plate, *was)) {
            m_findings->markStale();
        }
        requestSync();
    });
    m_selectionSub = m_stores.selection.subscribe([this](const SelectionState& now, const SelectionState& before) {
        // Moving the focus alone changes nothing shown here, so it asks for no sync.
        if (now.selected != before.selected || now.format != before.format) {
            requestSync();
        }
    });
    m_templateSub = m_stores.templates.subscribe([this](const TemplateState&, const TemplateState&) {
        // Templates are marked on their own, so a sync caused by the workbook or the selection
        // does not mark them.
        m_templates->markStale();
        requestSync();
    });
    // The first sync runs directly, not queued, so the inspector is filled by the time the
    // constructor returns.
    sync();
}

LayoutInspector::~LayoutInspector()
{
    // Leaving the view drops a highlight its findings left.
    if (!m_stores.brush.state().highlightedWells.empty()) {
        m_stores.brush.setHighlighted({});
    }
}

// Adds a titled section to the column and returns it; callers put their controls into its layout,
// below the heading. The first section has neither the rule nor the top margin that set the others
// apart.
QWidget* LayoutInspector::addSection(const QString& title, bool first)
{
    auto* section = new QWidget(m_sections);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, first ? 0 : 12, 0, 0);
    column->setSpacing(8);
    auto* heading = new TextLabel(title, section, TextSize::Micro, Token::InkMuted, kWeightMedium);
    heading->setMicroCaps(true);
    heading->setAccessibleName(title);
    column->addWidget(heading);
    if (!first) {
        // The thin rule between sections.
        auto* rule = new QWidget(section);
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        rule->setStyleSheet(QStringLiteral("background: %1;").arg(tok(Token::Line).name(QColor::HexArgb)));
        // Inserted at index 0 to stand above the heading, which is already in the column.
        column->insertWidget(0, rule);
    }
    m_sectionColumn->addWidget(section);
    return section;
}

void LayoutInspector::importLayoutFile(const std::filesystem::path& path)
{
    m_layoutFile->importLayoutFile(path);
}

void LayoutInspector::exportLayoutFile()
{
    m_layoutFile->exportLayoutFile();
}

std::size_t LayoutInspector::validationRuns() const
{
    return m_findings->validationRuns();
}

// Joins several requests into one: while a sync is queued, further calls return at once, as that
// sync will read the newest state anyway.
void LayoutInspector::requestSync()
{
    if (m_syncQueued) {
        return;
    }
    m_syncQueued = true;
    // The inspector may be gone by the time this runs; the QPointer is null then and the call does
    // nothing.
    whenSettled([self = QPointer<LayoutInspector>(this)] {
        if (self) {
            // Reset before syncing, so that a change published during the sync can queue another
            // one.
            self->m_syncQueued = false;
            self->sync();
        }
    });
}

// Refreshes every section from the current state; the layout file section is left out, as it
// changes with imports alone.
void LayoutInspector::sync()
{
    ++m_syncRuns;
    const WorkbookState& state = m_stores.workbooks.state();
    const Plate* plate = activePlate(state);
    m_noPlate->setVisible(plate == nullptr);
    m_sections->setVisible(plate != nullptr);
    if (plate == nullptr) {
        return;
    }
    const SelectionState& selection = m_stores.selection.state();
    // A selection made for another plate format counts as empty, since its indices would point at
    // other wells on this plate.
    const std::vector<int> selected = selection.format == plate->format ? selection.selected : std::vector<int>{};
    m_roles->sync();
    m_roles->showSelectionCount(selected.size());
    m_propertiesSection->setVisible(!selected.empty());
    m_properties->sync(*plate, selected);
    // Returns early unless marked stale, so a change of selection costs no validation.
    m_findings->sync(*plate);
    m_templates->sync(*plate);
    m_history->sync();
}

} // namespace kestrine::ui
