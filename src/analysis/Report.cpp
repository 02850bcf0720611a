#include "analysis/Report.h"

#include "analysis/PlateSignal.h"
#include "analysis/ExclusionText.h"
#include "analysis/NumberFormat.h"
#include "analysis/PrecisionProfile.h"
#include "analysis/Qpcr.h"
#include "analysis/ReportMethods.h"
#include "analysis/ResultCells.h"
#include "analysis/ResultText.h"
#include "fit/CalibrationModel.h"
#include "model/Version.h"
#include "plate/PlateFormat.h"
#include "util/NumberText.h"

#include <cctype>
#include <cmath>

namespace kestrine {

namespace {

std::string upper(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (const auto& part : parts) {
        out += (out.empty() ? "" : separator) + part;
    }
    return out;
}

std::string reportFinalCell(const UnknownSample& unknown, const std::string& displayUnit)
{
    // The page carries no extrapolation mark: the value stands plain.
    const auto& final = unknown.interp.finalConcentration;
    return final ? formatWithUnit(*final, displayUnit, concentrationFigures(unknown))
                 : finalCellText(unknown, displayUnit);
}

ReportTable verdictTable(const QcResult& qc)
{
    ReportTable table{
        {{"Check"}, {"Measured", ReportCellStyle::Number}, {"Threshold", ReportCellStyle::Muted}, {"Level"}}, {}};
    for (const auto& check : qc.checks) {
        table.rows.push_back({check.label, check.measured, check.threshold, upper(check.level)});
    }
    return table;
}

std::string numberOrDash(double value, int figures)
{
    return std::isfinite(value) ? formatSigFigs(value, figures) : "not determined";
}

/// The model's formula and what its parameters mean.
std::string modelConvention(const QuantResult& result)
{
    const ModelRegistryEntry* entry = findModel(result.modelId);
    std::string text = "Model: " + (entry ? entry->formula : result.modelId);
    text += "; y is the blank-corrected signal and x the concentration in " + result.assayUnit + ".";
    std::vector<std::string> values;
    for (std::size_t i = 0; i < result.fit.params.size() && i < result.fit.paramNames.size(); ++i) {
        std::string value = result.fit.paramNames[i] + " = " + numberOrDash(result.fit.params[i], 4);
        if (const std::optional<std::string> held = heldParameterText(result.fit, i)) {
            value += " " + *held;
        }
        values.push_back(std::move(value));
    }
    if (!values.empty()) {
        text += " Fitted: " + joined(values, ", ") + ".";
    }
    if (result.amplificationEfficiencyPercent) {
        // Of the Ct/Cq read's straight line in log quantity: E = 10^(−1/m) − 1.
        text += " " + amplificationEfficiencyLine(*result.amplificationEfficiencyPercent);
    }
    return text;
}

std::string directionConvention(const QuantResult& result)
{
    if (result.curve.size() < 2 || result.curve.front().y == result.curve.back().y) {
        return "Direction: the curve is flat over the calibrated range.";
    }
    const bool rising = result.curve.back().y > result.curve.front().y;
    return std::string("Direction: the signal ") + (rising ? "rises" : "falls")
           + " as the concentration increases over the calibrated range.";
}

std::string weightingConvention(const std::string& scheme)
{
    const std::string fitted = "Weighting: the fit minimises \u03A3 w\u00B7(y \u2212 f(x))\u00B2 over one point per "
                               "standard level (its mean blank-corrected signal), with ";
    if (const WeightingOption* option = findWeighting(scheme)) {
        return fitted + option->weights + ".";
    }
    return fitted + "the weighting \"" + scheme + "\".";
}

std::string replicateConvention(const QuantResult& result)
{
    std::string inverse;
    try {
        inverse = " (" + inverseFormula(result.modelId) + ")";
    } catch (const std::exception&) {
    }
    return "Replicates: the signals of a sample's wells are averaged, the blank mean is subtracted, and that one mean "
           "is inverted through the curve"
           + inverse + "; the concentration is then multiplied by the dilution factor.";
}

std::string rangeConvention(const QuantResult& result, const QuantConfig& config)
{
    const std::string range = numberOrDash(result.lloq, 3) + "\u2013" + numberOrDash(result.uloq, 3) + " "
                              + result.assayUnit;
    if (config.extrapolationAllowed) {
        return "Range: values outside the limits of quantification (" + range
               + ") are extrapolated from the curve and reported without a mark on this page.";
    }
    return "Range: values outside the limits of quantification (" + range
           + ") are not reported; they read \"< LLOQ\" or \"> ULOQ\".";
}

} // namespace

ReportTable reportStandardsTable(const Plate& plate, const QuantResult& result)
{
    const std::string& unit = result.assayUnit;
    ReportTable table{{{"Level"},
                       {"Concentration (" + unit + ")", ReportCellStyle::Number, true},
                       {"Wells", ReportCellStyle::Faint},
                       {"Mean signal", ReportCellStyle::Number, true},
                       {"%CV", ReportCellStyle::Number, true},
                       {"Back-calculated (" + unit + ")", ReportCellStyle::Number, true},
                       {"Recovery", ReportCellStyle::Number, true}},
                      {}};
    for (const auto& level : result.standards) {
        std::vector<std::string> labels;
        for (int well : level.wells) {
            labels.push_back(indexToLabel(well, plate.format));
        }
        const auto& recovery = level.recoveryPercent;
        table.rows.push_back({
            level.level,
            formatSigFigs(level.concentration, 3),
            joined(labels, ", "),
            formatSigFigs(level.meanSignal, 4),
            level.cvPercent ? formatPercent(*level.cvPercent) : "\u2014",
            recovery ? formatSigFigs(level.concentration * *recovery / 100, 3) : "\u2014",
            recovery ? formatPercent(*recovery) : "\u2014",
        });
    }
    return table;
}

std::string analysedReadText(const Plate& plate, const QuantConfig& config)
{
    const Read* analysed = primaryRead(plate, config);
    if (!analysed) {
        return "\u2014";
    }
    std::string text = analysed->label.empty() ? analysed->id : analysed->label;
    if (analysed->wavelengthNm) {
        const std::string nm = plainNumber(*analysed->wavelengthNm) + " nm";
        // A label that already is the wavelength is not said twice.
        if (text != nm && text != plainNumber(*analysed->wavelengthNm)) {
            text += ", " + nm;
        } else {
            text = nm;
        }
    }
    return text;
}

ReportTable reportResultsTable(const QuantResult& result)
{
    ReportTable table{{{"Sample"},
                       {"Wells", ReportCellStyle::Faint},
                       {"Mean", ReportCellStyle::Number, true},
                       {"%CV", ReportCellStyle::Number, true},
                       {"Dilution", ReportCellStyle::Number, true},
                       {"Final (" + result.displayUnit + ")", ReportCellStyle::Number, true},
                       {kIntervalColumnHeading, ReportCellStyle::Number, true}},
                      {}};
    for (const auto& unknown : result.unknowns) {
        const auto& stats = unknown.interp.replicateStats;
        table.rows.push_back({
            unknown.sampleId,
            joined(unknown.wellLabels, ", "),
            formatSigFigs(stats.mean, 4),
            stats.cv ? formatPercent(*stats.cv) : "\u2014",
            plainNumber(unknown.dilutionFactor),
            reportFinalCell(unknown, result.displayUnit),
            intervalCell(unknown),
        });
    }
    return table;
}

std::vector<std::string> exclusionLines(const Plate& plate, const QuantResult& result)
{
    std::size_t excluded = 0;
    for (const auto& [well, spec] : plate.layout.assignments) {
        excluded += spec.excluded ? 1 : 0;
    }
    std::size_t outsideAccuracy = 0;
    for (const auto& check : result.qc.checks) {
        if (check.id == "standard-accuracy") {
            outsideAccuracy = check.affected.size();
            break;
        }
    }
    std::vector<std::string> lines;
    if (excluded > 0) {
        lines.push_back(std::to_string(excluded) + " well(s) manually excluded from analysis.");
        for (const ReasonedExclusion& exclusion : reasonedExclusions(plate)) {
            lines.push_back(exclusionLine(exclusion));
        }
    }
    if (outsideAccuracy > 0) {
        lines.push_back(std::to_string(outsideAccuracy) + " standard well(s) fell outside the accuracy criterion.");
    }
    for (const FitDiagnosis& diagnosis : result.diagnoses) {
        lines.push_back(diagnosis.sentence);
    }
    return lines;
}

std::vector<std::string> conventionLines(const QuantResult& result, const QuantConfig& config)
{
    return {modelConvention(result), directionConvention(result), weightingConvention(result.fit.weightingScheme),
            replicateConvention(result), rangeConvention(result, config)};
}

ReportContent composeReport(const Workbook& workbook, const Plate& plate, const QuantConfig& config,
                            const QuantResult& result)
{
    ReportContent report;
    report.title = workbook.name;
    report.plateName = plate.name.empty() ? workbook.name : plate.name;
    report.header = {
        {"Assay: ", report.plateName},
        {"Read: ", analysedReadText(plate, config)},
        {"Date: ", workbook.updatedAt.substr(0, 10)},
        {"Source: ", plate.source.fileName},
        {"SHA-256: ", plate.source.sha256.substr(0, 12) + "\u2026", true},
        {"App: ", std::string("Kestrine v") + APP_VERSION},
        {"Engine: ", std::string("v") + ENGINE_VERSION},
    };
    report.verdictHeadline = result.qc.headline;
    report.verdictOverall = result.qc.overall;
    report.verdict = verdictTable(result.qc);
    report.results = reportResultsTable(result);
    report.standards = reportStandardsTable(plate, result);
    if (result.precisionProfile) {
        report.precisionProfile = std::string(kPrecisionProfileLabel) + ": "
                                  + profileRangeText(*result.precisionProfile, result.assayUnit);
    }
    if (result.instrumentAgreement) {
        report.instrumentAgreement = instrumentAgreementLine(*result.instrumentAgreement);
    }
    report.methods = methodsText(result, APP_VERSION, analysedWavelength(plate, config));
    report.conventions = conventionLines(result, config);
    report.exclusions = exclusionLines(plate, result);
    return report;
}

} // namespace kestrine
