/*
 * Builds the Methods paragraph from a finished result by running one small sentence builder per
 * topic and joining what they return. A builder whose topic does not apply hands back an empty
 * string, which methodsText drops, so the choice of what to say stays inside the builders. Facts
 * that come from the plate or the configuration rather than the result are gathered first by
 * methodsPlate and passed in as a MethodsPlate. Nothing is shared between calls; the builders read
 * the result and leave it unchanged.
 */
#include "analysis/ReportMethods.h"

#include "analysis/NumberFormat.h"
#include "analysis/PlateSignal.h"
#include "fit/BoundedRefinement.h"
#include "fit/CalibrationModel.h"
#include "fit/Weighting.h"
#include "model/Units.h"
#include "plate/PlateFormat.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace kestrine {

namespace {

// Levels at zero concentration count towards the number of points but not towards the printed
// range. Levels of 0, 10 and 1000 therefore give "a 3-point calibration series" whose range starts
// at 10, not at 0.
std::string calibrationSentence(const QuantResult& result)
{
    std::vector<double> positive;
    for (const auto& level : result.standards) {
        if (level.concentration > 0) {
            positive.push_back(level.concentration);
        }
    }
    // One level is no series, and without a positive level there is no range to print. The second
    // test also protects the dereference of the minimum and maximum below, which would be invalid
    // on an empty vector.
    if (result.standards.size() < 2 || positive.empty()) {
        return {};
    }
    const auto [low, high] = std::minmax_element(positive.begin(), positive.end());
    const auto count = static_cast<long long>(result.standards.size());
    return "Analyte concentrations were determined against " + indefiniteArticle(count) + " " + std::to_string(count)
           + "-point calibration series (" + formatSigFigs(*low, 3) + "\u2013" + formatSigFigs(*high, 3) + " "
           + result.assayUnit + ").";
}

// A wavelength and blanks are independent, which gives four outcomes: both in one sentence, either
// one alone, or an empty string when there is neither.
std::string signalSentence(const QuantResult& result, std::optional<double> wavelengthNm)
{
    const std::string blanks = "reagent blanks (n = " + std::to_string(result.blankN) + ")";
    if (wavelengthNm) {
        return "Signal was read at " + plainNumber(*wavelengthNm) + " nm"
               + (result.blankN > 0 ? " and corrected against " + blanks : std::string()) + ".";
    }
    return result.blankN > 0 ? "Signal was corrected against " + blanks + "." : std::string();
}

// Unlike most of its neighbours this builder never returns an empty string, so the paragraph names
// the model, the weighting and R² even for a fit that did not converge; convergenceSentence then
// follows with the warning.
std::string fitSentence(const QuantResult& result)
{
    std::string statistics = "R\u00B2 = " + formatRSquared(result.confidence.rSquared);
    std::optional<double> lowest;
    std::optional<double> highest;
    for (const auto& level : result.standards) {
        if (level.recoveryPercent) {
            // value_or seeds both extremes with the first recovery found. Recoveries of 98, 104
            // and 91 end as 91 and 104, printed as "91–104% of nominal". Levels without a recovery
            // are passed over.
            lowest = std::min(lowest.value_or(*level.recoveryPercent), *level.recoveryPercent);
            highest = std::max(highest.value_or(*level.recoveryPercent), *level.recoveryPercent);
        }
    }
    // The two extremes are set together, so testing one is enough before dereferencing both.
    if (lowest) {
        statistics += "; back-calculated recovery " + formatFixed(*lowest, 0) + "\u2013" + formatFixed(*highest, 0)
                      + "% of nominal";
    }
    return "A " + modelPhrase(result.modelId) + " calibration model was fitted by "
           + weightingPhrase(result.fit.weightingScheme) + " (" + statistics + ").";
}

/// The scheme as the sentence names its weights: "1/x²", "replicate-variance".
std::string weightName(const std::string& scheme)
{
    // Only schemes whose printed name differs from their id are listed. Any other, such as "1/x",
    // falls through the loop and is returned as it is.
    static const std::pair<const char*, const char*> names[] = {{"1/y2", "1/y\u00B2"},
                                                                {"1/x2", "1/x\u00B2"},
                                                                {"1/yhat2", "1/\u0177\u00B2"},
                                                                {"replicateVariance", "replicate-variance"}};
    for (const auto& [id, name] : names) {
        if (scheme == id) {
            return name;
        }
    }
    return scheme;
}

/// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items)
{
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes before each item: nothing before the first, " and " before the last,
        // a comma otherwise. With two items the second is also the last, so no comma appears.
        list += (i == 0 ? "" : (i + 1 == items.size() ? " and " : ", ")) + items[i];
    }
    return list;
}

