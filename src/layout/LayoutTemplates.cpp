/*
 * Holds the table of built-in templates and turns a built-in or user template into assignments or
 * a whole layout for a plate. Both kinds take the same path: templateLayout calls applyTemplate,
 * which checks the format and yields the specs, and replacedLayout wraps them. A built-in produces
 * its specs through its build function, a user template by copying its stored map.
 */
#include "layout/LayoutTemplates.h"

#include "layout/LayoutOperations.h"
#include "layout/SerialDilution.h"
#include "util/Error.h"

namespace kestrine {

namespace {

// corners holds two well labels, read as opposite corners of a rectangle on a 96-well plate: A1
// and H3 span 8 rows by 3 columns, 24 wells.
std::map<int, WellSpec> seriesOver(const std::vector<std::string_view>& corners, DilutionDirection direction,
                                   double top, double factor, const char* unit, const char* role, const char* prefix,
                                   const char* group)
{
    SerialDilutionParams params;
    params.wells = wellsInRectangle(labelToIndex(corners[0], 96), labelToIndex(corners[1], 96), 96);
    params.format = 96;
    params.topConcentration = top;
    params.dilutionFactor = factor;
    params.unit = unit;
    params.direction = direction;
    params.role = role;
    params.sampleIdPrefix = prefix;
    params.groupName = group;
    return computeSerialDilution(params).assignments;
}

std::map<int, WellSpec> growthCurve()
{
    struct Row {
        const char* role;
        const char* sampleId;
        const char* group;
    };
    const Row rows[] = {
        {"unknown", "Strain A", "Strain A"},
        {"unknown", "Strain B", "Strain B"},
        {"unknown", "Strain C", "Strain C"},
        {"blank", "Medium blank", "blanks"},
    };
    std::map<int, WellSpec> out;
    // Fills rows A to D in columns 1 to 3. The index is row-major with 12 columns, so r = 3 and c
    // = 1 give 37, well D2. The three wells of a row share one sample id.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            WellSpec spec;
            spec.role = rows[r].role;
            spec.sampleId = rows[r].sampleId;
            spec.group = rows[r].group;
            out[r * 12 + c] = std::move(spec);
        }
    }
    return out;
}

[[noreturn]] void formatMismatch(const std::string& name, PlateFormat templateFormat, PlateFormat plateFormat)
{
    fail("Template \"" + name + "\" is for " + std::to_string(templateFormat) + "-well plates, not "
         + std::to_string(plateFormat) + "-well.");
}

} // namespace

const std::vector<BuiltInTemplate>& builtInTemplates()
{
    // Built once, on the first call, and kept until the program ends, so the pointers
    // findBuiltInTemplate hands out stay valid. No specs are made here; that waits until build is
    // called.
    static const std::vector<BuiltInTemplate> templates{
        {"bca-8-triplicate", "BCA \u2014 8 standards in triplicate, columns 1\u20133", 96,
         [] {
             return seriesOver({"A1", "H3"}, DilutionDirection::Down, 2000, 2, "\u00B5g/mL", "standard", "STD", "STD");
         }},
        {"elisa-8-duplicate", "ELISA \u2014 8-point standard curve in duplicate, columns 1\u20132", 96,
         [] {
             return seriesOver({"A1", "H2"}, DilutionDirection::Down, 500, 2, "ng/mL", "standard", "STD", "STD");
         }},
        {"dose-response-10", "Dose\u2013response \u2014 10-point, duplicate, rows B\u2013G", 96,
         [] {
             return seriesOver({"B2", "C11"}, DilutionDirection::Across, 10000, 3.162, "nM", "unknown", "D",
                               "dose-response");
         }},
        {"growth-3x3", "Growth curve \u2014 3 strains \u00D7 3 replicates + medium blanks", 96, growthCurve},
    };
    return templates;
}

const BuiltInTemplate* findBuiltInTemplate(std::string_view id)
{
    for (const auto& t : builtInTemplates()) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

std::map<int, WellSpec> applyTemplate(const BuiltInTemplate& layoutTemplate, PlateFormat plateFormat)
{
    // A well index means a position only within one format: 12 is B1 on the 12 columns of a
    // 96-well plate but A13 on the 24 columns of a 384-well plate.
    if (layoutTemplate.format != plateFormat) {
        formatMismatch(layoutTemplate.name, layoutTemplate.format, plateFormat);
    }
    return layoutTemplate.build();
}

std::map<int, WellSpec> applyTemplate(const LayoutTemplate& layoutTemplate, PlateFormat plateFormat)
{
    if (layoutTemplate.format != plateFormat) {
        formatMismatch(layoutTemplate.name, layoutTemplate.format, plateFormat);
    }
    return layoutTemplate.assignments;
}

std::map<int, WellSpec> templatableAssignments(const Layout& layout)
{
    std::map<int, WellSpec> out;
    for (const auto& [well, spec] : layout.assignments) {
        if (isWellRole(spec.role)) {
            // The source map ascends, so each entry belongs at the end and the hint makes the
            // insertion cheap.
            out.emplace_hint(out.end(), well, spec);
        }
    }
    return out;
}

Layout templateLayout(const BuiltInTemplate& layoutTemplate, PlateFormat plateFormat)
{
    // The id is stored in the layout, so after a change of an id in the table, layouts carrying
    // the old one no longer find their template.
    return replacedLayout(applyTemplate(layoutTemplate, plateFormat), layoutTemplate.id);
}

Layout templateLayout(const LayoutTemplate& layoutTemplate, PlateFormat plateFormat)
{
    return replacedLayout(applyTemplate(layoutTemplate, plateFormat), std::nullopt);
}

} // namespace kestrine
