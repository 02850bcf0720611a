/*
 * Reduces a selection of wells to what an inspector shows. sharedFieldValue reads one field of
 * each well through specAt and fieldOf and stops at the first difference, allExcluded answers for
 * the exclusion flag, and the remaining functions word counts in singular or plural. The layout is
 * only read.
 */
#include "layout/LayoutInspectorText.h"

#include "layout/LayoutRoles.h"

namespace kestrine {

namespace {

// Absent values come back as the empty alternative, so a missing spec and a spec without the field
// compare equal.
WellFieldValue fieldOf(const WellSpec* spec, WellField field)
{
    if (spec == nullptr) {
        return {};
    }
    auto text = [](const std::optional<std::string>& v) -> WellFieldValue {
        return v ? WellFieldValue(*v) : WellFieldValue();
    };
    auto number = [](const std::optional<double>& v) -> WellFieldValue {
        return v ? WellFieldValue(*v) : WellFieldValue();
    };
    switch (field) {
    case WellField::SampleId: return text(spec->sampleId);
    case WellField::Concentration: return number(spec->concentration);
    case WellField::Unit: return text(spec->unit);
    case WellField::DilutionFactor: return number(spec->dilutionFactor);
    case WellField::Group: return text(spec->group);
    // False is reported as none, so a well that is not excluded agrees with a well that has no
    // spec.
    case WellField::Excluded: return spec->excluded ? WellFieldValue(true) : WellFieldValue();
    }
    return {};
}

const WellSpec* specAt(const Layout& layout, int well)
{
    auto it = layout.assignments.find(well);
    return it == layout.assignments.end() ? nullptr : &it->second;
}

} // namespace

SharedFieldValue sharedFieldValue(const Layout& layout, const std::vector<int>& wells, WellField field)
{
    SharedFieldValue shared;
    bool first = true;
    for (int well : wells) {
        WellFieldValue value = fieldOf(specAt(layout, well), field);
        // The first well sets the value the others are compared with; with no wells the result
        // stays none and not mixed.
        if (first) {
            shared.value = std::move(value);
            first = false;
        } else if (value != shared.value) {
            return {WellFieldValue(), true};
        }
    }
    return shared;
}

bool allExcluded(const Layout& layout, const std::vector<int>& wells)
{
    // Without this test the loop would be skipped and an empty selection would count as excluded.
    if (wells.empty()) {
        return false;
    }
    for (int well : wells) {
        const WellSpec* spec = specAt(layout, well);
        if (spec == nullptr || !spec->excluded) {
            return false;
        }
    }
    return true;
}

std::string selectionCountText(std::size_t count)
{
    return count == 0 ? "No wells selected." : wellsText(count) + " selected.";
}

std::string skippedRowsTitle(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " row skipped" : " rows skipped");
}

std::string serialDilutionDescription(std::size_t count)
{
    return "Fill " + std::to_string(count) + (count == 1 ? " selected well" : " selected wells")
           + " with a dilution series.";
}

std::string serialDilutionApplyText(std::size_t count)
{
    return "Apply to " + wellsText(count);
}

std::string exclusionQuestion(const std::vector<int>& wells, PlateFormat format)
{
    // front() is read only when there is exactly one well, and the format matters only in that
    // case.
    const std::string wellsNamed = wells.size() == 1 ? "Why is " + indexToLabel(wells.front(), format)
                                                     : "Why are " + wellsText(wells.size());
    return wellsNamed
           + " left out of the analysis? The reason and the time are kept with the layout and shown in the trace and "
             "the report.";
}

} // namespace kestrine