/// "The 570 nm read was subtracted well by well before blank correction."
std::string referenceSentence(const QuantResult& result, const std::string& reference)
{
    if (reference.empty()) {
        return {};
    }
    // The order relative to blank correction is mentioned only when there were blanks to correct
    // with.
    return "The " + reference + " read was subtracted well by well"
           + (result.blankN > 0 ? " before blank correction." : std::string("."));
}

/// "Well D1 (outlier) was excluded …", "Wells A5 (bubble) and D1 (outlier) were excluded …".
std::string exclusionSentence(const std::vector<std::string>& wells)
{
    // The early return is needed because the singular form below calls front(), which requires at
    // least one well.
    if (wells.empty()) {
        return {};
    }
    return wells.size() == 1 ? "Well " + wells.front() + " was excluded from the analysis."
                             : "Wells " + listed(wells) + " were excluded from the analysis.";
}

/// A fit that did not converge is not passed off as one that did.
std::string convergenceSentence(const QuantResult& result)
{
    if (result.fit.converged) {
        return {};
    }
    // The number of starts is worth naming only above one; for zero or one the shorter wording is
    // used.
    const int starts = result.fit.startsTried;
    return (starts > 1 ? "The fit did not converge from any of the " + std::to_string(starts) + " starts tried"
                       : std::string("The fit did not converge"))
           + "; the curve and every concentration read from it are unreliable.";
}

/// The parameters the fit left on a bound of its model: "g at its upper bound 10".
std::vector<std::string> boundsHeld(const QuantResult& result)
{
    // Compares the fitted parameters with the bounds registered for the model, so an unknown model
    // id or a model without bounds yields an empty list.
    const ModelRegistryEntry* entry = findModel(result.modelId);
    if (!entry || !entry->model->bounds) {
        return {};
    }
    const ParamBounds& bounds = *entry->model->bounds;
    const Vector& p = result.fit.params;
    std::vector<std::string> held;
    for (std::size_t i = 0; i < p.size(); ++i) {
        constexpr double kNone = std::numeric_limits<double>::infinity();
        // A bound that is unset, or a bound list shorter than the parameters, becomes an infinity.
        // No finite parameter can reach it, so an open side never counts as held.
        const double low = i < bounds.lower.size() ? bounds.lower[i].value_or(-kNone) : -kNone;
        const double high = i < bounds.upper.size() ? bounds.upper[i].value_or(kNone) : kNone;
        // The comparison is inclusive, so a parameter exactly on its limit counts. The upper bound
        // is tested first and the branches exclude each other, so each parameter is listed at most
        // once.
        if (p[i] >= high) {
            held.push_back(boundHitText({i, true, high}, result.fit.paramNames));
        } else if (p[i] <= low) {
            held.push_back(boundHitText({i, false, low}, result.fit.paramNames));
        }
    }
    return held;
}

/// "The fit was constrained with g at its upper bound 10."
std::string boundSentence(const QuantResult& result)
{
    const std::vector<std::string> held = boundsHeld(result);
    if (held.empty()) {
        return {};
    }
    return "The fit was constrained with " + listed(held) + ".";
}

// Lets a builder that returns several sentences fill a single place in the paragraph; no sentences
// give an empty string, which is then skipped like the others.
std::string joinedSentences(const std::vector<std::string>& sentences)
{
    std::string out;
    for (const std::string& sentence : sentences) {
        out += (out.empty() ? "" : " ") + sentence;
    }
    return out;
}

// Whole factors below 1e15 are printed in full, so 1250 keeps all its digits instead of being
// rounded to three figures. Fractional, very large and infinite factors take the rounded form.
std::string dilutionText(double factor)
{
    return std::floor(factor) == factor && std::abs(factor) < 1e15 ? plainNumber(factor) : formatSigFigs(factor, 3);
}

