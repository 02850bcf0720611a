/*
 * Works out what each well shows and says: its fill, hatch and hollow flags, its caption, its
 * accessible label and its hover card lines. In role mode the fill comes from the role table
 * through roleFill(); otherwise a finite reading is placed in a HeatmapRange and becomes one of
 * nine heat-map tokens. Missing and non-finite numbers are treated alike throughout, as no value.
 * The functions keep no state apart from the role styles, which are built once on first use.
 */
#include "ui/platemap/WellAppearance.h"

#include "analysis/NumberFormat.h"
#include "layout/LayoutRoles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrine::ui {

namespace {

// Where the plate map draws a role otherwise than its fill in the role table
// says: ink at 12 % and series-8 would sink into the dark canvas, so they
// take role tokens that stand 3:1 from it and from each other, and a series-3
// positive control beside the teal standards is drawn as a purple ring, apart
// in hue and in pattern.
struct MapFill {
    std::string_view fill;
    int percent;
    Token drawn;
    bool hollow;
};
constexpr MapFill kMapFills[] = {
    {"ink", 12, Token::RoleUnknown, false},
    {"series-3", 100, Token::RolePositive, true},
    {"series-8", 100, Token::RoleReference, false},
};

// Falls back to Canvas for an unknown name, so a misspelt fill in the role table shows as an
// empty-looking well rather than an error.
Token tokenNamed(std::string_view name)
{
    for (int i = 0; i < kTokenCount; ++i) {
        if (name == tokenName(static_cast<Token>(i))) {
            return static_cast<Token>(i);
        }
    }
    return Token::Canvas;
}

RoleStyle styleOf(const LayoutRoleInfo& info)
{
    RoleStyle style{{tokenNamed(info.fill), info.fillPercent}, info.pattern == "diagonal-hairline", false, {}, {}};
    for (const MapFill& map : kMapFills) {
        // Both name and percentage must match: ink at 12 is replaced, ink at any other percentage
        // keeps its table fill. The replacement is drawn at full opacity.
        if (map.fill == info.fill && map.percent == info.fillPercent) {
            style.fill = {map.drawn, 100};
            style.hollow = map.hollow;
        }
    }
    if (info.role != "empty") { // the pseudo-role has neither name
        style.displayName = std::string(info.label);
        style.spokenName = std::string(info.spoken);
    }
    return style;
}

} // namespace

RoleStyle roleFill(std::string_view role)
{
    static const auto styles = [] {
        std::array<RoleStyle, layoutRoles.size()> all;
        for (std::size_t i = 0; i < layoutRoles.size(); ++i) {
            all[i] = styleOf(layoutRoles[i]);
        }
        return all;
    }();
    for (std::size_t i = 0; i < layoutRoles.size(); ++i) {
        if (layoutRoles[i].role == role) {
            return styles[i];
        }
    }
    return {{Token::Canvas, 100}, false, false, {}, {}};
}

std::optional<double> wellValue(const std::vector<std::optional<double>>& values, int well)
{
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (well < 0 || static_cast<std::size_t>(well) >= values.size()) {
        return std::nullopt;
    }
    const std::optional<double>& v = values[static_cast<std::size_t>(well)];
    if (!v || !std::isfinite(*v)) {
        return std::nullopt;
    }
    return v;
}

HeatmapRange heatmapRange(const std::vector<std::optional<double>>& values)
{
    bool any = false;
    double lo = 0, hi = 0;
    for (const auto& v : values) {
        if (!v || !std::isfinite(*v)) {
            continue;
        }
        if (!any) {
            lo = hi = *v;
            any = true;
        } else {
            lo = std::min(lo, *v);
            hi = std::max(hi, *v);
        }
    }
    if (!any) {
        return {0, 1};
    }
    // Widened so that heatmapStep() does not divide by zero. If every reading is 5, the range is 4
    // to 6 and all wells get the middle step, 4.
    if (lo == hi) {
        return {lo - 1, hi + 1};
    }
    return {lo, hi};
}

int heatmapStep(double value, const HeatmapRange& range)
{
    double t = (value - range.min) / (range.max - range.min);
    // Tested before the clamp, which lets NaN through; converting NaN to int is undefined.
    if (std::isnan(t)) {
        return 0; // a span too wide for a double
    }
    t = std::clamp(t, 0.0, 1.0);
    // Rounds to the nearest of nine steps. In a range of 0 to 10, a value of 3 gives 0.3 * 8 + 0.5
    // = 2.9, so step 2. The end steps cover half the width of the others, and values outside the
    // range take the nearest end.
    return std::clamp(static_cast<int>(std::floor(t * 8 + 0.5)), 0, 8);
}

