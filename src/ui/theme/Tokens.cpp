/*
 * Holds the colour table and type scale behind the tokens, plus the easing curve for motion. The
 * lookups index the table directly with the enum value, so table and Token enum must stay in step;
 * none of the functions keeps state.
 */
#include "ui/theme/Tokens.h"

#include <cmath>

namespace kestrine::ui {

namespace {

struct Entry {
    const char* name;
    const char* light;
    const char* dark;
};

// Rows must follow the order of the Token enum. A surplus row fails to compile, but a missing one
// leaves null strings at the end, and a swapped pair silently trades colours. heatmap-0 and
// heatmap-8 repeat the values of surface-sunk and signal as separate copies, so editing one does
// not move the other.
constexpr std::array<Entry, kTokenCount> kEntries{{
    {"canvas", "#f6f5f2", "#0e1013"},
    {"surface", "#ffffff", "#16191d"},
    {"surface-sunk", "#eeede8", "#1d2126"},
    {"line", "#dfddd6", "#282d33"},
    {"line-strong", "#b9b6ac", "#3b424a"},
    {"ink", "#15171a", "#e9eaec"},
    {"ink-muted", "#5c6169", "#9aa1aa"},
    {"ink-faint", "#8a8f97", "#6c737c"},
    {"signal", "#0d7c74", "#2bb3a8"},
    {"signal-weak", "#e2f1ef", "#12312f"},
    {"warn", "#a85a05", "#e8a33d"},
    {"danger", "#b02418", "#f0776a"},
    {"ok", "#2e6b3e", "#63b97a"},
    {"on-accent", "#f6f5f2", "#0e1013"},
    {"series-3", "#009e73", "#009e73"},
    {"series-5", "#d55e00", "#d55e00"},
    {"series-6", "#56b4e9", "#56b4e9"},
    {"series-8", "#444444", "#444444"},
    {"heatmap-0", "#eeede8", "#1d2126"},
    {"heatmap-1", "#d5dfd9", "#233134"},
    {"heatmap-2", "#bcd0ca", "#284243"},
    {"heatmap-3", "#a4c2bb", "#2b5353"},
    {"heatmap-4", "#8bb4ac", "#2e6563"},
    {"heatmap-5", "#72a69e", "#307874"},
    {"heatmap-6", "#589890", "#308b85"},
    {"heatmap-7", "#3a8a82", "#2e9f96"},
    {"heatmap-8", "#0d7c74", "#2bb3a8"},
    {"role-unknown", "#dcdbd8", "#646b74"},
    {"role-reference", "#444444", "#c3c8cf"},
    {"role-positive", "#b5588f", "#d98fba"},
    {"blank-hatch", "#b9b6ac", "#8a929c"},
}};

} // namespace

const char* tokenHex(Token token, bool dark)
{
    const Entry& e = kEntries.at(static_cast<size_t>(token));
    return dark ? e.dark : e.light;
}

const char* tokenName(Token token)
{
    return kEntries.at(static_cast<size_t>(token)).name;
}

TypeStep typeStep(TextSize size)
{
    switch (size) {
    case TextSize::Micro: return {11, 0};
    case TextSize::Xs: return {12, 16};
    // The ratio of line height to font size is applied to the pixel size: 13 × 1.25 / 0.875 ≈
    // 18.57 px.
    case TextSize::Sm: return {13, 13 * 1.25 / 0.875};
    case TextSize::Base: return {15, 22.5};
    case TextSize::Lg: return {20, 20 * 1.75 / 1.125};
    case TextSize::Xl: return {28, 39.2};
    }
    // Reached only by a value outside the enum.
    return {13, 16.25};
}

double easeStandard(double t)
{
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    // Solve x(s) = t for the curve parameter s by Newton steps, then y(s).
    constexpr double x1 = 0.2, y1 = 0.6, x2 = 0.2, y2 = 1.0;
    // One coordinate of a cubic Bézier with its ends fixed at 0 and 1, so only the two control
    // values are passed in. dbez is its derivative in s.
    auto bez = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    auto dbez = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
    };
    // For t = 0.5 the steps settle at s ≈ 0.724, which gives y ≈ 0.913: most of the movement
    // happens early.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double dx = dbez(x1, x2, s);
        // Guards the division. With the current control points the slope stays at 0.48 or above,
        // so this matters only if they change.
        if (std::abs(dx) < 1e-9) {
            break;
        }
        s -= (bez(x1, x2, s) - t) / dx;
        s = std::min(1.0, std::max(0.0, s));
    }
    return bez(y1, y2, s);
}

} // namespace kestrine::ui
