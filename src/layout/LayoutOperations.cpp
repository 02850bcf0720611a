/*
 * Builds a changed layout from a layout, a list of wells and an edit, working in the function's
 * own copy. Role, property and exclusion edits go through the wells and create a spec where none
 * exists, while series and duplicates write whole specs. Values and roles are checked before the
 * first write, so a failure never yields a half-edited layout. The label functions word an edit
 * without looking at any layout.
 */
#include "layout/LayoutOperations.h"

#include "layout/LayoutRoles.h"
#include "model/Units.h"
#include "util/Error.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

namespace {

constexpr std::string_view kDot = " \u00B7 ";

std::string_view fieldName(WellField field)
{
    switch (field) {
    case WellField::SampleId: return "sampleId";
    case WellField::Concentration: return "concentration";
    case WellField::Unit: return "unit";
    case WellField::DilutionFactor: return "dilutionFactor";
    case WellField::Group: return "group";
    case WellField::Excluded: return "excluded";
    }
    return "";
}

[[noreturn]] void badValue(WellField field, const std::string& what)
{
    fail("setSelectionProperty: " + std::string(fieldName(field)) + " " + what);
}

// None and an empty text both become no value, which removes the field; a number or a flag fails.
std::optional<std::string> textValue(WellField field, const WellFieldValue& value)
{
    if (std::holds_alternative<std::monostate>(value)) {
        return std::nullopt;
    }
    const auto* s = std::get_if<std::string>(&value);
    if (s == nullptr) {
        badValue(field, "must be a text.");
    }
    if (s->empty()) {
        return std::nullopt;
    }
    return *s;
}

std::optional<double> numberValue(WellField field, const WellFieldValue& value)
{
    if (std::holds_alternative<std::monostate>(value)) {
        return std::nullopt;
    }
    const auto* d = std::get_if<double>(&value);
    // get_if yields null for a text or a flag, and the finite test keeps NaN and infinities out of
    // the layout.
    if (d == nullptr || !std::isfinite(*d)) {
        badValue(field, "must be a finite number.");
    }
    return *d;
}

} // namespace

Layout layoutWithRole(Layout layout, const std::vector<int>& wells, std::string_view role)
{
    if (!isLayoutRole(role)) {
        fail("setSelectionRole: \"" + std::string(role) + "\" is not a layout role.");
    }
    // The pseudo-role is handled first because it removes entries; the loop below would store a
    // spec with the role "empty" instead.
    if (role == "empty") {
        for (int well : wells) {
            layout.assignments.erase(well);
        }
        return layout;
    }
    // The hint affects only the speed of insertion; any order of wells and repeated wells give the
    // same result.
    auto hint = layout.assignments.begin();
    for (int well : wells) {
        hint = layout.assignments.try_emplace(hint, well);
        // Only the role is written, so an existing spec keeps its sample, concentration and other
        // fields.
        hint->second.role = std::string(role);
    }
    return layout;
}

Layout layoutWithProperty(Layout layout, const std::vector<int>& wells, WellField field, const WellFieldValue& value)
{
    // Check the value once, before touching any well.
    std::optional<std::string> text;
    std::optional<double> number;
    bool flag = false;
    switch (field) {
    case WellField::SampleId:
    case WellField::Group: text = textValue(field, value); break;
    case WellField::Unit:
        text = textValue(field, value);
        if (text && !isKnownUnit(*text)) {
            badValue(field, "\"" + *text + "\" is not a concentration unit.");
        }
        break;
    case WellField::Concentration:
    case WellField::DilutionFactor: number = numberValue(field, value); break;
    case WellField::Excluded:
        // None leaves the flag false, which clears the exclusion in the loop below.
        if (const auto* b = std::get_if<bool>(&value)) {
            flag = *b;
        } else if (!std::holds_alternative<std::monostate>(value)) {
            badValue(field, "must be true or false.");
        }
        break;
    }

    auto hint = layout.assignments.begin();
    for (int well : wells) {
        // The hinted try_emplace returns only an iterator, so a grown map is the sign that this
        // well had no spec and needs its starting role.
        auto before = layout.assignments.size();
        hint = layout.assignments.try_emplace(hint, well);
        WellSpec& spec = hint->second;
        if (layout.assignments.size() != before) {
            spec.role = "unknown";
        }
        switch (field) {
        case WellField::SampleId: spec.sampleId = text; break;
        case WellField::Group: spec.group = text; break;
        case WellField::Unit: spec.unit = text; break;
        case WellField::Concentration: spec.concentration = number; break;
        case WellField::DilutionFactor: spec.dilutionFactor = number; break;
        case WellField::Excluded:
            spec.excluded = flag;
            // A reason must not outlive its exclusion; setting the flag to true keeps a reason
            // already there.
            if (!flag) {
                spec.exclusion.reset();
            }
            break;
        }
    }
    return layout;
}

