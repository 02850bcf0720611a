#pragma once
// The Methods paragraph of the printed report, ready to paste into a paper,
// and the phrase tables it is written from.

#include "analysis/QuantResult.h"
#include "model/Workbook.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// "an" before a number whose decimal text begins with 8, 11 or 18 (an 8-point,
/// an 11-point, an 18-point series), otherwise "a".
std::string indefiniteArticle(long long number);

/// "linear", "quadratic", "four-parameter logistic", "five-parameter logistic",
/// "log-linear (linear in log₁₀ concentration)"; an unknown id is returned as it is.
std::string modelPhrase(std::string_view modelId);

/// How the fit was weighted, as the paragraph says it: "ordinary least squares",
/// "weighted least squares (weighting 1/y²)", …; "least squares" for any
/// scheme it does not know.
std::string weightingPhrase(std::string_view weightingScheme);

/// The wavelength of the read the analysis used: the configured primary read,
/// or the plate's first read when none is configured or the id names no read.
/// None when that read has no wavelength or the plate has no reads.
std::optional<double> analysedWavelength(const Plate& plate, const QuantConfig& config);

/// What the paragraph says beyond the result, read off the plate: the
/// analysed read's wavelength, the reference read subtracted from it and the
/// wells left out.
struct MethodsPlate {
    std::optional<double> wavelengthNm;
    /// "570 nm", or its label when it has no wavelength or the analysed
    /// read's; empty for none.
    std::string referenceRead;
    std::vector<std::string> excludedWells; ///< "D1 (outlier)", "B5 (no reason recorded)", in well order
    /// The configured molecular weight, named when the display unit and the
    /// standards' differ between mass and molar.
    std::optional<double> molecularWeightGPerMol;
};

/// The plate's part of the paragraph under the configuration the result was
/// computed with.
MethodsPlate methodsPlate(const Plate& plate, const QuantConfig& config);

/// One sentence per standard level the weighting left out of the fit:
/// "STD6 (0.00 µg/mL) was left out of the fit: its 1/x weight is not finite."
std::vector<std::string> weightExclusionSentences(const QuantResult& result);

/// The Methods paragraph: its sentences, each present only when it applies,
/// joined with single spaces.
std::string methodsText(const QuantResult& result, std::string_view appVersion,
                        std::optional<double> wavelengthNm = std::nullopt);
/// The same with the plate's part: a reference read and excluded wells each
/// add a sentence after the signal's. Besides the sentences of the result
/// alone, a parameter held on a bound follows the fit's sentence, and a
/// conversion to the display unit and extrapolated samples the
/// interpolation's.
std::string methodsText(const QuantResult& result, std::string_view appVersion, const MethodsPlate& plate);

} // namespace kestrine
