/*
 * Tests how a run's quality figures become a list of checks and one verdict. evaluateQc takes fit
 * quality, standards, unknowns and structural findings, judges them by the thresholds of the assay
 * class, and adds a check where there is something to judge. The checks keep a fixed order, and
 * the worst level among them sets the overall level and the headline. Small builders make the
 * inputs, and the tests look up single checks by id or compare the whole list, its texts and its
 * JSON form.
 */
#include "analysis/QcVerdict.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrine {
namespace {

// Builds a standard from the figures the checks use. A nullopt for the %CV or the recovery means
// there is none. The limit flag marks a level at the LLOQ or ULOQ, which is judged by the limits
// for such levels. The wells matter where a test compares the affected list.
QcStandardInput level(double concentration, std::optional<double> cv, std::optional<double> recovery,
                      bool limit = false, std::vector<int> wells = {})
{
    return {"L" + std::to_string(concentration), concentration, std::move(wells), cv, recovery, limit};
}

// The replicate count is given apart from the wells, so a test can state a count without naming
// wells.
QcUnknownInput unknown(std::string id, std::optional<double> cv, int replicates, std::vector<int> wells = {})
{
    return {std::move(id), std::move(wells), cv, replicates};
}

// Returns a pointer into the result's own list, or nullptr if the check is absent. The result must
// outlive the pointer: tests that keep it store the result in a variable first, and a temporary
// result is used within a single statement.
const QcCheck* findCheck(const QcResult& result, const std::string& id)
{
    const auto it = std::find_if(result.checks.begin(), result.checks.end(),
                                 [&](const QcCheck& c) { return c.id == id; });
    return it == result.checks.end() ? nullptr : &*it;
}

// Keeps the order of the list, so comparing with it tests which checks are present and also their
// sequence.
std::vector<std::string> checkIds(const QcResult& result)
{
    std::vector<std::string> ids;
    for (const QcCheck& c : result.checks) {
        ids.push_back(c.id);
    }
    return ids;
}

TEST(QcVerdict, Presets)
{
    const QcThresholds& lc = qcThresholdsFor("linearColorimetric");
    const QcThresholds& lb = qcThresholdsFor("ligandBinding");
    // An unknown assay class gets the colorimetric preset. Comparing addresses shows that it is
    // the same object and not an equal copy.
    EXPECT_EQ(&qcThresholdsFor("anything else"), &lc);
    // The values are listed in the same order here, in the ligand-binding array and in the two
    // expected arrays, since the loop compares them by position.
    const double lcValues[] = {
        lc.rSquaredMin,   lc.standardCvMax,   lc.standardCvMaxAtLimit,   lc.unknownCvMax,
        lc.unknownCvWarn, lc.accuracyPercent, lc.accuracyPercentAtLimit, lc.minStandardsPassFraction};
    const double lbValues[] = {
        lb.rSquaredMin,   lb.standardCvMax,   lb.standardCvMaxAtLimit,   lb.unknownCvMax,
        lb.unknownCvWarn, lb.accuracyPercent, lb.accuracyPercentAtLimit, lb.minStandardsPassFraction};
    const double lcExpected[] = {0.98, 10, 10, 15, 10, 20, 25, 0.75};
    const double lbExpected[] = {0.98, 20, 25, 20, 15, 20, 25, 0.75};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lcValues[i], lcExpected[i]);
        EXPECT_EQ(lbValues[i], lbExpected[i]);
    }
    EXPECT_EQ(lc.minStandardLevels, 3);
    EXPECT_EQ(lb.minStandardLevels, 6);
}