Layout layoutWithExclusion(Layout layout, const std::vector<int>& wells, const WellExclusion& exclusion)
{
    auto hint = layout.assignments.begin();
    for (int well : wells) {
        const auto before = layout.assignments.size();
        hint = layout.assignments.try_emplace(hint, well);
        WellSpec& spec = hint->second;
        if (layout.assignments.size() != before) {
            spec.role = "unknown";
        }
        spec.excluded = true;
        // Replaces any earlier reason, also on a well that was excluded before.
        spec.exclusion = exclusion;
    }
    return layout;
}

Layout layoutWithSeries(Layout layout, const SerialDilutionResult& series)
{
    for (const auto& [well, spec] : series.assignments) {
        layout.assignments[well] = spec;
    }
    return layout;
}

Layout layoutWithDuplicates(Layout layout, const std::vector<int>& wells, PlateFormat format)
{
    if (wells.empty()) {
        return layout;
    }
    const auto dims = plateDimensions(format);
    // Both start outside the plate's columns, so the first well replaces them.
    int minCol = dims.cols;
    int maxCol = -1;
    for (int well : wells) {
        RowCol rc = indexToRowCol(well, format);
        minCol = std::min(minCol, rc.col);
        maxCol = std::max(maxCol, rc.col);
    }
    // Gaps count towards the width: with columns 2 and 5 selected, the zero-based 1 and 4 give a
    // span of 4, and the copies land in columns 6 and 9.
    const int span = maxCol - minCol + 1;
    // Every target lies right of the rightmost selected column, so no copy
    // is ever copied again.
    for (int well : wells) {
        auto source = layout.assignments.find(well);
        if (source == layout.assignments.end()) {
            continue;
        }
        RowCol rc = indexToRowCol(well, format);
        // On 12 columns a well in column 11 (index 10) with a span of 3 would land at 13 and is
        // skipped; without this test the row-major index would run into the next row.
        if (rc.col + span >= dims.cols) {
            continue;
        }
        // Inserting into a std::map leaves its iterators valid, so source can still be read here.
        // The copy replaces whatever spec the target held.
        layout.assignments[rc.row * dims.cols + rc.col + span] = source->second;
    }
    return layout;
}

Layout replacedLayout(const std::map<int, WellSpec>& assignments, const std::optional<std::string>& templateId)
{
    // Starting from a default Layout means that nothing of an earlier layout carries over.
    Layout next;
    next.assignments = assignments;
    next.templateId = templateId;
    return next;
}

std::string roleEditLabel(std::string_view role, std::size_t wellCount)
{
    // Fails for a role outside the table, because layoutRoleLabel does.
    return std::string(layoutRoleLabel(role)) + std::string(kDot) + wellsText(wellCount);
}

std::string strokeLabel(std::string_view role)
{
    return std::string(layoutRoleLabel(role)) + " painted";
}

std::string serialDilutionLabel(std::size_t levelCount)
{
    return "Serial dilution" + std::string(kDot) + std::to_string(levelCount) + " levels";
}

std::string duplicateLabel(std::size_t wellCount)
{
    return "Duplicate " + wellsText(wellCount) + " to next columns";
}

std::string propertyLabel(WellField field, const WellFieldValue& value)
{
    switch (field) {
    case WellField::SampleId: return "Set sample name";
    case WellField::Concentration: return "Set concentration";
    case WellField::Unit: return "Set unit";
    case WellField::DilutionFactor: return "Set dilution";
    case WellField::Group: return "Set group";
    case WellField::Excluded: {
        const auto* b = std::get_if<bool>(&value);
        // None is labelled as an inclusion, in line with layoutWithProperty, which reads it as
        // false.
        return (b != nullptr && *b) ? "Exclude wells" : "Include wells";
    }
    }
    return "";
}

std::string appliedTemplateLabel(std::string_view name)
{
    return "Applied template" + std::string(kDot) + std::string(name);
}

std::string importedLayoutLabel(std::string_view fileName)
{
    return "Imported layout" + std::string(kDot) + std::string(fileName);
}

} // namespace kestrine
