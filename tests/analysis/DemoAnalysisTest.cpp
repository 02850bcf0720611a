/*
 * Pins the whole quantitation result of the two demo workbooks as plain text. A demo's first plate
 * and first analysis config go through analyzeQuant, summary turns the returned QuantResult into
 * lines in a fixed order, and expectSummary compares them by position with a literal list. sig6
 * and wells fix how numbers and well lists are spelled, so a change in either shows up in both
 * tests. The curve and the confidence band are checked on the result itself, because their points
 * are not printed.
 */
#include "analysis/NumberFormat.h"
#include "analysis/Quantitation.h"
#include "model/DemoWorkbooks.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// Trailing zeros are kept to fill six significant digits, so 2000 prints as 2000.00 and zero as
// 0.00000. A plain double matches this overload exactly and does not go through the optional one.
std::string sig6(double value)
{
    return formatSigFigs(value, 6);
}

// An empty value prints as "-", which keeps it apart from a real zero (0.00000). The
// zero-concentration standard, for example, has no recovery and its line ends in "rec -".
std::string sig6(const std::optional<double>& value)
{
    return value ? formatSigFigs(*value, 6) : "-";
}

// The numbers are zero-based well indices counted along the rows of a 96-well plate: G1, G2 and G3
// are 6 * 12 + 0 to 2 and print as [72,73,74]. An empty list gives [].
std::string wells(const std::vector<int>& list)
{
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The comma goes before each item but the first, so none trails. The conditional yields a
        // const char*; the std::string from to_string is what makes this + a concatenation.
        out += (i ? "," : "") + std::to_string(list[i]);
    }
    return out + "]";
}

