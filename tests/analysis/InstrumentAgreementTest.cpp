// The comparison with the instrument's own concentrations: per unknown, both
// neat; median and worst; a warning over 1 % that names the worst sample and
// says when the export's rounding explains it.

#include "analysis/InstrumentAgreement.h"
#include "analysis/Quantitation.h"
#include "analysis/QuantResult.h"
#include "analysis/Report.h"
#include "analysis/ResultCells.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// Turns a well name into its position on a 96-well plate. The same index serves the read's values,
// the layout's assignments and the instrument's values, so the plate size must match the vectors
// of 96 that linePlate fills.
int at(const char* label)
{
    return labelToIndex(label, 96);
}

// Standards on the line signal = 0.01 × concentration, three blanks at 0,
// and unknowns U1 (signal 0.5 → 50, diluted 4-fold) and U2 (signal 0.052 →
// 5.2), two wells each; the instrument's values are given per unknown.
Plate linePlate(double u1Theirs, double u2Theirs, int decimals = 3)
{
    Plate p;
    p.id = "p";
    Read read;
    read.id = "r";
    read.label = "450 nm";
    // Wells that get no reading below stay nullopt, which is distinct from the real reading of 0
    // in the blanks.
    read.values.assign(96, std::nullopt);
    // Writes the reading and the role of a well together, so the two can't end up on different
    // wells.
    auto put = [&](const char* well, double value, WellSpec spec) {
        read.values[static_cast<size_t>(at(well))] = value;
        p.layout.assignments[at(well)] = std::move(spec);
    };
    const double levels[] = {5, 10, 20, 40, 80};
    const char* wells[] = {"A1", "A2", "A3", "A4", "A5"};
    for (int i = 0; i < 5; ++i) {
        // Level 20 gives a signal of 0.2. The five points lie exactly on the line, so a linear fit
        // leaves no scatter to blur the expected concentrations.
        put(wells[i], 0.01 * levels[i],
            WellSpec{"standard", "S" + std::to_string(i), levels[i], "ng/mL", {}, {}, false});
    }
    for (const char* well : {"H1", "H2", "H3"}) {
        put(well, 0.0, WellSpec{"blank", {}, {}, {}, {}, {}, false});
    }
    for (const char* well : {"B1", "B2"}) {
        // The 4.0 is the dilution factor: 0.5 / 0.01 = 50 in the well, and 50 × 4 = 200 neat.
        put(well, 0.5, WellSpec{"unknown", std::string("U1"), {}, {}, 4.0, {}, false});
    }
    for (const char* well : {"C1", "C2"}) {
        put(well, 0.052, WellSpec{"unknown", std::string("U2"), {}, {}, {}, {}, false});
    }
    p.reads = {read};
    InstrumentResults theirs;
    theirs.label = "[Concentration]";
    theirs.values.assign(96, std::nullopt);
    // Both wells of an unknown carry the same value, so averaging the replicates gives back the
    // number passed in.
    for (const char* well : {"B1", "B2"}) {
        theirs.values[static_cast<size_t>(at(well))] = u1Theirs;
    }
    for (const char* well : {"C1", "C2"}) {
        theirs.values[static_cast<size_t>(at(well))] = u2Theirs;
    }
    theirs.decimals = decimals;
    p.instrumentResults = theirs;
    return p;
}

// Sets the model and leaves the other settings at their defaults. On linePlate's data this yields
// 50 and 5.2 before dilution, the numbers the expectations below start from.
QuantConfig linear()
{
    QuantConfig config;
    config.modelId = "linear";
    return config;
}

