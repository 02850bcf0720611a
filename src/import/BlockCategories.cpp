#include "import/BlockCategories.h"

#include "util/Text.h"

#include <algorithm>
#include <array>

namespace kestrine {

namespace {

/// The label in lower case without the qualifiers detection appended or the
/// export wrote after the name: "Cq Mean (listing 1 of 3) (ATG8a)" → "cq mean",
/// "Max V [630]" → "max v".
std::string coreName(std::string_view label)
{
    std::string name = text::toLower(text::trimView(label));
    for (;;) {
        const std::string_view trimmed = text::trimEndView(name);
        if (trimmed.empty()) {
            break;
        }
        const char close = trimmed.back();
        const char open = close == ')' ? '(' : close == ']' ? '[' : '\0';
        const size_t at = open ? trimmed.rfind(open) : std::string_view::npos;
        if (at == std::string_view::npos || at == 0) {
            name.resize(trimmed.size());
            break;
        }
        name.resize(at);
    }
    return std::string(text::trimView(name));
}

bool isAny(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool startsWithAny(std::string_view name, std::initializer_list<std::string_view> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text::startsWith(name, p); });
}

bool containsAny(std::string_view name, std::initializer_list<std::string_view> parts)
{
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view p) { return name.find(p) != std::string_view::npos; });
}

// Statistics, fits and concentrations the instrument computed.
bool namesResult(std::string_view raw, std::string_view name)
{
    if (text::startsWith(text::trimView(raw), "[")) {
        return true; // Gen5's "[Concentration]", "[Conc]"
    }
    if (isAny(name, {"mean", "meanvalue", "meanresult", "result", "results", "sd", "std dev", "stdev", "cv", "cvs",
                     "%cv", "count", "backcalcconc", "quantity", "copy number", "rq", "rq min", "rq max", "r2",
                     "r^2", "r-squared", "r squared", "slope", "efficiency", "y-intercept", "pass.ref", "quality",
                     "starting quantity", "log starting quantity", "threshold", "amp status"})) {
        return true;
    }
    return containsAny(name, {" mean", "mean ", " sd", " std. dev", " std dev", "standard deviation", "avg",
                              "threshold", "baseline", "intercept", "superscript", "amp score", "delta ct",
                              "delta delta", "delta crt", "back calc", "fitting", "curve fit"});
}

// Descriptions of the wells rather than readings of them.
bool namesLayout(std::string_view name)
{
    if (isAny(name, {"conc/dil", "well id", "well", "wells", "well position", "dilution", "dilutions",
                     "dilution factor", "conc", "concentration", "standard", "standards", "standard value",
                     "sample", "samples", "sample name", "sample id", "replicate", "replicates", "omit", "color",
                     "colour", "task", "content", "group", "set point", "stage number", "step number",
                     "cycle number", "geometry", "kinetic_step", "kinetic_sec"})) {
        return true;
    }
    return startsWithAny(name, {"standard conc", "standard value", "time ", "time[", "temperature", "temp."}) ||
        containsAny(name, {"wavelength", "temperature"}) || text::endsWith(name, "_nm");
}

// Reads the instrument computed from a measurement.
bool namesDerived(std::string_view name)
{
    return startsWithAny(name, {"blank ", "blank-", "blanked", "max v", "mean v", "min v", "t at max", "lagtime",
                                "lag time", "onset", "integral", "polarization", "anisotropy", "ratio", "normalized",
                                "normalised", "corrected", "parallel intensity", "perpendicular intensity",
                                "delta od", "drn", "area under"}) ||
        containsAny(name, {"delta rn", "blank corrected", "blank-corrected", "blank subtracted"});
}

struct Section {
    int row;
    SectionKind kind;
};

/// Rows that open or close a section, in file order: a Gen5 "Layout" title,
/// a SoftMax Pro "Group:" line; "~End", "Plate:", "Results" and other
/// single-word titles close them.
std::vector<Section> sectionsOf(const RawGrid& grid)
{
    std::vector<Section> sections;
    for (size_t r = 0; r < grid.size(); ++r) {
        const RawRow& row = grid[r];
        if (row.empty()) {
            continue;
        }
        const std::string_view first = text::trimView(row[0]);
        if (first.empty()) {
            continue;
        }
        SectionKind kind = SectionKind::None;
        bool boundary = false;
        if (text::equalsIgnoreCase(first, "Layout")) {
            kind = SectionKind::Layout;
            boundary = true;
        } else if (text::startsWith(first, "Group:")) {
            kind = SectionKind::Group;
            boundary = true;
        } else if (first == "~End" || text::startsWith(first, "Plate:") || text::equalsIgnoreCase(first, "Results") ||
                   text::equalsIgnoreCase(first, "Plate Number") || text::startsWith(first, "Read ")) {
            boundary = true;
        }
        if (boundary) {
            sections.push_back({static_cast<int>(r), kind});
        }
    }
    return sections;
}

/// The section holding row r: the nearest opening or closing row above it.
/// A Gen5 layout title governs only the table right below it (its header
/// within three rows).
SectionKind sectionAt(const std::vector<Section>& sections, int r)
{
    auto it = std::upper_bound(sections.begin(), sections.end(), r,
                               [](int row, const Section& s) { return row < s.row; });
    if (it == sections.begin()) {
        return SectionKind::None;
    }
    const Section& s = *(it - 1);
    if (s.kind == SectionKind::Layout && r - s.row > 3) {
        return SectionKind::None;
    }
    return s.kind;
}

} // namespace

std::string_view categoryOfLabel(std::string_view label, SectionKind section)
{
    const std::string name = coreName(label);
    if (section == SectionKind::Layout) {
        return categoryLayout;
    }
    if (section == SectionKind::Group) {
        return namesResult(label, name) ? categoryResult : categoryLayout;
    }
    if (name.empty()) {
        return categoryMeasurement;
    }
    if (namesDerived(name)) {
        return categoryDerived;
    }
    if (namesResult(label, name)) {
        return categoryResult;
    }
    if (namesLayout(name)) {
        return categoryLayout;
    }
    return categoryMeasurement;
}

void classifyBlocks(std::vector<DetectedBlock>& blocks, const RawGrid& grid)
{
    const std::vector<Section> sections = sectionsOf(grid);
    for (DetectedBlock& block : blocks) {
        const SectionKind section = sections.empty() ? SectionKind::None : sectionAt(sections, block.region.r0);
        block.category = std::string(categoryOfLabel(block.label.value_or(""), section));
    }
}

} // namespace kestrine
