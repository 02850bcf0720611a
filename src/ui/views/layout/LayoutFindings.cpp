/*
 * Validates a plate's layout and lists the findings as callouts that ring their wells on the map
 * through the shared brush store. The owner calls markStale when the inputs change and sync to
 * refresh; sync validates when stale and rebuilds the callouts when the findings differ.
 */
#include "ui/views/layout/LayoutFindings.h"

#include "store/LayoutBrushStore.h"
#include "ui/controls/Callout.h"
#include "ui/controls/TextLabel.h"

#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

Tone toneFor(IssueSeverity severity)
{
    switch (severity) {
    case IssueSeverity::Error: return Tone::Danger;
    case IssueSeverity::Warn: return Tone::Warn;
    case IssueSeverity::Info: break;
    }
    return Tone::Info;
}

/// A finding; while the pointer rests on it its wells are ringed.
class FindingCallout : public Callout {
public:
    FindingCallout(const LayoutIssue& issue, LayoutBrushStore& brush, QWidget* parent)
        : Callout(toneFor(issue.severity), QString::fromStdString(issue.message), parent)
        , m_wells(issue.wells)
        , m_brush(brush)
    {
        setAccessibleName(QString::fromStdString(issue.message));
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        m_brush.setHighlighted(m_wells);
        Callout::enterEvent(event);
    }
    // Clears the highlight whoever set it, as the store holds a single list of wells.
    void leaveEvent(QEvent* event) override
    {
        m_brush.setHighlighted({});
        Callout::leaveEvent(event);
    }

private:
    std::vector<int> m_wells;
    LayoutBrushStore& m_brush;
};

} // namespace

LayoutFindings::LayoutFindings(LayoutBrushStore& brush, QWidget* owner, QVBoxLayout* into, QObject* parent)
    : QObject(parent)
    , m_brush(brush)
    , m_owner(owner)
    , m_findings(new QVBoxLayout)
{
    m_findings->setSpacing(6);
    into->addLayout(m_findings);
}

// Does not check whether `plate` is the one shown before, so markStale must come first when the
// plate changes.
void LayoutFindings::sync(const Plate& plate)
{
    if (m_shownOnce && !m_stale) {
        return;
    }
    m_stale = false;
    ++m_validationRuns;
    std::vector<LayoutIssue> findings = validateLayout(plate.layout, validationOptionsFor(plate));
    // Equal findings keep their widgets, so a callout under the pointer survives an edit that does
    // not affect it.
    if (m_shownOnce && findings == m_shown) {
        return;
    }
    m_shownOnce = true;
    m_shown = std::move(findings);
    clearLayout(m_findings);
    // A callout deleted under the pointer cannot be relied on to get its leave event, and its
    // rings would stay on the map.
    if (!m_brush.state().highlightedWells.empty()) {
        m_brush.setHighlighted({});
    }
    if (m_shown.empty()) {
        m_findings->addWidget(new TextLabel(QStringLiteral("No layout problems."), m_owner, TextSize::Xs, Token::Ok));
        return;
    }
    for (const LayoutIssue& issue : m_shown) {
        m_findings->addWidget(new FindingCallout(issue, m_brush, m_owner));
    }
}

} // namespace kestrine::ui