std::string interpolationSentence(const QuantResult& result)
{
    if (result.unknowns.empty()) {
        return {};
    }
    // The set keeps each distinct factor once, and a factor of 1 is left out as no dilution.
    // Factors of 10 and 10 leave one entry and give "a 10-fold dilution"; 10 and 20 leave two and
    // give the sample-specific wording.
    std::set<double> factors;
    for (const auto& unknown : result.unknowns) {
        if (unknown.dilutionFactor != 1) {
            factors.insert(unknown.dilutionFactor);
        }
    }
    std::string dilution;
    if (factors.size() == 1) {
        dilution = " and corrected for a " + dilutionText(*factors.begin()) + "-fold dilution";
    } else if (factors.size() > 1) {
        dilution = " and corrected for sample-specific dilutions";
    }
    return "Sample concentrations were interpolated from the calibration model" + dilution + ".";
}

/// "Concentrations were converted from µg/mL to nM (molecular weight 66430 g/mol)."
std::string conversionSentence(const QuantResult& result, const MethodsPlate& plate)
{
    // No sentence without samples, without a display unit, or when the display unit is already the
    // one the standards use.
    if (result.unknowns.empty() || result.displayUnit.empty() || result.displayUnit == result.assayUnit) {
        return {};
    }
    // The molecular weight matters only when one unit is molar and the other is not. A change such
    // as ng/mL to µg/mL is a plain rescaling and leaves it out even if it is configured.
    const bool acrossKinds = isMolarUnit(result.displayUnit) != isMolarUnit(result.assayUnit);
    const std::string weight = plate.molecularWeightGPerMol && acrossKinds
                                   ? " (molecular weight " + plainNumber(*plate.molecularWeightGPerMol) + " g/mol)"
                                   : std::string();
    return "Concentrations were converted from " + result.assayUnit + " to " + result.displayUnit + weight + ".";
}

/// "The concentrations of 2 samples, outside the limits of quantification
/// (7.81–1000 ng/mL), were extrapolated from the calibration model."
std::string extrapolationSentence(const QuantResult& result)
{
    // Both conditions are needed: a sample marked as extrapolated but without a final
    // concentration has no number on the page to qualify.
    const auto count = std::count_if(result.unknowns.begin(), result.unknowns.end(), [](const UnknownSample& u) {
        return u.interp.extrapolated && u.interp.finalConcentration;
    });
    if (count == 0) {
        return {};
    }
    // The range is added only when both limits are finite; otherwise the sentence stands without
    // the parentheses.
    const std::string limits = std::isfinite(result.lloq) && std::isfinite(result.uloq)
                                   ? " (" + formatSigFigs(result.lloq, 3) + "\u2013" + formatSigFigs(result.uloq, 3)
                                         + " " + result.assayUnit + ")"
                                   : std::string();
    return (count == 1
                ? std::string("The concentration of one sample, outside the limits of quantification")
                : "The concentrations of " + std::to_string(count) + " samples, outside the limits of quantification")
           + limits + (count == 1 ? ", was" : ", were") + " extrapolated from the calibration model.";
}

std::string precisionSentence(const QuantResult& result)
{
    // Stays empty until a sample with a CV turns up, so the sentence disappears when no sample has
    // one. CVs of 2.1 and 6.4 print as "≤ 6.4%".
    std::optional<double> largest;
    for (const auto& unknown : result.unknowns) {
        if (const auto& cv = unknown.interp.replicateStats.cv) {
            largest = std::max(largest.value_or(*cv), *cv);
        }
    }
    return largest ? "Replicate coefficients of variation were \u2264 " + formatFixed(*largest, 1) + "%."
                   : std::string();
}

} // namespace

std::string indefiniteArticle(long long number)
{
    const std::string digits = std::to_string(number);
    const bool vowel = digits.starts_with("8") || digits.starts_with("11") || digits.starts_with("18");
    return vowel ? "an" : "a";
}

std::string modelPhrase(std::string_view modelId)
{
    const ModelRegistryEntry* entry = findModel(modelId);
    return entry ? entry->prose : std::string(modelId);
}