/// Every number, check, warning and trace text of an analysis, one line each,
/// numbers to six significant figures.
std::vector<std::string> summary(const QuantResult& r)
{
    // The order of the blocks below is part of the expected text, because the lines are compared
    // by position. Moving a block means moving its lines in both expected lists.
    std::vector<std::string> lines;
    lines.push_back("units " + r.assayUnit + " " + r.displayUnit + " blank " + sig6(r.blankMean) + " n "
                    + std::to_string(r.blankN));
    // The reason is the fit's own sentence, such as the closed-form note of the linear model. It
    // shares a line with the parameters, so a change of wording fails here just as a change of
    // number does.
    std::string params = "fit " + r.fit.modelId + " " + r.fit.reason;
    // Parameters keep the order in which the fit stores them. The inversion steps show which is
    // which: slope then intercept for linear (0.000845248, 0.00795267), and a, b, c, d for fourPL
    // (-0.0555308, 1.05637, 201.210, 3.42765).
    for (double p : r.fit.params) {
        params += " " + sig6(p);
    }
    lines.push_back(params);
    lines.push_back("R2 " + formatRSquared(r.confidence.rSquared) + " rse " + sig6(r.confidence.residualStandardError)
                    + " aicc " + sig6(r.confidence.aicc) + " runs " + std::to_string(r.confidence.runsTest.numRuns)
                    + " p " + sig6(r.confidence.runsTest.pValue));
    // The range and the quantitation limits are printed apart because they can differ: the BCA
    // range starts at the zero standard, while its lloq is 125, the lowest level above zero.
    lines.push_back("range " + sig6(r.calibratedRange.low) + " " + sig6(r.calibratedRange.high) + " lloq "
                    + sig6(r.lloq) + " uloq " + sig6(r.uloq));
    for (const StandardLevelResult& s : r.standards) {
        // The corrected signal is the mean less the blank: for STD6, 0.0499549 - 0.0411676 =
        // 0.0087873. Recovery compares the concentration read back from the curve with the nominal
        // one: STD5 gives (0.112492 - 0.00795267) / 0.000845248 = 123.68, which is 98.94 % of 125.
        lines.push_back("std " + s.level + " " + sig6(s.concentration) + " " + wells(s.wells) + " mean "
                        + sig6(s.meanSignal) + " corr " + sig6(s.blankCorrectedSignal) + " cv " + sig6(s.cvPercent)
                        + " rec " + sig6(s.recoveryPercent) + (s.isLimitLevel ? " limit" : ""));
    }
    for (const UnknownSample& u : r.unknowns) {
        std::string labels;
        for (const std::string& l : u.wellLabels) {
            labels += " " + l;
        }
        lines.push_back("unknown " + u.sampleId + labels + " dil " + sig6(u.dilutionFactor) + " cv "
                        + sig6(u.interp.replicateStats.cv) + " final " + sig6(u.interp.finalConcentration) + " "
                        + u.interp.displayUnit + " " + u.interp.rangeFlag);
        // Steps come in calculation order: mean, blank, inversion, dilution, interval. The value
        // is printed here with six digits, while the substituted text carries its own rounding, as
        // in 4260 beside 4263.29.
        for (const TraceStep& step : u.interp.trace) {
            std::string inputs;
            for (const TraceInput& in : step.inputs) {
                // The source is optional. A replicate names its well as the label and again as the
                // source, giving [B5 0.408587 B5]; an input without a source, such as y, ends
                // after its value.
                inputs += " [" + in.label + " " + sig6(in.value) + (in.source ? " " + *in.source : "") + "]";
            }
            // A step without a unit still leaves the space after its value, and each input brings
            // a leading space of its own. That is why the mean step reads "0.409474  [B5" with two
            // spaces, and the expected strings depend on it.
            lines.push_back("  " + step.label + " | " + step.formula + " | " + step.substituted + " | "
                            + sig6(step.value) + " " + step.unit.value_or("") + inputs);
        }
        // An open side prints as "-" and the note tells why. Without a note the line still ends in
        // a space, as in "interval 4228.02 4298.53 ".
        if (const auto& ci = u.interp.interval95) {
            lines.push_back("  interval " + sig6(ci->lower) + " " + sig6(ci->upper) + " " + ci->note.value_or(""));
        }
    }
    // The BCA run derives its limits from the blanks. The ELISA run has no blank wells and its
    // summary has no such line.
    if (r.limits) {
        lines.push_back("limits " + r.limits->source + " " + sig6(r.limits->lod) + " " + sig6(r.limits->loq));
    }
    // Measured and threshold are ready-made texts, so their wording and rounding are pinned too.
    // The affected wells are indices, and [] means the check points at no well.
    for (const QcCheck& c : r.qc.checks) {
        lines.push_back("qc " + c.id + " " + c.level + " " + c.measured + " | " + c.threshold + " "
                        + wells(c.affected));
    }
    lines.push_back("verdict " + r.qc.overall + " " + r.qc.headline);
    for (const std::string& w : r.warnings) {
        lines.push_back("warning " + w);
    }
    // The reference binds to the member of r, not to a temporary, so it stays valid in the block.
    // The points themselves are left out; their count and the concentration span within 20% stand
    // for them.
    if (const auto& profile = r.precisionProfile) {
        lines.push_back("profile n " + std::to_string(profile->replicates) + " points "
                        + std::to_string(profile->points.size()) + " within 20% " + sig6(profile->low) + " "
                        + sig6(profile->high));
    }
    return lines;
}

// Runs the first analysis of a demo on its first plate. It returns void because the ASSERT macros
// need that, and a failed ASSERT leaves this function but not the test that called it. With no
// plate or no analysis, at(0) throws and the test fails.
void expectSummary(const Workbook& demo, const std::vector<std::string>& expected)
{
    const QuantResult r = analyzeQuant(demo.plates.at(0), demo.analyses.at(0).config);
    const std::vector<std::string> actual = summary(r);
    // Goes up to the longer list, so a line lacking on one side is reported with a placeholder and
    // not indexed. EXPECT lets the loop go on, so one run shows all the differing lines; a single
    // inserted line makes those after it differ as well.
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(i < actual.size() ? actual[i] : "(missing)", i < expected.size() ? expected[i] : "(extra)");
    }
    // The curve spans the calibrated range and the band surrounds it.
    EXPECT_EQ(r.curve.front().x, r.calibratedRange.low);
    // Exact equality on doubles: the end of the curve has to be the range limit itself, not a
    // value reached by adding up steps.
    EXPECT_EQ(r.curve.back().x, r.calibratedRange.high);
    // The loop below dereferences the band, so an absent one has to stop the function here.
    ASSERT_TRUE(r.band.has_value());
    for (const BandPoint& p : *r.band) {
        // ASSERT stops at the first point outside the band instead of reporting a long run of
        // them. A band that touches the curve passes.
        ASSERT_LE(p.lower, p.y);
        ASSERT_GE(p.upper, p.y);
    }
}

