#include "ui/platemap/WellAppearance.h"

#include "analysis/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace kestrine::ui {

RoleStyle roleFill(std::string_view role)
{
    if (role == "standard") {
        return {{Token::Signal, 80}, false, false, "Standard", "standard"};
    }
    if (role == "unknown") {
        return {{Token::RoleUnknown, 100}, false, false, "Unknown", "unknown"};
    }
    if (role == "blank") {
        return {{Token::SurfaceSunk, 100}, true, false, "Blank", "blank"};
    }
    if (role == "positiveControl") {
        return {{Token::RolePositive, 100}, false, true, "Positive control", "positive control"};
    }
    if (role == "negativeControl") {
        return {{Token::Series5, 100}, false, false, "Negative control", "negative control"};
    }
    if (role == "vehicle") {
        return {{Token::Series6, 100}, false, false, "Vehicle", "vehicle"};
    }
    if (role == "reference") {
        return {{Token::RoleReference, 100}, false, false, "Reference", "reference"};
    }
    return {{Token::Canvas, 100}, false, false, {}, {}};
}

std::optional<double> wellValue(const std::vector<std::optional<double>>& values, int well)
{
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
    if (lo == hi) {
        return {lo - 1, hi + 1};
    }
    return {lo, hi};
}

int heatmapStep(double value, const HeatmapRange& range)
{
    double t = (value - range.min) / (range.max - range.min);
    if (std::isnan(t)) {
        return 0; // a span too wide for a double
    }
    t = std::clamp(t, 0.0, 1.0);
    return std::clamp(static_cast<int>(std::floor(t * 8 + 0.5)), 0, 8);
}

Token heatmapToken(int step)
{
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
    std::vector<std::string> lines;
    lines.push_back(indexToLabel(well, format));
    lines.push_back(value && std::isfinite(*value) ? formatSigFigs(*value, 3) : std::string("—"));
    if (hasRole(spec)) {
        const std::string name = roleFill(spec->role).displayName;
        if (!name.empty()) {
            lines.push_back(name);
        }
    }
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
