#include "import/BlockCategories.h"

#include "util/Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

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
    // QuantStudio's "R(superscript 2)" of the standard curve, whose qualifier
    // coreName drops; "Tm1" to "Tm3", the melting temperatures it found.
    if (text::toLower(raw).find("(superscript") != std::string::npos) {
        return true;
    }
    if (name.size() >= 3 && text::startsWith(name, "tm")
        && std::all_of(name.begin() + 2, name.end(), [](char c) { return text::isDigit(c); })) {
        return true;
    }
    if (isAny(name, {"mean",
                     "meanvalue",
                     "meanresult",
                     "result",
                     "results",
                     "sd",
                     "std dev",
                     "stdev",
                     "cv",
                     "cvs",
                     "%cv",
                     "cv%",
                     "conc.", // SkanIt's "Conc. [microg/ml]" of a standard curve
                     "count",
                     "backcalcconc",
                     "quantity",
                     "copy number",
                     "rq",
                     "rq min",
                     "rq max",
                     "r2",
                     "r^2",
                     "r-squared",
                     "r squared",
                     "slope",
                     "efficiency",
                     "y-intercept",
                     "pass.ref",
                     "quality",
                     "starting quantity",
                     "log starting quantity",
                     "threshold",
                     "amp status"})) {
        return true;
    }
    // The confidence of a Cq call, also per allele: "Allele1 Cq Conf".
    if (text::endsWith(name, "cq conf") || text::endsWith(name, "ct conf") || text::endsWith(name, "crt conf")) {
        return true;
    }
    return containsAny(name, {" mean", "mean ", " sd", " std. dev", " std dev", "standard deviation", "avg",
                              "threshold", "baseline", "intercept", "superscript", "amp score", "delta ct",
                              "delta delta", "delta crt", "back calc", "fitting", "curve fit"});
}

// Descriptions of the wells rather than readings of them.
bool namesLayout(std::string_view name)
{
    if (isAny(name, {"conc/dil",
                     "well id",
                     "well",
                     "wells",
                     "well position",
                     "dilution",
                     "dilutions",
                     "dilution factor",
                     "conc",
                     "concentration",
                     "standard",
                     "standards",
                     "standard value",
                     "sample",
                     "samples",
                     "sample name",
                     "sample id",
                     "replicate",
                     "replicates",
                     "omit",
                     "color",
                     "colour",
                     "task",
                     "content",
                     "group",
                     "set point",
                     "stage number",
                     "step number",
                     "cycle number",
                     "geometry",
                     "kinetic_step",
                     "kinetic_sec",
                     "time"})) {
        return true;
    }
    return startsWithAny(name, {"standard conc", "standard value", "time ", "time[", "temperature", "temp."})
           || containsAny(name, {"wavelength", "temperature"}) || text::endsWith(name, "_nm");
}

// Steps BMG MARS and SkanIt name after what they computed: "Maxpoint" (the
// highest reading of each well's kinetic), "Purity (A260/A280)", "Standard
// Curve 1" (the signal a curve was fitted to), "Concentration mg/mL" (by a
// formula), "Dilution Factor 1" (concentrations times each well's dilution);
// EnVision's formulas ("Calc 1: Crosstalk = ...").
bool isInstrumentStep(std::string_view name)
{
    return startsWithAny(name, {"maxpoint", "purity", "standard curve", "concentration ", "dilution factor ", "calc "});
}

// Reads the instrument computed from a measurement.
bool namesDerived(std::string_view name)
{
    return startsWithAny(name, {"blank ",
                                "blank-",
                                "blanked",
                                "max v",
                                "mean v",
                                "min v",
                                "t at max",
                                "lagtime",
                                "lag time",
                                "onset",
                                "integral",
                                "polarization",
                                "anisotropy",
                                "ratio",
                                "normalized",
                                "normalised",
                                "corrected",
                                "parallel intensity",
                                "perpendicular intensity",
                                "delta od",
                                "drn",
                                "area under"})
           || containsAny(name, {"delta rn", "blank corrected", "blank-corrected", "blank subtracted"})
           || isInstrumentStep(name);
}

/// What a title line makes of the table below it, if the line is a title.
std::optional<SectionKind> titleAt(const RawGrid& grid, int r)
{
    const RawRow& row = grid[static_cast<size_t>(r)];
    if (row.empty() || row[0].empty()) {
        return std::nullopt;
    }
    const std::string_view first = text::trimView(row[0]);
    if (text::equalsIgnoreCase(first, "Layout")) {
        return SectionKind::Layout;
    }
    if (text::startsWith(first, "Group:")) {
        return SectionKind::Group;
    }
    if (first == "~End" || text::startsWith(first, "Plate:") || text::equalsIgnoreCase(first, "Results")
        || text::equalsIgnoreCase(first, "Plate Number")) {
        return SectionKind::None;
    }
    return std::nullopt;
}