// A linear fit with blanks. Serum 1 traced: the mean 0.409474 less the blank 0.0411676 is
// 0.368306; (0.368306 - 0.00795267) / 0.000845248 = 426.329; times the dilution 10 gives 4263.29.
// The t value has 4 degrees of freedom, from 6 levels less 2 parameters, and the residual variance
// is the rse squared: 0.00149251 * 0.00149251 = 0.0000022276.
TEST(DemoAnalysis, Bca)
{
    // The temporary DemoWorkbooks lives until the end of the full expression, so the reference to
    // its bca member holds during the whole call. Interval limits are found before dilution: for
    // Serum 1, 422.8 and 429.9 become 4228.02 and 4298.53 after the factor 10.
    expectSummary(
        buildDemoWorkbooks().bca,
        {
            "units \u00B5g/mL \u00B5g/mL blank 0.0411676 n 3",
            "fit linear Closed-form solution. 0.000845248 0.00795267",
            "R2 1.0000 rse 0.00149251 aicc -72.5204 runs 6 p 0.0678921",
            "range 0.00000 2000.00 lloq 125.000 uloq 2000.00",
            "std STD6 0.00000 [72,73,74] mean 0.0499549 corr 0.00878733 cv 1.54370 rec -",
            "std STD5 125.000 [60,61,62] mean 0.153660 corr 0.112492 cv 0.783016 rec 98.9434 limit",
            "std STD4 250.000 [48,49,50] mean 0.261643 corr 0.220476 cv 1.03063 rec 100.573",
            "std STD3 500.000 [36,37,38] mean 0.469776 corr 0.428608 cv 1.44215 rec 99.5343",
            "std STD2 1000.00 [24,25,26] mean 0.895625 corr 0.854457 cv 1.46415 rec 100.149",
            "std STD1 2000.00 [12,13,14] mean 1.73940 corr 1.69823 cv 0.661848 rec 99.9871 limit",
            "unknown Serum 1 B5 B6 B7 dil 10.0000 cv 1.20418 final 4263.29 \u00B5g/mL inRange",
            "  Mean the replicates | \u0233 = \u03A3y/n | \u0233 = (0.4086 + 0.4050 + 0.4148)/3 = 0.4095 | 0.409474  [B5 0.408587 B5] [B6 0.405047 B6] [B7 0.414788 B7]",
            "  Subtract the blank | y = \u0233 \u2212 blank | y = 0.4095 \u2212 0.04117 = 0.3683 | 0.368306  [blank 0.0411676 A1, A2, A3]",
            "  Invert the calibration | x = (y \u2212 b)/m | x = (0.3683 \u2212 0.0079527) / 0.00084525 = 426.3 | 426.329 \u00B5g/mL [y 0.368306]",
            "  Apply the dilution factor | C = x \u00D7 dilution | C = 426.3 \u00D7 10 = 4260 | 4263.29 \u00B5g/mL [dilution factor 10.0000]",
            "  95 % confidence interval | f(x) \u00B1 t\u00B7\u221A(s\u00B2/(n\u00B7w(x)) + \u2207f\u1D40C\u2207f) = y | t = 2.776, s\u00B2 = 0.000002228, n = 3; y = 0.3683 \u00B1 0.002980 at x = 426.3; limits x = 422.8 to 429.9; C = 4230 to 4300 \u00B5g/mL | 0.00297970  [t 2.77645 t(0.975, 4)] [s\u00B2 0.00000222758 residual variance of the fit] [n 3.00000] [y 0.368306]",
            "  interval 4228.02 4298.53 ",
            "unknown Serum 2 C5 C6 C7 dil 10.0000 cv 1.26774 final 8776.98 \u00B5g/mL inRange",
            "  Mean the replicates | \u0233 = \u03A3y/n | \u0233 = (0.7850 + 0.8026 + 0.7854)/3 = 0.7910 | 0.790993  [C5 0.785038 C5] [C6 0.802570 C6] [C7 0.785370 C7]",
            "  Subtract the blank | y = \u0233 \u2212 blank | y = 0.7910 \u2212 0.04117 = 0.7498 | 0.749825  [blank 0.0411676 A1, A2, A3]",
            "  Invert the calibration | x = (y \u2212 b)/m | x = (0.7498 \u2212 0.0079527) / 0.00084525 = 877.7 | 877.698 \u00B5g/mL [y 0.749825]",
            "  Apply the dilution factor | C = x \u00D7 dilution | C = 877.7 \u00D7 10 = 8780 | 8776.98 \u00B5g/mL [dilution factor 10.0000]",
            "  95 % confidence interval | f(x) \u00B1 t\u00B7\u221A(s\u00B2/(n\u00B7w(x)) + \u2207f\u1D40C\u2207f) = y | t = 2.776, s\u00B2 = 0.000002228, n = 3; y = 0.7498 \u00B1 0.002985 at x = 877.7; limits x = 874.2 to 881.2; C = 8740 to 8810 \u00B5g/mL | 0.00298539  [t 2.77645 t(0.975, 4)] [s\u00B2 0.00000222758 residual variance of the fit] [n 3.00000] [y 0.749825]",
            "  interval 8741.68 8812.32 ",
            "unknown Serum 3 D5 D6 D7 dil 10.0000 cv 0.977701 final 1464.67 \u00B5g/mL inRange",
            "  Mean the replicates | \u0233 = \u03A3y/n | \u0233 = (0.1719 + 0.1749 + 0.1719)/3 = 0.1729 | 0.172921  [D5 0.171947 D5] [D6 0.174873 D6] [D7 0.171943 D7]",
            "  Subtract the blank | y = \u0233 \u2212 blank | y = 0.1729 \u2212 0.04117 = 0.1318 | 0.131754  [blank 0.0411676 A1, A2, A3]",
            "  Invert the calibration | x = (y \u2212 b)/m | x = (0.1318 \u2212 0.0079527) / 0.00084525 = 146.5 | 146.467 \u00B5g/mL [y 0.131754]",
            "  Apply the dilution factor | C = x \u00D7 dilution | C = 146.5 \u00D7 10 = 1460 | 1464.67 \u00B5g/mL [dilution factor 10.0000]",
            "  95 % confidence interval | f(x) \u00B1 t\u00B7\u221A(s\u00B2/(n\u00B7w(x)) + \u2207f\u1D40C\u2207f) = y | t = 2.776, s\u00B2 = 0.000002228, n = 3; y = 0.1318 \u00B1 0.003178 at x = 146.5; limits x = 142.7 to 150.2; C = 1430 to 1500 \u00B5g/mL | 0.00317825  [t 2.77645 t(0.975, 4)] [s\u00B2 0.00000222758 residual variance of the fit] [n 3.00000] [y 0.131754]",
            "  interval 1427.03 1502.23 ",
            "limits blanks 0.0427441 0.0464227",
            "qc r-squared pass 1.0000 | \u2265 0.98 []",
            "qc standard-cv pass worst 1.5% | \u2264 10% (\u2264 10% at LLOQ/ULOQ) []",
            "qc standard-accuracy pass 5/5 within \u00B120% | \u2265 75% pass, \u2265 3 levels []",
            "qc unknown-cv pass worst 1.3% | \u2264 15% (warn at 10%) []",
            "qc monotonicity pass monotonic | signal rises with concentration []",
            "qc residual-trend pass no trend | residuals scattered randomly []",
            "verdict pass This run is usable.",
            "profile n 3 points 60 within 20% 33.8983 2000.00",
        });
}

