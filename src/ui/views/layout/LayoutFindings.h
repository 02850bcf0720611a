#pragma once
// The Layout inspector's Validation: the findings for the active plate
// (hovering one rings its wells), computed again only when the layout or
// its plate's reading changed.

#include "layout/LayoutValidation.h"

#include <QObject>

#include <vector>

class QVBoxLayout;
class QWidget;

namespace kestrine {
class LayoutBrushStore;
} // namespace kestrine

namespace kestrine::ui {

class LayoutFindings : public QObject {
    Q_OBJECT
public:
    /// Its findings go into `into`, parented to `owner`.
    LayoutFindings(LayoutBrushStore& brush, QWidget* owner, QVBoxLayout* into, QObject* parent);

    /// The layout or the plate's reading changed: the next sync validates.
    void markStale() { m_stale = true; }
    /// Shows the plate's findings, validating it when marked stale.
    void sync(const Plate& plate);
    /// How many times the findings have been computed.
    std::size_t validationRuns() const { return m_validationRuns; }

private:
    LayoutBrushStore& m_brush;
    QWidget* m_owner;
    QVBoxLayout* m_findings;
    std::vector<LayoutIssue> m_shown;
    bool m_shownOnce = false;
    bool m_stale = true;
    std::size_t m_validationRuns = 0;
};

} // namespace kestrine::ui
