#pragma once
// Why a calibration fit cannot be trusted as it stands, in one sentence each,
// with what the user can do: a plateau the standards do not reach, a shape
// parameter on its bound, one standard far from the curve, a hook at the top
// standards, and a fit that converged from no start.

#include "analysis/QuantResult.h"
#include "plate/PlateFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// Kinds of diagnosis, in the order they are listed.
namespace diagnosisKind {
inline constexpr const char* noConvergence = "no-convergence";
inline constexpr const char* upperPlateau = "upper-plateau";
inline constexpr const char* lowerPlateau = "lower-plateau";
inline constexpr const char* shapeBound = "shape-bound";
inline constexpr const char* outlier = "outlier";
inline constexpr const char* hook = "hook";
} // namespace diagnosisKind

/// A standard is far from the curve when the largest externally studentized
/// residual of the fitted levels exceeds Student's t at 1 − α/(2m) (two-sided,
/// Bonferroni over the m levels) with ν − 1 degrees of freedom.
inline constexpr double kOutlierAlpha = 0.05;
/// A hook: past the highest signal the top standards fall by more than this
/// fraction of the signal range.
inline constexpr double kHookDropFraction = 0.05;

/// Finds what is wrong with the result's fit, reading its standards and the
/// signal of each well (well labels in `format`); nothing for a sound fit.
std::vector<FitDiagnosis> diagnoseFit(const QuantResult& result, PlateFormat format);

} // namespace kestrine