Token heatmapToken(int step)
{
    // Relies on the nine heat-map tokens being consecutive enumerators that start at Heatmap0.
    return static_cast<Token>(static_cast<int>(Token::Heatmap0) + std::clamp(step, 0, 8));
}

bool hasRole(const std::optional<WellSpec>& spec)
{
    return spec && spec->role != "empty";
}

std::vector<WellAppearance> wellAppearances(PlateFormat format, PlateMapMode mode,
                                            const std::vector<std::optional<double>>& values,
                                            const std::optional<Layout>& layout, const HeatmapRange& range)
{
    const int count = wellCount(format);
    std::vector<WellAppearance> out(static_cast<std::size_t>(count));
    if (layout) {
        for (const auto& [well, spec] : layout->assignments) {
            // Assignments beyond the plate, such as well 100 on a 96-well plate, are dropped. The
            // spec is copied in both modes, so captions and role rings do not depend on the mode.
            if (well >= 0 && well < count) {
                out[static_cast<std::size_t>(well)].spec = spec;
            }
        }
    }
    for (int w = 0; w < count; ++w) {
        WellAppearance& a = out[static_cast<std::size_t>(w)];
        if (mode == PlateMapMode::Role) {
            const RoleStyle style = roleFill(a.spec ? std::string_view(a.spec->role) : std::string_view("empty"));
            a.fill = style.fill;
            a.hatched = style.hatched;
            a.hollow = style.hollow;
        } else if (const auto v = wellValue(values, w)) {
            // Hatch and hollow are set in role mode only, so the colour alone carries the reading
            // here.
            a.fill = {heatmapToken(heatmapStep(*v, range)), 100};
        } else {
            a.fill = {Token::Canvas, 100};
        }
    }
    return out;
}

std::string wellCaption(const std::optional<WellSpec>& spec)
{
    if (!hasRole(spec)) {
        return {};
    }
    if (spec->sampleId && !spec->sampleId->empty()) {
        return *spec->sampleId;
    }
    if (spec->concentration && std::isfinite(*spec->concentration)) {
        return formatSigFigs(*spec->concentration, 3);
    }
    return {};
}

std::string wellAccessibleLabel(int well, PlateFormat format, const std::optional<WellSpec>& spec,
                                std::optional<double> value)
{
    std::string out = "well " + indexToLabel(well, format);
    if (hasRole(spec)) {
        const std::string spoken = roleFill(spec->role).spokenName;
        if (!spoken.empty()) {
            out += ", " + spoken;
        }
        if (spec->sampleId && !spec->sampleId->empty()) {
            out += ", " + *spec->sampleId;
        }
        if (spec->concentration && std::isfinite(*spec->concentration)) {
            out += ", " + formatSigFigs(*spec->concentration, 3);
            if (spec->unit && !spec->unit->empty()) {
                out += " " + *spec->unit;
            }
        }
    }
    // Stands outside the role test, so a well without a role is still announced as excluded.
    if (spec && spec->excluded) {
        out += spec->exclusion ? ", excluded (" + spec->exclusion->reason + ")" : std::string(", excluded");
    }
    if (value && std::isfinite(*value)) {
        out += ", " + formatSigFigs(*value, 3);
    } else {
        out += ", no reading";
    }
    return out;
}

std::vector<std::string> hoverCardLines(int well, PlateFormat format, const std::optional<WellSpec>& spec,
                                        std::optional<double> value)
{
    // The label and the reading come first and are present for any well, with a dash for no
    // reading. paintHoverCard() styles by position, the first line in its own font and the first
    // two in the stronger ink, so their order must hold.
    std::vector<std::string> lines;
    lines.push_back(indexToLabel(well, format));
    lines.push_back(value && std::isfinite(*value) ? formatSigFigs(*value, 3) : std::string("—"));
    if (hasRole(spec)) {
        const std::string name = roleFill(spec->role).displayName;
        if (!name.empty()) {
            lines.push_back(name);
        }
    }
    // Unlike in the accessible label, a sample name is listed even when the well has no role.
    if (spec && spec->sampleId && !spec->sampleId->empty()) {
        lines.push_back(*spec->sampleId);
    }
    if (hasRole(spec) && spec->concentration && std::isfinite(*spec->concentration)) {
        std::string concentration = formatSigFigs(*spec->concentration, 3);
        if (spec->unit && !spec->unit->empty()) {
            concentration += " " + *spec->unit;
        }
        lines.push_back(concentration);
    }
    if (spec && spec->excluded) {
        lines.push_back(spec->exclusion ? "Excluded: " + spec->exclusion->reason : std::string("Excluded"));
    }
    return lines;
}

} // namespace kestrine::ui