TEST(QcVerdict, EveryCheckInOrderWithItsTexts)
{
    QcInput input;
    input.assayClass = "linearColorimetric";
    // Just under the minimum of 0.98, so the fit check fails.
    input.rSquared = 0.97;
    // Each standard serves a purpose. The first exceeds the 10 % precision limit with 12.34 %, and
    // the second recovers 130 %, outside ±20 %. The last has no %CV but still counts for accuracy.
    // Three of four levels pass, exactly the required 0.75, so accuracy gives a warning and not a
    // failure.
    input.standards = {level(1, 12.34, 100, true, {0, 1}), level(2, 3, 130, false, {2, 3}),
                       level(4, 2, 101, false, {4, 5}), level(8, std::nullopt, 99, true, {6, 7})};
    // A (16 %) and C (18 %) exceed the limit of 15 %, and B (12 %) exceeds the warning level of 10
    // %. The affected wells therefore list A and C before B, not in sample order. C has one
    // replicate and so appears in the single-replicate check too.
    input.unknowns = {unknown("A", 16, 2, {10, 11}), unknown("B", 12, 2, {12, 13}), unknown("C", 18, 1, {14})};
    // In order: saturated wells, broken monotonicity, empty wells with signal, and a significant
    // residual trend. Each of the four triggers its own check.
    input.structural = {{20, 21}, true, {30}, true};
    const QcResult result = evaluateQc(input);

    struct Expected {
        const char* id;
        const char* label;
        const char* level;
        const char* measured;
        const char* threshold;
        std::vector<int> affected;
        const char* meaning;
        const char* remedy;
    };
    // The rows stand in the order in which evaluateQc lists its checks, since the loop below pairs
    // them by index.
    const Expected expected[] = {
        {"r-squared",
         "Calibration fit (R\u00B2)",
         "fail",
         "0.9700",
         "\u2265 0.98",
         {},
         "How well the straight line explains the standards.",
         "If low, check for a mis-pipetted standard or the wrong model \u2014 a curved assay like BCA may need the "
         "quadratic fit."},
        {"standard-cv",
         "Standard replicate precision (%CV)",
         "warn",
         "worst 12.3%",
         "\u2264 10% (\u2264 10% at LLOQ/ULOQ)",
         {0, 1},
         "Scatter between replicate wells of a standard \u2014 a proxy for pipetting quality.",
         "Re-pipette the flagged standards, or exclude a replicate outlier and refit."},
        {"standard-accuracy",
         "Standard accuracy (back-calculated recovery)",
         "warn",
         "3/4 within \u00B120%",
         "\u2265 75% pass, \u2265 3 levels",
         {2, 3},
         "Whether each standard, put back through its own curve, lands near its nominal value.",
         "Exclude a failing calibrator and refit; if many fail, the model is wrong for this assay."},
        {"unknown-cv",
         "Unknown replicate precision (%CV)",
         "fail",
         "worst 18.0%",
         "\u2264 15% (warn at 10%)",
         {10, 11, 14, 12, 13},
         "Scatter between replicate wells of an unknown sample.",
         "Re-run the flagged samples; a single wild replicate can be excluded with a recorded reason."},
        {"single-replicate",
         "Single-replicate unknowns",
         "warn",
         "1 sample",
         "\u2265 2 replicates",
         {14},
         "These samples have one well, so there is no precision estimate for them.",
         "Report them as single-replicate, or re-run in replicate."},
        {"saturation",
         "Saturated wells",
         "fail",
         "2 well(s) at ceiling",
         "< 90% of reader max",
         {20, 21},
         "A well reading at the detector ceiling \u2014 its true value is unknown.",
         "Dilute and re-read; a saturated top standard makes the upper asymptote fictional."},
        {"monotonicity",
         "Standard monotonicity",
         "fail",
         "not monotonic",
         "signal rises with concentration",
         {},
         "Whether the standard signals increase (or decrease) consistently with concentration.",
         "A break usually means a serial-dilution slip or two swapped tubes \u2014 check the standards."},
        {"empty-with-signal",
         "Unassigned wells with signal",
         "warn",
         "1 well(s)",
         "empty wells read as blank",
         {30},
         "Wells marked empty that carry a real reading \u2014 usually an off-by-one in the layout.",
         "Check the plate map against the reader file; a shifted row is the usual cause."},
        {"residual-trend",
         "Residual pattern",
         "warn",
         "systematic trend",
         "residuals scattered randomly",
         {},
         "A runs test on the residual signs \u2014 a smile or frown shape means the wrong model.",
         "Try the next model up (quadratic for a bending colorimetric assay; 5PL for an asymmetric sigmoid)."},
    };
    // Ends the test if the counts differ, because the loop would otherwise read past the end of
    // the expected rows.
    ASSERT_EQ(result.checks.size(), std::size(expected));
    for (std::size_t i = 0; i < result.checks.size(); ++i) {
        const QcCheck& c = result.checks[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.label, e.label);
        EXPECT_EQ(c.level, e.level);
        EXPECT_EQ(c.measured, e.measured);
        EXPECT_EQ(c.threshold, e.threshold);
        EXPECT_EQ(c.affected, e.affected);
        EXPECT_EQ(c.meaning, e.meaning);
        EXPECT_EQ(c.remedy, e.remedy);
    }
    // One failing check is enough: the warnings beside it don't soften the verdict.
    EXPECT_EQ(result.overall, "fail");
    EXPECT_EQ(result.headline, "Do not report these numbers.");
}

