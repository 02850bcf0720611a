#pragma once
// How each well of a plate map looks: its fill token (by role, or by its
// step on the heat-map ramp), the hairline hatch of blank wells, and the
// spec the hover card and the accessible label describe. Pure functions of
// the mode, the values and the layout; colours are resolved when painting.

#include "model/Workbook.h"
#include "ui/theme/Tokens.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine::ui {

enum class PlateMapMode { Role, Heatmap };

/// A token at an opacity (100 = opaque).
struct TokenFill {
    Token token = Token::Canvas;
    int percent = 100;
    bool operator==(const TokenFill&) const = default;
};

struct RoleStyle {
    TokenFill fill;
    bool hatched = false;    ///< the "diagonal-hairline" pattern, in `blank-hatch`
    bool hollow = false;     ///< a ring of the fill around a canvas centre
    std::string displayName; ///< hover card; empty for `empty` and unknown roles
    std::string spokenName;  ///< accessible label; empty likewise
};

/// The look of a role; `empty`, no role and unknown texts give `canvas`.
/// Standards are solid teal and positive controls a purple ring, so the two
/// differ in hue and in pattern.
RoleStyle roleFill(std::string_view role);

struct HeatmapRange {
    double min = 0;
    double max = 1;
    bool operator==(const HeatmapRange&) const = default;
};

/// A well's value: none past the end of `values`, and a non-finite number
/// counts as none.
std::optional<double> wellValue(const std::vector<std::optional<double>>& values, int well);

/// Over the finite values: none gives 0..1, all equal to v gives v-1..v+1.
HeatmapRange heatmapRange(const std::vector<std::optional<double>>& values);
/// Ramp step 0..8 of a finite value: t = (v - min)/(max - min) clamped to
/// 0..1, times 8, rounded half upward.
int heatmapStep(double value, const HeatmapRange& range);
Token heatmapToken(int step);

struct WellAppearance {
    TokenFill fill;
    bool hatched = false;
    bool hollow = false;
    std::optional<WellSpec> spec;
    bool operator==(const WellAppearance&) const = default;
};

/// One appearance per well of the format. `range` is used in heat-map mode
/// (pass heatmapRange(values)).
std::vector<WellAppearance> wellAppearances(PlateFormat format, PlateMapMode mode,
                                            const std::vector<std::optional<double>>& values,
                                            const std::optional<Layout>& layout, const HeatmapRange& range);

/// True for a spec whose role is not `empty`.
bool hasRole(const std::optional<WellSpec>& spec);

/// What a well shows inside its disc: its sample name, else its
/// concentration (3 significant figures), else nothing.
std::string wellCaption(const std::optional<WellSpec>& spec);

/// "well A1, standard, 2000 µg/mL, 0.412" / "well H12, no reading"; a
/// sample name follows the role ("well B1, unknown, SPL6:4, 0.31"), and an
/// exclusion the rest ("well A5, unknown, excluded (bubble), 0.31").
std::string wellAccessibleLabel(int well, PlateFormat format, const std::optional<WellSpec>& spec,
                                std::optional<double> value);

/// The hover card's lines: label, value or "—", role name, sample id,
/// concentration with its unit, and "Excluded" ("Excluded: bubble").
std::vector<std::string> hoverCardLines(int well, PlateFormat format, const std::optional<WellSpec>& spec,
                                        std::optional<double> value);

} // namespace kestrine::ui
