#pragma once
// The quantitation of one plate: blank correction, standard levels, the
// calibration fit, limits, every unknown's concentration with its arithmetic,
// detection limits, structural checks and the QC verdict.

#include "analysis/QuantResult.h"
#include "model/Workbook.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// What interpolateUnknown needs to turn replicate signals into a concentration.
struct InterpolationInputs {
    std::vector<double> replicateValues;                ///< signals after reference subtraction
    std::optional<std::vector<std::string>> wellLabels; ///< one per replicate value
    double blankMean = 0;
    std::optional<std::vector<std::string>> blankWellLabels;
    const CalibrationModel* model = nullptr;
    Vector fitParams;
    double dilutionFactor = 1;
    std::string assayUnit;
    std::optional<std::string> displayUnit;
    bool extrapolationAllowed = false;
    std::optional<CalibratedRange> calibratedRange;
    std::optional<double> lloq;
    std::optional<double> uloq;
    std::optional<double> molecularWeightGPerMol;
    const CalibrationBand* band = nullptr; ///< when given, the concentration gets its 95 % interval
    /// The curve's parameters held on a bound ("g at its upper bound 10"),
    /// written into the inversion step; empty when none is.
    std::vector<TraceInput> heldParams;
    /// The replicate wells excluded with a reason, written into the mean
    /// step ("A7 (outlier, 2027-01-05 02:51 UTC)"); empty when none is.
    std::string excludedReplicates;
    /// The same for the standard wells, written into the inversion step.
    std::string excludedStandards;
};

/// One unknown's concentration with the trace of every step. Fails for an
/// empty replicate list, a failed unit conversion or a non-finite trace number.
InterpolationResult interpolateUnknown(const InterpolationInputs& inputs);

/// What an analysis computes beyond the concentrations and the verdict.
struct QuantExtras {
    bool confidenceIntervals = true; ///< each unknown's 95 % interval and the precision profile
};

/// Analyses one plate under a configuration; fails with the sentence the
/// views show (too few levels, a fit or conversion failure, no reads).
QuantResult analyzeQuant(const Plate& plate, const QuantConfig& config);
/// The same with a choice of extras (the intervals can be left out, e.g. to time their share).
QuantResult analyzeQuant(const Plate& plate, const QuantConfig& config, const QuantExtras& extras);

/// An analysis outcome for the views: a result, or the message to show.
struct QuantOutcome {
    std::optional<QuantResult> result;
    std::string error; ///< empty when there is a result
};

/// analyzeQuant with its failure turned into the message to show ("Could not
/// analyse this plate." when the failure carries no sentence of its own).
QuantOutcome analyzeQuantOutcome(const Plate& plate, const QuantConfig& config);

} // namespace kestrine