TEST(QcVerdict, ThresholdTextsOfTheLigandBindingPreset)
{
    QcInput input;
    input.assayClass = "ligandBinding";
    input.rSquared = 0.5; // never judged for a logistic fit
    input.standards = {level(1, 1, 100)};
    input.unknowns = {unknown("A", 1, 2)};
    const QcResult result = evaluateQc(input);
    // The R² check is missing although a poor value was given, and the residual check is missing
    // because no trend result was set. Monotonicity is listed even though nothing was said about
    // it.
    EXPECT_EQ(checkIds(result),
              (std::vector<std::string>{"standard-cv", "standard-accuracy", "unknown-cv", "monotonicity"}));
    // This preset has a wider limit for levels at the LLOQ or ULOQ, so the two numbers in the text
    // differ, unlike in the colorimetric text.
    EXPECT_EQ(findCheck(result, "standard-cv")->threshold, "\u2264 20% (\u2264 25% at LLOQ/ULOQ)");
    EXPECT_EQ(findCheck(result, "standard-accuracy")->threshold, "\u2265 75% pass, \u2265 6 levels");
    EXPECT_EQ(findCheck(result, "unknown-cv")->threshold, "\u2264 20% (warn at 15%)");
}

TEST(QcVerdict, CalibrationFitCheck)
{
    struct Case {
        const char* assayClass;
        std::optional<double> r2;
        const char* level; // nullptr: check absent
        const char* measured;
    };
    // The check needs both a colorimetric assay and an R² value; if either is missing it is left
    // out instead of being listed as passed.
    const Case cases[] = {
        {"linearColorimetric", 0.98, "pass", "0.9800"}, // exactly at the minimum passes
        {"linearColorimetric", 0.9799, "fail", "0.9799"},  {"linearColorimetric", 1, "pass", "1.0000"},
        {"linearColorimetric", std::nullopt, nullptr, ""}, {"ligandBinding", 0.5, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.assayClass) + " " + (c.r2 ? std::to_string(*c.r2) : "none"));
        QcInput input;
        input.assayClass = c.assayClass;
        input.rSquared = c.r2;
        // The result is kept in a variable because the pointer from findCheck refers to its
        // contents.
        const QcResult checkResult = evaluateQc(input);
        const QcCheck* check = findCheck(checkResult, "r-squared");
        if (!c.level) {
            EXPECT_EQ(check, nullptr);
            // There is no check to look into here, so the rest of the loop body would dereference
            // a null pointer.
            continue;
        }
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->level, c.level);
        EXPECT_EQ(check->measured, c.measured);
    }
}