std::string weightingPhrase(std::string_view scheme)
{
    const WeightingOption* option = findWeighting(scheme);
    return option ? option->prose : "least squares";
}

std::optional<double> analysedWavelength(const Plate& plate, const QuantConfig& config)
{
    const Read* analysed = primaryRead(plate, config);
    return analysed ? analysed->wavelengthNm : std::nullopt;
}

std::vector<std::string> weightExclusionSentences(const QuantResult& result)
{
    std::vector<std::string> out;
    for (const ExcludedPoint& point : result.fit.excludedPoints) {
        // The index refers to the result's standards, so a point beyond them has no level to name
        // and is skipped.
        if (point.index >= result.standards.size()) {
            continue;
        }
        const StandardLevelResult& level = result.standards[point.index];
        // The kind of weight is recognised by the words "not finite" in the recorded reason.
        // Changing that wording where the reason is written changes this sentence too, since every
        // other reason reads as zero or negative.
        const bool infinite = point.reason.find("not finite") != std::string::npos;
        out.push_back(level.level + " (" + formatSigFigs(level.concentration, 3) + " " + result.assayUnit
                      + ") was left out of the fit: its " + weightName(result.fit.weightingScheme) + " weight is "
                      + (infinite ? "not finite." : "zero or negative."));
    }
    return out;
}

MethodsPlate methodsPlate(const Plate& plate, const QuantConfig& config)
{
    MethodsPlate out;
    // Must be set before the reference read is named, because the test below compares the two
    // wavelengths.
    out.wavelengthNm = analysedWavelength(plate, config);
    if (const Read* reference = findRead(plate, config.referenceReadId)) {
        // Named by its wavelength where that tells it from the analysed read.
        const bool byWavelength = reference->wavelengthNm && reference->wavelengthNm != out.wavelengthNm;
        // With an analysed read at 450 nm, a reference at 570 nm becomes "570 nm". One also at 450
        // nm, or without a wavelength, is named by its label, or by its id when the label is
        // empty.
        out.referenceRead = byWavelength ? plainNumber(*reference->wavelengthNm) + " nm"
                                         : (reference->label.empty() ? reference->id : reference->label);
    }
    out.molecularWeightGPerMol = config.molecularWeightGPerMol;
    for (const auto& [well, spec] : plate.layout.assignments) {
        if (spec.excluded) {
            // A missing exclusion record and a record with an empty reason are treated alike.
            const bool reason = spec.exclusion && !spec.exclusion->reason.empty();
            out.excludedWells.push_back(indexToLabel(well, plate.format) + " ("
                                        + (reason ? spec.exclusion->reason : std::string("no reason recorded")) + ")");
        }
    }
    return out;
}

std::string methodsText(const QuantResult& result, std::string_view appVersion, std::optional<double> wavelengthNm)
{
    // The other plate fields keep their defaults, so this form mentions no reference read,
    // excluded wells or molecular weight.
    return methodsText(result, appVersion, MethodsPlate{.wavelengthNm = wavelengthNm});
}

std::string methodsText(const QuantResult& result, std::string_view appVersion, const MethodsPlate& plate)
{
    // The order of this array is the order of the printed sentences. The warnings about
    // convergence, omitted levels and held parameters follow the fit's sentence directly, before
    // any sample concentration is mentioned.
    const std::string sentences[] = {
        calibrationSentence(result),
        signalSentence(result, plate.wavelengthNm),
        referenceSentence(result, plate.referenceRead),
        exclusionSentence(plate.excludedWells),
        fitSentence(result),
        convergenceSentence(result),
        joinedSentences(weightExclusionSentences(result)),
        boundSentence(result),
        interpolationSentence(result),
        conversionSentence(result, plate),
        extrapolationSentence(result),
        precisionSentence(result),
        "Analysis was performed in Kestrine v" + std::string(appVersion) + ".",
    };
    std::string paragraph;
    for (const auto& sentence : sentences) {
        // Skipping empty entries before adding the separator keeps double or leading spaces out of
        // the paragraph.
        if (!sentence.empty()) {
            paragraph += (paragraph.empty() ? "" : " ") + sentence;
        }
    }
    return paragraph;
}

} // namespace kestrine
