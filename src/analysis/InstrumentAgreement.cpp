/*
 * Sets this analysis's concentrations beside the instrument's own values for the same wells and
 * turns the result into text and JSON. instrumentAgreement does the work: it pairs the two numbers
 * per unknown, takes the median and the worst difference, then asks whether rounding in the export
 * could account for the worst one. That last step needs the decimals found by writtenDecimals and
 * the local steepness from curveSlope. The remaining functions format a finished
 * InstrumentAgreement and compute nothing new. No state is kept between calls.
 */
#include "analysis/InstrumentAgreement.h"

#include "analysis/NumberFormat.h"
#include "analysis/PlateSignal.h"
#include "analysis/Qpcr.h"
#include "analysis/QuantResult.h"
#include "fit/CalibrationModel.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

namespace {

// Takes a fraction, not a percentage: 0.0153 gives "1.53%" and 0.25 gives "25.0%", one decimal
// being enough from 10 % up.
std::string percentText(double fraction)
{
    return formatPercent(100.0 * fraction, 100.0 * fraction < 10 ? 2 : 1);
}

// A well with no assignment in the layout counts as not excluded.
bool isExcluded(const Plate& plate, int well)
{
    auto it = plate.layout.assignments.find(well);
    return it != plate.layout.assignments.end() && it->second.excluded;
}

// d signal / d concentration of the fitted curve at x, or 0 where it cannot be taken.
double curveSlope(const QuantResult& result, double x)
{
    const ModelRegistryEntry* entry = findModel(result.modelId);
    if (entry == nullptr || result.fit.params.empty()) {
        return 0;
    }
    // The step scales with x so that the difference stays above the doubles' error, and its floor
    // keeps it from being zero at x = 0. At x = 50 the step is 0.005 and the curve is read at
    // 49.995 and 50.005. When x is not above the step, the lower point is x itself and the slope
    // is one-sided, which is why the divisor is hi - lo and not 2h.
    const double h = std::max(std::abs(x) * 1e-4, 1e-9);
    const double lo = x > h ? x - h : x; // models of log x are not taken below 0
    const double hi = x + h;
    const double slope = (entry->model->fn(hi, result.fit.params) - entry->model->fn(lo, result.fit.params))
                         / (hi - lo);
    return std::isfinite(slope) ? slope : 0;
}

} // namespace

// Multiplies each value by ten until it is whole, and keeps the largest count. 0.125 goes through
// 1.25 and 12.5 to 125, so it needs 3. Missing and non-finite values are passed over, and a list
// with no usable value gives 0.
int writtenDecimals(const std::vector<std::optional<double>>& values)
{
    int most = 0;
    for (const auto& v : values) {
        if (!v || !std::isfinite(*v)) {
            continue;
        }
        int d = 0;
        double scale = 1;
        while (d < 9) {
            const double scaled = *v * scale;
            // A written decimal is seldom exact in binary: 0.29 × 100 comes out just under 29. The
            // tolerance lets it count as whole, so the answer is 2 and not more.
            if (std::abs(scaled - std::round(scaled)) <= 1e-7 * std::max(1.0, std::abs(scaled))) {
                break;
            }
            ++d;
            scale *= 10;
        }
        most = std::max(most, d);
    }
    return most;
}