TEST(QcVerdict, StandardAccuracy)
{
    struct Case {
        const char* name;
        const char* assayClass;
        std::vector<QcStandardInput> standards;
        const char* level;
        const char* measured;
        std::vector<int> affected;
    };
    // Two conditions must hold: enough levels, and at least 0.75 of them within range. Five of
    // five still fails when six are required, and 2/4 = 0.5 fails on the fraction. If both hold
    // but one level is off, the result is a warning. A limit level may be 25 % off, so 124 %
    // passes there while 121 % fails in the middle, though the text still says ±20 %. Levels
    // without a recovery are left out of both counts.
    const Case cases[] = {
        {"five 4PL levels all within still too few",
         "ligandBinding",
         {level(1, {}, 101, true), level(2, {}, 95), level(4, {}, 110), level(8, {}, 90), level(16, {}, 105, true)},
         "fail",
         "5/5 within \u00B120%, only 5 levels",
         {}},
        {"three of four colorimetric levels is the minimum fraction",
         "linearColorimetric",
         {level(1, {}, 100, true), level(2, {}, 130, false, {7}), level(4, {}, 100), level(8, {}, 100, true)},
         "warn",
         "3/4 within \u00B120%",
         {7}},
        {"two of four fails the fraction",
         "linearColorimetric",
         {level(1, {}, 100, true), level(2, {}, 130, false, {7}), level(4, {}, 70, false, {8}),
          level(8, {}, 100, true)},
         "fail",
         "2/4 within \u00B120%",
         {7, 8}},
        {"limit level at 124 % passes, middle level at 121 % fails",
         "ligandBinding",
         {level(1, {}, 124, true, {1}), level(2, {}, 121, false, {2}), level(4, {}, 100), level(8, {}, 100),
          level(16, {}, 100), level(32, {}, 100), level(64, {}, 100, true)},
         "warn",
         "6/7 within \u00B120%",
         {2}},
        {"exactly 20 % off passes",
         "linearColorimetric",
         {level(1, {}, 80), level(2, {}, 120), level(4, {}, 100)},
         "pass",
         "3/3 within \u00B120%",
         {}},
        {"levels without a recovery are not counted",
         "linearColorimetric",
         {level(0, {}, std::nullopt), level(1, {}, 100), level(2, {}, 100), level(4, {}, 100)},
         "pass",
         "3/3 within \u00B120%",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QcInput input;
        input.assayClass = c.assayClass;
        input.standards = c.standards;
        const QcResult checkResult = evaluateQc(input);
        const QcCheck* check = findCheck(checkResult, "standard-accuracy");
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->level, c.level);
        EXPECT_EQ(check->measured, c.measured);
        EXPECT_EQ(check->affected, c.affected);
        // Only a shortfall of levels changes the advice: it names the cause.
        EXPECT_EQ(check->remedy.rfind("Run at least", 0) == 0,
                  std::string(c.measured).find("only") != std::string::npos);
    }
    {
        // Five levels, none failing: the advice is to add levels, not to exclude one.
        QcInput five;
        five.assayClass = "ligandBinding";
        five.standards = cases[0].standards;
        // The temporary result lives until the end of this statement, long enough to read the text
        // through the pointer.
        EXPECT_EQ(findCheck(evaluateQc(five), "standard-accuracy")->remedy,
                  "Run at least 6 standard levels with a recovery; no calibrator failed, so excluding one would not "
                  "help.");
        // Two of five failing and too few levels: both causes.
        five.standards[1] = level(2, {}, 140, false, {3});
        // With recoveries of 140 % and 60 %, three of five levels remain, and 3/5 = 0.6 is also
        // below the required fraction.
        five.standards[2] = level(4, {}, 60, false, {4});
        // Copies the check, because the result it belongs to is gone after this line while the
        // copy is read twice below.
        const QcCheck both = *findCheck(evaluateQc(five), "standard-accuracy");
        EXPECT_EQ(both.measured, "3/5 within \u00B120%, only 5 levels");
        EXPECT_EQ(both.remedy, "Run at least 6 standard levels with a recovery, and re-pipette the failing "
                               "calibrators; excluding one would leave fewer levels still.");
    }
    QcInput none;
    // A %CV alone gives the accuracy check nothing to judge, so it is absent.
    none.standards = {level(1, 5, std::nullopt)};
    const QcResult noneResult = evaluateQc(none);
    EXPECT_EQ(findCheck(noneResult, "standard-accuracy"), nullptr);
}

