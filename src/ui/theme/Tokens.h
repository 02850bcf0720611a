#pragma once
// The design tokens every widget draws with: colours (light and dark),
// type scale, radii, shadows and motion.

#include <QColor>

#include <array>

namespace kestrine::ui {

enum class Token {
    Canvas,
    Surface,
    SurfaceSunk,
    Line,
    LineStrong,
    Ink,
    InkMuted,
    InkFaint,
    Signal,
    SignalWeak,
    Warn,
    Danger,
    Ok,
    OnAccent,
    Series3,
    Series5,
    Series6,
    Series8,
    Heatmap0,
    Heatmap1,
    Heatmap2,
    Heatmap3,
    Heatmap4,
    Heatmap5,
    Heatmap6,
    Heatmap7,
    Heatmap8,
    // Plate-map roles whose dark values keep 3:1 against the canvas and
    // between each other (empty wells take the canvas itself).
    RoleUnknown,
    RoleReference,
    RolePositive,
    BlankHatch,
    Count
};

inline constexpr int kTokenCount = static_cast<int>(Token::Count);

/// Hex value of a token in one mode ("#f6f5f2").
const char* tokenHex(Token token, bool dark);
/// The token's name as designers write it ("surface-sunk").
const char* tokenName(Token token);

enum class TextSize { Micro, Xs, Sm, Base, Lg, Xl };

struct TypeStep {
    int pixelSize;
    double lineHeight; // pixels; 0 means inherited
};
TypeStep typeStep(TextSize size);

inline constexpr int kWeightRegular = 400;
inline constexpr int kWeightMedium = 500;
inline constexpr int kWeightSemibold = 600;

inline constexpr double kTrackingMicro = 0.08; // em, small upper-case labels
inline constexpr double kTrackingWide = 0.025; // em
inline constexpr double kLineHeightRelaxed = 1.625;
inline constexpr int kSpace = 4; // spacing unit, px

inline constexpr qreal kRadiusChip = 2;
inline constexpr qreal kRadiusPanel = 4;

inline constexpr int kDurationFastMs = 120;
inline constexpr int kSpinnerPeriodMs = 1200;

/// Cubic Bézier (0.2, 0.6, 0.2, 1) evaluated at progress t in [0, 1].
double easeStandard(double t);

} // namespace kestrine::ui