TEST(InstrumentAgreement, MedianWorstAndTheWarningOverOnePercent)
{
    struct Case {
        const char* name;
        double u1;
        double u2;
        double worst;
        const char* worstSample;
        std::optional<std::string> warning;
    };
    // The worst difference is a fraction of the instrument's value: |50 − 49| / 49 = 0.0204 and
    // |5.2 − 5.27| / 5.27 = 0.0133. Both warned cases use 3 decimals, so the choice of wording
    // depends on more than the number of decimals.
    const Case cases[] = {
        {"agreeing", 50.0, 5.2, 0.0, "U1", std::nullopt},
        {"one sample 2 % high, beyond what rounding can do", 49.0, 5.2, 1.0 / 49.0, "U1",
         "The instrument's own concentrations differ from these by up to 2.04% (U1): compare the layout, the "
         "blanks and the model with the instrument's."},
        {"a low sample 1.3 % off, within the rounding of 3 decimals", 50.0, 5.27, 0.07 / 5.27, "U2",
         "The instrument's own concentrations differ from these by up to 1.33% (U2); the export writes its values "
         "with 3 decimals, and that rounding is the likely cause."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plate plate = linePlate(c.u1, c.u2);
        const QuantResult result = analyzeQuant(plate, linear());
        ASSERT_TRUE(result.instrumentAgreement);
        const InstrumentAgreement& a = *result.instrumentAgreement;
        ASSERT_EQ(a.samples.size(), 2u);
        // Both neat: U1 is diluted fourfold.
        EXPECT_NEAR(a.samples[0].concentration, 200.0, 1e-9);
        // The instrument's value is for the diluted well and is scaled by the same factor: 49
        // becomes 196, compared with 200. Scaling one side alone would show a fourfold
        // disagreement.
        EXPECT_NEAR(a.samples[0].instrumentConcentration, 4 * c.u1, 1e-9);
        EXPECT_NEAR(a.worstRelativeDifference, c.worst, 1e-9);
        // When both samples agree, their differences are zero up to floating-point noise, so which
        // one counts as worst carries no meaning and the name is not compared.
        if (c.worst > 0) {
            EXPECT_EQ(a.worstSample, c.worstSample);
        }
        // With two samples the median is the mean of the two differences: (2.04 % + 0 %) / 2 =
        // 1.02 %.
        EXPECT_NEAR(a.medianRelativeDifference, (a.samples[0].relativeDifference + a.samples[1].relativeDifference) / 2,
                    1e-12);
        EXPECT_EQ(a.warning, c.warning);
        // The warning must also reach the result's general list. Without an expected warning the
        // search is for an empty text, which must not be in that list either.
        const bool warned = std::find(result.warnings.begin(), result.warnings.end(), c.warning.value_or(""))
                            != result.warnings.end();
        EXPECT_EQ(warned, c.warning.has_value());
    }
    EXPECT_EQ(instrumentAgreementLine(*analyzeQuant(linePlate(49.0, 5.2), linear()).instrumentAgreement),
              "Agreement with the instrument: median 1.02%, worst 2.04% (U1), 2 samples.");
}

TEST(InstrumentAgreement, NoneWithoutTheInstrumentsValuesAndTheJsonMemberComesLast)
{
    Plate plate = linePlate(50.0, 5.2);
    plate.instrumentResults.reset();
    QuantResult result = analyzeQuant(plate, linear());
    EXPECT_FALSE(result.instrumentAgreement);
    EXPECT_FALSE(toJson(result).contains("instrumentAgreement"));

    // Values for wells that are not unknowns, or zero, compare nothing.
    plate = linePlate(0.0, 0.0);
    // The difference is relative to the instrument's value, so a zero leaves nothing to divide by.
    // With both unknowns dropped, the whole agreement is absent instead of holding an empty list.
    EXPECT_FALSE(analyzeQuant(plate, linear()).instrumentAgreement);

    result = analyzeQuant(linePlate(49.0, 5.2), linear());
    const Json json = toJson(result);
    ASSERT_TRUE(json.contains("instrumentAgreement"));
    EXPECT_EQ(json.items().begin() == json.items().end(), false);
    std::string last;
    // Walks the members in iteration order, so the key left at the end is that of the last member.
    for (const auto& item : json.items()) {
        last = item.key();
    }
    EXPECT_EQ(last, "instrumentAgreement");
    EXPECT_EQ(json["instrumentAgreement"]["worstSample"], "U1");
    EXPECT_EQ(json["instrumentAgreement"]["samples"].size(), 2u);
}

TEST(InstrumentAgreement, TheFitSummaryAndTheReportShowIt)
{
    const Plate plate = linePlate(49.0, 5.2);
    const QuantResult result = analyzeQuant(plate, linear());
    const std::vector<FitSummaryRow> rows = fitSummary(result);
    // Compares label and text as one row. Here the text has no closing full stop, unlike the
    // single line used in the report.
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        FitSummaryRow{"Agreement with the instrument", "median 1.02%, worst 2.04% (U1), 2 samples"}),
              rows.end());
    Workbook workbook;
    workbook.plates = {plate};
    EXPECT_EQ(composeReport(workbook, plate, linear(), result).instrumentAgreement,
              "Agreement with the instrument: median 1.02%, worst 2.04% (U1), 2 samples.");

    Plate without = plate;
    without.instrumentResults.reset();
    const QuantResult plain = analyzeQuant(without, linear());
    // Without the instrument's values the row is left out altogether, while the report's field
    // below becomes an empty text.
    for (const FitSummaryRow& row : fitSummary(plain)) {
        EXPECT_NE(row.label, "Agreement with the instrument");
    }
    EXPECT_EQ(composeReport(workbook, without, linear(), plain).instrumentAgreement, "");
}

TEST(InstrumentAgreement, WrittenDecimals)
{
    EXPECT_EQ(writtenDecimals({}), 0);
    // Empty entries are skipped, and whole numbers count as having no decimals.
    EXPECT_EQ(writtenDecimals({1.0, 20.0, std::nullopt}), 0);
    // The value with the most decimals decides: 3.496 gives 3, whatever the others have.
    EXPECT_EQ(writtenDecimals({3.496, 0.1, 2.0}), 3);
    // The count stops at 9, although this value has more decimals.
    EXPECT_EQ(writtenDecimals({0.0130366666666667}), 9);
}

} // namespace
} // namespace kestrine
