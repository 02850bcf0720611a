/*
 * Writes the shared result texts: labels looked up by id, the final-concentration cell, the table
 * heading and the inversion formula with its numbers put in. The formula is built in two stages:
 * the constructor writes the fitted parameters into the text on either side of the signal, and
 * text() then sets one unknown's signal and value between and after them. The free function
 * inverseSubstitution keeps the last such pair for each thread, so it is rebuilt when the model id
 * or the parameters change. Ids without a registry entry pass through as they are.
 */
#include "analysis/ResultText.h"

#include "analysis/NumberFormat.h"
#include "fit/CalibrationModel.h"
#include "analysis/ResultCells.h"

#include <optional>

namespace kestrine {

namespace {

/// A parameter as it stands in a formula: 5 significant figures without
/// trailing zeros, negative ones in parentheses with a true minus sign, so
/// "y − (−0.000441)" reads as arithmetic.
std::string term(double value)
{
    constexpr int kParameterFigures = 5;
    std::string text = formatSigFigs(value, kParameterFigures);
    // Zeros are cut only behind a decimal point: "2.5000" becomes "2.5" and "3.0000" becomes "3",
    // while the zeros of "1500" carry its size and must stay.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text.front() == '-' ? "(\u2212" + text.substr(1) + ")" : text;
}

// The same sign treatment as term, for a signal that arrives already formatted, so its digits
// match the earlier trace steps.
std::string signalTerm(const std::string& text)
{
    return !text.empty() && text.front() == '-' ? "(\u2212" + text.substr(1) + ")" : text;
}

} // namespace

std::string weightingLabel(std::string_view schemeId)
{
    // Without an option the id itself is the label, copied because the view may not outlive the
    // caller's text.
    const WeightingOption* option = findWeighting(schemeId);
    return option ? option->shortLabel : std::string(schemeId);
}

std::string detectionLimitUnit(const DetectionLimits& limits, const std::string& assayUnit)
{
    return limits.source == "blanks" ? "(signal)" : assayUnit;
}

InverseSubstitution::InverseSubstitution(std::string_view modelId, const std::vector<double>& p)
{
    const std::string minus = " \u2212 ";
    // The size tests guard the p[...] reads: a known model with too few parameters falls through
    // to the last branch.
    if (modelId == "linear" && p.size() >= 2) {
        m_before = "x = (";
        m_after = minus + term(p[1]) + ") / " + term(p[0]);
    } else if (modelId == "quadratic" && p.size() >= 3) {
        // The quadratic stays an equation instead of a solved root. Its tail ends in ", x" so that
        // text() can add " = ": parameters 1, 2, 3 with signal 11 and value 2 give "x: 1·x² + 2·x
        // + (3 − 11) = 0, x = 2".
        m_before = "x: " + term(p[0]) + "\u00B7x\u00B2 + " + term(p[1]) + "\u00B7x + (" + term(p[2]) + minus;
        m_after = ") = 0, x";
    } else if (modelId == "logLinear" && p.size() >= 2) {
        // The log step; the power of ten is a step of its own.
        m_before = "log\u2081\u2080 x = (";
        m_after = minus + term(p[1]) + ") / " + term(p[0]);
    } else if (modelId == "fourPL" && p.size() >= 4) {
        // Parameters 2, 1, 50, 0 with signal 0.5 and value 150 read "x = 50 · ((2 − 0)/(0.5 − 0) −
        // 1)^(1/1) = 150".
        m_before = "x = " + term(p[2]) + " \u00B7 ((" + term(p[0]) + minus + term(p[3]) + ")/(";
        m_after = minus + term(p[3]) + ") \u2212 1)^(1/" + term(p[1]) + ")";
    } else if (modelId == "fivePL" && p.size() >= 5) {
        m_before = "x = " + term(p[2]) + " \u00B7 (((" + term(p[0]) + minus + term(p[3]) + ")/(";
        m_after = minus + term(p[3]) + "))^(1/" + term(p[4]) + ") \u2212 1)^(1/" + term(p[1]) + ")";
    } else {
        // No inverse to show: the text shrinks to "x = value" and the signal is left out.
        m_before = "x";
        m_withSignal = false;
    }
}

std::string InverseSubstitution::text(const std::string& signalText, const std::string& valueText) const
{
    std::string out;
    // The 8 spare bytes cover " = " (3) and a negative signal's parentheses and three-byte minus
    // sign (4 more).
    out.reserve(m_before.size() + m_after.size() + signalText.size() + valueText.size() + 8);
    out += m_before;
    if (m_withSignal) {
        out += signalTerm(signalText);
        out += m_after;
    }
    out += " = ";
    out += valueText;
    return out;
}

std::string inverseSubstitution(std::string_view modelId, const std::vector<double>& params,
                                const std::string& signalText, const std::string& valueText)
{
    // A plate's unknowns share one fit: its parameters are written once
    // (per thread), not once per unknown.
    struct Last {
        std::string modelId;
        std::vector<double> params;
        std::optional<InverseSubstitution> text;
    };
    thread_local Last last;
    // Exact comparison of id and parameters; one entry is kept, so calls that alternate between
    // two fits rebuild the text each time.
    if (!last.text || last.modelId != modelId || last.params != params) {
        last.modelId = std::string(modelId);
        last.params = params;
        last.text.emplace(modelId, params);
    }
    return last.text->text(signalText, valueText);
}

std::string modelDisplayName(const std::string& modelId)
{
    const ModelRegistryEntry* entry = findModel(modelId);
    return entry ? entry->label : modelId;
}

std::string finalCellText(const UnknownSample& unknown, const std::string& displayUnit)
{
    const auto& interp = unknown.interp;
    // The range flag decides the text only when there is no concentration; a value that is present
    // is printed whatever its flag.
    if (!interp.finalConcentration) {
        if (interp.rangeFlag == "aboveULOQ") return "> ULOQ";
        if (interp.rangeFlag == "belowLLOQ") return "< LLOQ";
        return "no fit";
    }
    return formatSigFigs(*interp.finalConcentration, concentrationFigures(unknown)) + " " + displayUnit
           + (interp.extrapolated ? " \u2020" : "");
}

std::string unknownsHeading(const QuantResult& result)
{
    return "Unknowns \u2014 " + modelDisplayName(result.modelId) + " fit, R\u00B2 "
           + formatFixed(result.confidence.rSquared, 4);
}

} // namespace kestrine