// A four-parameter fit without blank wells: the blank counts as 0, so corrected signals equal the
// means. Sample 1 inverts as (-0.0555308 - 3.42765) / (1.41932 - 3.42765) = 1.7344; less 1 that is
// 0.7344; to the power 1/1.05637 it is 0.7466; times 201.210 it gives 150.2. There are 4 degrees
// of freedom again, now from 8 levels less 4 parameters.
TEST(DemoAnalysis, Elisa)
{
    // Each inversion entry is two adjacent literals with no comma between them, which join into
    // one string; a comma there would split the entry and shift those after it. The accuracy check
    // lists 84, 85, 36 and 37, the wells of STD8 and STD4, whose recoveries of 144.698 and 132.309
    // lie outside 80 to 120. STD5 at 80.2804 is just inside.
    expectSummary(
        buildDemoWorkbooks().elisa,
        {
            "units ng/mL ng/mL blank 0.00000 n 0",
            "fit fourPL Residual converged: further steps would not improve the fit meaningfully. -0.0555308 1.05637 201.210 3.42765",
            "R2 0.9877 rse 0.159543 aicc -13.5789 runs 5 p 1.00000",
            "range 7.81250 1000.00 lloq 7.81250 uloq 1000.00",
            "std STD8 7.81250 [84,85] mean 0.103262 corr 0.103262 cv 3.49479 rec 144.698 limit",
            "std STD7 15.6250 [72,73] mean 0.168398 corr 0.168398 cv 1.00609 rec 102.066",
            "std STD6 31.2500 [60,61] mean 0.315733 corr 0.315733 cv 0.304873 rec 86.0449",
            "std STD5 62.5000 [48,49] mean 0.597153 corr 0.597153 cv 1.99964 rec 80.2804",
            "std STD4 125.000 [36,37] mean 1.50634 corr 1.50634 cv 0.718738 rec 132.309",
            "std STD3 250.000 [24,25] mean 1.76694 corr 1.76694 cv 0.537004 rec 87.8868",
            "std STD2 500.000 [12,13] mean 2.42868 corr 2.42868 cv 0.291735 rec 95.3242",
            "std STD1 1000.00 [0,1] mean 2.92512 corr 2.92512 cv 1.18110 rec 108.529 limit",
            "unknown Sample 1 A4 A5 dil 1.00000 cv 0.672004 final 150.217 ng/mL inRange",
            "  Mean the replicates | \u0233 = \u03A3y/n | \u0233 = (1.426 + 1.413)/2 = 1.419 | 1.41932  [A4 1.42607 A4] [A5 1.41258 A5]",
            "  Subtract the blank | y = \u0233 \u2212 blank | y = 1.419 \u2212 0.000 = 1.419 | 1.41932  [blank 0.00000]",
            "  Invert the calibration | x = c \u00B7 ((a \u2212 d)/(y \u2212 d) \u2212 1)^(1/b) "
            "| x = 201.21 \u00B7 (((\u22120.055531) \u2212 3.4277)/(1.419 \u2212 3.4277) \u2212 1)^(1/1.0564) = 150.2 | 150.217 ng/mL [y 1.41932]",
            "  Apply the dilution factor | C = x \u00D7 dilution | C = 150.2 \u00D7 1 = 150 | 150.217 ng/mL [dilution factor 1.00000]",
            "  95 % confidence interval | f(x) \u00B1 t\u00B7\u221A(s\u00B2/(n\u00B7w(x)) + \u2207f\u1D40C\u2207f) = y | t = 2.776, s\u00B2 = 0.02545, n = 2; y = 1.419 \u00B1 0.4200 at x = 150.2; limits x = 90.76 to 244.7; C = 90.8 to 245 ng/mL | 0.420014  [t 2.77645 t(0.975, 4)] [s\u00B2 0.0254539 residual variance of the fit] [n 2.00000] [y 1.41932]",
            "  interval 90.7584 244.667 ",
            "unknown Sample 2 B4 B5 dil 1.00000 cv 2.85652 final 34.4085 ng/mL inRange",
            "  Mean the replicates | \u0233 = \u03A3y/n | \u0233 = (0.4197 + 0.4031)/2 = 0.4114 | 0.411397  [B4 0.419706 B4] [B5 0.403087 B5]",
            "  Subtract the blank | y = \u0233 \u2212 blank | y = 0.4114 \u2212 0.000 = 0.4114 | 0.411397  [blank 0.00000]",
            "  Invert the calibration | x = c \u00B7 ((a \u2212 d)/(y \u2212 d) \u2212 1)^(1/b) "
            "| x = 201.21 \u00B7 (((\u22120.055531) \u2212 3.4277)/(0.4114 \u2212 3.4277) \u2212 1)^(1/1.0564) = 34.41 | 34.4085 ng/mL [y 0.411397]",
            "  Apply the dilution factor | C = x \u00D7 dilution | C = 34.41 \u00D7 1 = 34.4 | 34.4085 ng/mL [dilution factor 1.00000]",
            "  95 % confidence interval | f(x) \u00B1 t\u00B7\u221A(s\u00B2/(n\u00B7w(x)) + \u2207f\u1D40C\u2207f) = y | t = 2.776, s\u00B2 = 0.02545, n = 2; y = 0.4114 \u00B1 0.4078 at x = 34.41; limits x = unbounded to 73.90; C = open to 73.9 ng/mL | 0.407804  [t 2.77645 t(0.975, 4)] [s\u00B2 0.0254539 residual variance of the fit] [n 2.00000] [y 0.411397]",
            "  interval - 73.9021 The lower limit is unbounded: the band never crosses the signal on that side.",
            "unknown Sample 3 C4 C5 dil 1.00000 cv 0.110011 final 619.245 ng/mL inRange",
            "  Mean the replicates | \u0233 = \u03A3y/n | \u0233 = (2.616 + 2.612)/2 = 2.614 | 2.61362  [C4 2.61565 C4] [C5 2.61159 C5]",
            "  Subtract the blank | y = \u0233 \u2212 blank | y = 2.614 \u2212 0.000 = 2.614 | 2.61362  [blank 0.00000]",
            "  Invert the calibration | x = c \u00B7 ((a \u2212 d)/(y \u2212 d) \u2212 1)^(1/b) "
            "| x = 201.21 \u00B7 (((\u22120.055531) \u2212 3.4277)/(2.614 \u2212 3.4277) \u2212 1)^(1/1.0564) = 619.2 | 619.245 ng/mL [y 2.61362]",
            "  Apply the dilution factor | C = x \u00D7 dilution | C = 619.2 \u00D7 1 = 619 | 619.245 ng/mL [dilution factor 1.00000]",
            "  95 % confidence interval | f(x) \u00B1 t\u00B7\u221A(s\u00B2/(n\u00B7w(x)) + \u2207f\u1D40C\u2207f) = y | t = 2.776, s\u00B2 = 0.02545, n = 2; y = 2.614 \u00B1 0.4264 at x = 619.2; limits x = 342.5 to unbounded; C = 342 to open ng/mL | 0.426360  [t 2.77645 t(0.975, 4)] [s\u00B2 0.0254539 residual variance of the fit] [n 2.00000] [y 2.61362]",
            "  interval 342.474 - The upper limit is unbounded: the band never crosses the signal on that side.",
            "qc standard-cv pass worst 3.5% | \u2264 20% (\u2264 25% at LLOQ/ULOQ) []",
            "qc standard-accuracy warn 6/8 within \u00B120% | \u2265 75% pass, \u2265 6 levels [84,85,36,37]",
            "qc unknown-cv pass worst 2.9% | \u2264 20% (warn at 15%) []",
            "qc monotonicity pass monotonic | signal rises with concentration []",
            "qc residual-trend pass no trend | residuals scattered randomly []",
            "verdict warn Usable with caveats.",
            "warning No blank wells \u2014 signals are treated as already blank-corrected.",
            // STD4 reads 132 % of its nominal concentration: far from the curve the other levels share.
            "warning The standard at 125 ng/mL lies far from the curve (studentized residual 94.8, beyond \u00B16.9 for 8 levels); if well D1, the farthest of its replicates, was mis-pipetted, exclude it and refit \u2014 nothing is excluded automatically.",
            "profile n 2 points 60 within 20% 99.9927 316.216",
        });
}

} // namespace
} // namespace kestrine