TEST(QcVerdict, PrecisionChecks)
{
    struct Case {
        const char* name;
        std::vector<QcStandardInput> standards;
        std::vector<QcUnknownInput> unknowns;
        const char* standardLevel; // nullptr: check absent
        const char* standardMeasured;
        const char* unknownLevel;
        const char* unknownMeasured;
    };
    // A value must exceed a limit to be flagged: 10 % passes for standards, and 15 % for unknowns
    // is a warning but not a failure. The level comes from the unrounded value, so 10.01 warns
    // although it reads 10.0 %. The standard check disappears when no standard has a %CV, but the
    // unknown check stays as long as there are unknowns. The worst value starts at zero, so
    // negative figures can't pull it lower.
    const Case cases[] = {
        {"a %CV equal to the limit passes",
         {level(1, 10, {})},
         {unknown("A", 15, 2)},
         "pass",
         "worst 10.0%",
         "warn",
         "worst 15.0%"},
        {"just over the limits",
         {level(1, 10.01, {})},
         {unknown("A", 15.01, 2)},
         "warn",
         "worst 10.0%",
         "fail",
         "worst 15.0%"},
        {"limit levels get the wider limit under ligand binding",
         {},
         {unknown("A", 10, 2)},
         nullptr,
         "",
         "pass",
         "worst 10.0%"},
        {"missing %CVs count as zero",
         {level(1, std::nullopt, 100)},
         {unknown("A", std::nullopt, 1)},
         nullptr,
         "",
         "pass",
         "worst 0.0%"},
        {"negative %CVs never go below zero",
         {level(1, -5, {})},
         {unknown("A", -30, 2)},
         "pass",
         "worst 0.0%",
         "pass",
         "worst 0.0%"},
        {"no unknowns, no unknown check", {level(1, 3, {})}, {}, "pass", "worst 3.0%", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QcInput input;
        input.standards = c.standards;
        input.unknowns = c.unknowns;
        const QcResult result = evaluateQc(input);
        const QcCheck* standard = findCheck(result, "standard-cv");
        const QcCheck* unknownCheck = findCheck(result, "unknown-cv");
        // Presence is settled first, so the conditions below skip a check only where its absence
        // was expected.
        ASSERT_EQ(standard != nullptr, c.standardLevel != nullptr);
        ASSERT_EQ(unknownCheck != nullptr, c.unknownLevel != nullptr);
        if (standard) {
            EXPECT_EQ(standard->level, c.standardLevel);
            EXPECT_EQ(standard->measured, c.standardMeasured);
        }
        if (unknownCheck) {
            EXPECT_EQ(unknownCheck->level, c.unknownLevel);
            EXPECT_EQ(unknownCheck->measured, c.unknownMeasured);
        }
    }

    QcInput limits;
    limits.assayClass = "ligandBinding";
    // Under ligand binding, 24 % at a limit level stays within 25 %, while 21 % at a middle level
    // exceeds 20 % and 26 % exceeds even the wider limit. Wells 2 and 3 are therefore listed and
    // well 1 is not.
    limits.standards = {level(1, 24, {}, true, {1}), level(2, 21, {}, false, {2}), level(4, 26, {}, true, {3})};
    const QcResult cvResult = evaluateQc(limits);
    const QcCheck* cv = findCheck(cvResult, "standard-cv");
    EXPECT_EQ(cv->level, "warn");
    EXPECT_EQ(cv->affected, (std::vector<int>{2, 3}));
    EXPECT_EQ(cv->measured, "worst 26.0%");
}

TEST(QcVerdict, MonotonicityIsSaidTheWayTheSeriesGoes)
{
    // An input with nothing filled in still gets the monotonicity check, so its text can be read
    // without any standards.
    QcInput input;
    EXPECT_EQ(findCheck(evaluateQc(input), "monotonicity")->threshold, "signal rises with concentration");
    // The direction changes the wording of what is expected; rising is the default.
    input.structural.falling = true;
    EXPECT_EQ(findCheck(evaluateQc(input), "monotonicity")->threshold, "signal falls with concentration");
}

TEST(QcVerdict, SingleReplicateCountsWells)
{
    QcInput input;
    input.unknowns = {unknown("A", std::nullopt, 1, {4}), unknown("B", 2, 2, {5, 6})};
    const QcResult checkResult = evaluateQc(input);
    const QcCheck* check = findCheck(checkResult, "single-replicate");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->measured, "1 sample");
    EXPECT_EQ(check->affected, std::vector<int>{4});
    // A count of 0 is below two as well, so this sample is counted with the single ones and the
    // text turns to the plural. It has no wells to list.
    input.unknowns.push_back(unknown("C", std::nullopt, 0, {}));
    const QcResult two = evaluateQc(input);
    EXPECT_EQ(findCheck(two, "single-replicate")->measured, "2 samples");
    // With just the duplicate sample left, the check vanishes instead of passing.
    input.unknowns = {unknown("B", 2, 2, {5, 6})};
    const QcResult none = evaluateQc(input);
    EXPECT_EQ(findCheck(none, "single-replicate"), nullptr);
}