/// The section a block's table opens: the nearest title within a few lines
/// above its first row (a Gen5 "Layout" title, a SoftMax Pro "Group:" line
/// stand right above the table they head).
SectionKind sectionAbove(const RawGrid& grid, int r0)
{
    for (int r = r0; r >= 0 && r >= r0 - 3; --r) {
        if (static_cast<size_t>(r) >= grid.size()) {
            continue;
        }
        if (const std::optional<SectionKind> kind = titleAt(grid, r)) {
            return *kind;
        }
    }
    return SectionKind::None;
}

/// What the lone title right above an unlabelled table says it holds, when
/// it says: "2. Standard Concentrations in ng/mL" and "Dilutions" head layout
/// tables, "5. Blank corrected based on Raw Data" a derived read.
std::optional<BlockCategory> titleCategory(const RawGrid& grid, int r0)
{
    for (int r = r0 - 1; r >= 0 && r >= r0 - 2; --r) {
        if (static_cast<size_t>(r) >= grid.size()) {
            continue;
        }
        std::string_view title;
        int filled = 0;
        for (const std::string& cell : grid[static_cast<size_t>(r)].stored()) {
            if (!text::trimView(cell).empty()) {
                title = text::trimView(cell);
                ++filled;
            }
        }
        if (filled == 0) {
            continue;
        }
        if (filled != 1) {
            return std::nullopt;
        }
        // Without a leading number: "5. Blank corrected" → "Blank corrected".
        size_t digits = 0;
        while (digits < title.size() && text::isDigit(title[digits])) {
            ++digits;
        }
        if (digits > 0 && digits + 1 < title.size() && title[digits] == '.') {
            title = text::trimView(title.substr(digits + 1));
        }
        const std::string name = text::toLower(title);
        if (!text::startsWith(name, "[") && containsAny(name, {"concentration", "dilution", "well id", "sample id"})) {
            return BlockCategory::Layout;
        }
        // Titles are looser than labels ("Blank plate" is a reading of a
        // blank plate): only a correction said in words makes a derived read.
        if (containsAny(name, {"blank corrected", "blank-corrected", "blank subtracted", "blank-subtracted"})) {
            return BlockCategory::Derived;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

/// A SoftMax Pro group's concentration column is the standards' given values
/// in a standards group and the concentrations the instrument interpolated
/// in any other ("Group: UnknownsNoDiln", "Conc" = InterpX(…)).
bool isInterpolatedGroupConcentration(const RawGrid& grid, int r0, std::string_view label)
{
    const std::string name = coreName(label);
    if (name != "conc" && name != "concentration" && !text::startsWith(name, "concentration ")) {
        return false;
    }
    for (int r = r0; r >= 0 && r >= r0 - 3; --r) {
        if (static_cast<size_t>(r) >= grid.size() || grid[static_cast<size_t>(r)].empty()) {
            continue;
        }
        const std::string first = text::toLower(text::trimView(grid[static_cast<size_t>(r)][0]));
        if (text::startsWith(first, "group:")) {
            return first.find("standard") == std::string::npos;
        }
    }
    return false;
}

} // namespace

BlockCategory categoryOfLabel(std::string_view label, SectionKind section)
{
    const std::string name = coreName(label);
    if (section == SectionKind::Layout) {
        return BlockCategory::Layout;
    }
    if (section == SectionKind::Group) {
        return namesResult(label, name) ? BlockCategory::Result : BlockCategory::Layout;
    }
    if (name.empty()) {
        return BlockCategory::Measurement;
    }
    // SoftMax Pro's reduced data, named so on detection: "Plate1 (reduced)".
    if (namesDerived(name) || text::endsWith(text::toLower(text::trimView(label)), "(reduced)")) {
        return BlockCategory::Derived;
    }
    if (namesResult(label, name)) {
        return BlockCategory::Result;
    }
    if (namesLayout(name)) {
        return BlockCategory::Layout;
    }
    return BlockCategory::Measurement;
}

void classifyBlocks(std::vector<DetectedBlock>& blocks, const RawGrid& grid)
{
    // A kinetic export repeats one label on thousands of frames: each label
    // is judged once per section kind.
    std::unordered_map<std::string, BlockCategory> judged[3];
    for (DetectedBlock& block : blocks) {
        if (!block.label) {
            if (const std::optional<BlockCategory> titled = titleCategory(grid, block.region.r0)) {
                block.category = *titled;
                continue;
            }
        }
        const SectionKind section = sectionAbove(grid, block.region.r0);
        auto& memo = judged[static_cast<int>(section)];
        const std::string& label = block.label ? *block.label : std::string();
        auto it = memo.find(label);
        if (it == memo.end()) {
            it = memo.emplace(label, categoryOfLabel(label, section)).first;
        }
        block.category = it->second;
        if (section == SectionKind::Group && block.category == BlockCategory::Layout
            && isInterpolatedGroupConcentration(grid, block.region.r0, label)) {
            block.category = BlockCategory::Result;
        }
    }
}

} // namespace kestrine