std::optional<InstrumentAgreement> instrumentAgreement(const Plate& plate, const QuantConfig& config,
                                                       const QuantResult& result)
{
    if (!plate.instrumentResults) {
        return std::nullopt;
    }
    const InstrumentResults& theirs = *plate.instrumentResults;
    InstrumentAgreement out;
    out.label = theirs.label;
    // A curve in log concentration reads a sample's mean signal as the mean
    // of its wells' logarithms: the instrument's well values are averaged the
    // same way, geometrically, so that only the curves are compared.
    const bool geometric = result.modelId == kLogLinearModelId;
    std::vector<double> inWell; // the instrument's well mean of each sample compared
    for (const UnknownSample& unknown : result.unknowns) {
        if (!unknown.interp.interpolatedAssayUnit || !std::isfinite(*unknown.interp.interpolatedAssayUnit)) {
            continue;
        }
        double sum = 0;
        double logSum = 0;
        bool positive = true;
        int n = 0;
        for (int well : unknown.wells) {
            // The index is checked before the lookup, then wells without an instrument value and
            // wells excluded in the layout are left out of the mean.
            if (well >= 0 && static_cast<size_t>(well) < theirs.values.size()
                && theirs.values[static_cast<size_t>(well)] && !isExcluded(plate, well)) {
                const double value = *theirs.values[static_cast<size_t>(well)];
                sum += value;
                // Once one well is zero or negative, positive stays false for the sample. The sum
                // of logarithms is then incomplete, but it is read only while positive is true.
                positive = positive && value > 0;
                logSum += positive ? std::log(value) : 0;
                ++n;
            }
        }
        // A zero sum would give a zero mean, and the relative difference divides by it.
        if (n == 0 || sum == 0) {
            continue;
        }
        // Wells of 2 and 8 average to 4 geometrically and to 5 arithmetically. A sample with a
        // well at or below zero has no geometric mean and takes the arithmetic one.
        const double mean = geometric && positive ? std::exp(logSum / n) : sum / n;
        SampleAgreement sample;
        sample.sampleId = unknown.sampleId;
        sample.concentration = *unknown.interp.interpolatedAssayUnit * unknown.dilutionFactor;
        sample.instrumentConcentration = mean * unknown.dilutionFactor;
        sample.relativeDifference = std::abs(sample.concentration - sample.instrumentConcentration)
                                    / std::abs(sample.instrumentConcentration);
        // Catches what the zero test above does not, such as a dilution factor of 0, which makes
        // the ratio 0/0.
        if (!std::isfinite(sample.relativeDifference)) {
            continue;
        }
        // Both lists grow together, after the last skip, so that inWell[i] belongs to samples[i];
        // the worst index is used on both.
        out.samples.push_back(std::move(sample));
        inWell.push_back(mean);
    }
    if (out.samples.empty()) {
        return std::nullopt;
    }
    std::vector<double> differences;
    size_t worst = 0;
    for (size_t i = 0; i < out.samples.size(); ++i) {
        differences.push_back(out.samples[i].relativeDifference);
        // The strict comparison keeps the first sample in the list when several tie for the worst.
        if (out.samples[i].relativeDifference > out.samples[worst].relativeDifference) {
            worst = i;
        }
    }
    // Only this copy is sorted: the samples keep their order and the worst index stays valid.
    // Sorted differences 0.001, 0.002, 0.004 and 0.010 have the median 0.003.
    std::sort(differences.begin(), differences.end());
    const size_t n = differences.size();
    out.medianRelativeDifference = n % 2 == 1 ? differences[n / 2] : (differences[n / 2 - 1] + differences[n / 2]) / 2;
    out.worstRelativeDifference = out.samples[worst].relativeDifference;
    out.worstSample = out.samples[worst].sampleId;

    // What rounding could do at the worst sample: half a unit of the last
    // decimal on its readings and on the blank's, through the curve's slope,
    // and half a unit on the instrument's own value.
    const double c = std::abs(inWell[worst]);
    double bound = 0;
    if (const Read* read = primaryRead(plate, config)) {
        const double halfUnit = 0.5 * std::pow(10.0, -writtenDecimals(read->values));
        const double slope = std::abs(curveSlope(result, inWell[worst]));
        if (slope > 0) {
            // Dividing by the slope turns a signal error into a concentration error, and dividing
            // by c makes it relative. With readings of 3 decimals, a slope of 0.02 and c = 5, this
            // is 2 × 0.0005 / 0.02 / 5 = 0.01. A flat or unknown slope adds nothing here.
            bound += 2 * halfUnit / slope / c;
        }
    }
    const int theirDecimals = theirs.decimals.value_or(writtenDecimals(theirs.values));
    bound += 0.5 * std::pow(10.0, -theirDecimals) / c;
    out.roundingBound = std::isfinite(bound) ? bound : 0;
    out.roundingExplains = out.worstRelativeDifference <= out.roundingBound;

    if (out.worstRelativeDifference > instrumentAgreementTolerance) {
        std::string sentence = "The instrument's own concentrations differ from these by up to "
                               + percentText(out.worstRelativeDifference) + " (" + out.worstSample + ")";
        if (out.roundingExplains) {
            const Read* read = primaryRead(plate, config);
            const int decimals = read ? writtenDecimals(read->values) : theirDecimals;
            sentence += "; the export writes its values with " + std::to_string(decimals) + " decimal"
                        + (decimals == 1 ? "" : "s") + ", and that rounding is the likely cause.";
        } else {
            sentence += ": compare the layout, the blanks and the model with the instrument's.";
        }
        out.warning = sentence;
    }
    return out;
}

std::string instrumentAgreementValue(const InstrumentAgreement& agreement)
{
    const size_t n = agreement.samples.size();
    return "median " + percentText(agreement.medianRelativeDifference) + ", worst "
           + percentText(agreement.worstRelativeDifference) + " (" + agreement.worstSample + "), " + std::to_string(n)
           + (n == 1 ? " sample" : " samples");
}

std::string instrumentAgreementLine(const InstrumentAgreement& agreement)
{
    return std::string(kInstrumentAgreementLabel) + ": " + instrumentAgreementValue(agreement) + ".";
}

Json toJson(const InstrumentAgreement& agreement)
{
    Json out = Json::object();
    out["label"] = agreement.label;
    out["medianRelativeDifference"] = agreement.medianRelativeDifference;
    out["worstRelativeDifference"] = agreement.worstRelativeDifference;
    out["worstSample"] = agreement.worstSample;
    out["roundingBound"] = agreement.roundingBound;
    out["roundingExplains"] = agreement.roundingExplains;
    // The key is written even without a warning, with an empty Json value.
    out["warning"] = agreement.warning ? Json(*agreement.warning) : Json();
    out["samples"] = Json::array();
    for (const SampleAgreement& sample : agreement.samples) {
        out["samples"].push_back(Json{{"sampleId", sample.sampleId},
                                      {"concentration", sample.concentration},
                                      {"instrumentConcentration", sample.instrumentConcentration},
                                      {"relativeDifference", sample.relativeDifference}});
    }
    return out;
}

} // namespace kestrine