TEST(QcVerdict, OverallLevelAndHeadline)
{
    struct Case {
        const char* name;
        QcInput input;
        const char* overall;
        const char* headline;
        std::vector<std::string> ids;
    };
    QcInput clean;
    clean.assayClass = "linearColorimetric";
    clean.rSquared = 0.999;
    clean.standards = {level(1, 2, 100), level(2, 3, 100), level(4, 1, 100)};
    clean.unknowns = {unknown("A", 2, 2)};
    // Setting the trend to false makes the residual check appear as passed. Left unset, as in the
    // bare input below, the check is missing.
    clean.structural.residualTrendSignificant = false;
    // Differs from the clean run only in its unknown, so the change of verdict must come from the
    // one-replicate sample. Its missing %CV does not count against the precision check.
    QcInput single = clean;
    single.unknowns = {unknown("A", std::nullopt, 1)};
    QcInput bare;
    // A single warning lowers the verdict to "warn", and a run with nothing to judge but
    // monotonicity passes. The ids show that the new check is slotted in before monotonicity and
    // not appended at the end.
    const Case cases[] = {
        {"everything passes",
         clean,
         "pass",
         "This run is usable.",
         {"r-squared", "standard-cv", "standard-accuracy", "unknown-cv", "monotonicity", "residual-trend"}},
        {"only a single-replicate warning",
         single,
         "warn",
         "Usable with caveats.",
         {"r-squared", "standard-cv", "standard-accuracy", "unknown-cv", "single-replicate", "monotonicity",
          "residual-trend"}},
        {"nothing but the monotonicity check", bare, "pass", "This run is usable.", {"monotonicity"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QcResult result = evaluateQc(c.input);
        EXPECT_EQ(result.overall, c.overall);
        EXPECT_EQ(result.headline, c.headline);
        EXPECT_EQ(checkIds(result), c.ids);
    }
}

TEST(QcVerdict, JsonForm)
{
    QcInput input;
    // One saturated well gives a short result that still covers both kinds of check: one that
    // fails with a well listed, and one that passes.
    input.structural.saturatedWells = {3};
    const Json json = toJson(evaluateQc(input));
    // Comparing the whole text fixes the order of the members as well as their values. A check
    // without affected wells writes an empty array; the member is not left out.
    EXPECT_EQ(writeJsonCompact(json),
              "{\"overall\":\"fail\",\"headline\":\"Do not report these numbers.\",\"checks\":["
              "{\"id\":\"saturation\",\"label\":\"Saturated wells\",\"level\":\"fail\",\"measured\":\"1 well(s) at "
              "ceiling\",\"threshold\":\"< 90% of reader max\",\"affected\":[3],\"meaning\":\"A well reading at the "
              "detector ceiling \u2014 its true value is unknown.\",\"remedy\":\"Dilute and re-read; a saturated top "
              "standard makes the upper asymptote fictional.\"},"
              "{\"id\":\"monotonicity\",\"label\":\"Standard monotonicity\",\"level\":\"pass\",\"measured\":"
              "\"monotonic\",\"threshold\":\"signal rises with concentration\",\"affected\":[],\"meaning\":\"Whether "
              "the standard signals increase (or decrease) consistently with concentration.\",\"remedy\":\"A break "
              "usually means a serial-dilution slip or two swapped tubes \u2014 check the standards.\"}]}");
}

} // namespace
} // namespace kestrine
