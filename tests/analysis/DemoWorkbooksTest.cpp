/*
 * Checks that the built-in demo workbooks come out with fixed contents, from the number generator
 * up to the JSON text. The workbook tests call buildDemoWorkbooks themselves and share no state;
 * fourDecimals and spec bring a well value or a layout entry into a form that compares directly.
 * Values, layout and raw text are tested separately, and the stored raw text is also compared with
 * rawTextFromValues applied to the stored values.
 */
#include "model/DemoWorkbooks.h"
#include "model/Mulberry32.h"
#include "plate/PlateFormat.h"
#include "util/ExactDecimal.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrine {
namespace {

// Reads a well from the first read of the first plate and gives "none" when it is empty. Four
// decimals are also what the raw text holds, so the result can be used to build an expected row.
std::string fourDecimals(const Workbook& workbook, const std::string& label)
{
    const Plate& plate = workbook.plates.at(0);
    const auto value = readValue(plate.reads.at(0), labelToIndex(label, plate.format));
    return value ? roundFixedMagnitude(*value, 4) : "none";
}

// Arguments left out or passed as {} stay empty optionals, which is not the same as zero: STD6
// passes 0 and so has a concentration, while a blank has none. Fields not set here keep their
// WellSpec defaults.
WellSpec spec(const char* role, std::optional<std::string> sampleId = {}, std::optional<double> concentration = {},
              std::optional<std::string> unit = {}, std::optional<double> dilution = {})
{
    WellSpec s;
    s.role = role;
    s.sampleId = sampleId;
    s.concentration = concentration;
    s.unit = unit;
    s.dilutionFactor = dilution;
    return s;
}

TEST(Mulberry32, FirstDrawsOfAKnownSeed)
{
    // The generator's reference output for seed 1 (0.6270739405881613).
    Mulberry32 rng(1);
    // Exact equality works here: both whole numbers fit in a double, and dividing by 4294967296,
    // which is 2^32, changes just the exponent.
    EXPECT_EQ(rng.next(), 2693262067.0 / 4294967296.0);
    // Wrap-around: a state near 2^32 keeps producing values in [0, 1).
    Mulberry32 high(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const double u = high.next();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(DemoWorkbooks, WellValuesToFourDecimals)
{
    const DemoWorkbooks demos = buildDemoWorkbooks();
    struct Case {
        const Workbook* workbook;
        const char* well;
        const char* value;
    };
    // Empty wells are listed beside filled ones, so a value that lands in a gap fails too, for
    // example in A4 of the BCA plate, right after the three blanks.
    const Case cases[] = {
        {&demos.bca, "A1", "0.0406"},   {&demos.bca, "A2", "0.0416"},   {&demos.bca, "A3", "0.0413"},
        {&demos.bca, "B1", "1.7442"},   {&demos.bca, "G1", "0.0494"},   {&demos.bca, "B5", "0.4086"},
        {&demos.bca, "D7", "0.1719"},   {&demos.bca, "H12", "none"},    {&demos.bca, "A4", "none"},
        {&demos.elisa, "A1", "2.9007"}, {&demos.elisa, "A2", "2.9496"}, {&demos.elisa, "D1", "1.5140"},
        {&demos.elisa, "D2", "1.4987"}, {&demos.elisa, "H2", "0.1058"}, {&demos.elisa, "A4", "1.4261"},
        {&demos.elisa, "C5", "2.6116"}, {&demos.elisa, "A3", "none"},   {&demos.elisa, "D4", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workbook->id + " " + c.well);
        EXPECT_EQ(fourDecimals(*c.workbook, c.well), c.value);
    }
}

TEST(DemoWorkbooks, FixedRecordsFieldForField)
{
    const DemoWorkbooks demos = buildDemoWorkbooks();
    struct Case {
        const Workbook* workbook;
        const char* id;
        const char* name;
        const char* plateId;
        const char* plateName;
        const char* readId;
        const char* readLabel;
        double wavelength;
        const char* modelId;
        std::size_t assigned;
    };
    // The last column counts assigned wells. BCA has 3 blanks, 6 levels in triplicate (18) and 3
    // sera in triplicate (9), 30 in all; ELISA has 8 levels in duplicate (16) and 3 samples in
    // duplicate (6), 22 in all.
    const Case cases[] = {
        {&demos.bca, "demo-bca", "Demo \u2014 BCA (protein)", "demo-bca-plate", "BCA standards + serum", "bca-read",
         "A562", 562, "linear", 3 + 18 + 9},
        {&demos.elisa, "demo-elisa", "Demo \u2014 ELISA (cytokine)", "demo-elisa-plate", "ELISA 8-point + samples",
         "elisa-read", "A450", 450, "fourPL", 16 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Workbook& w = *c.workbook;
        EXPECT_EQ(w.schemaVersion, 1);
        EXPECT_EQ(w.id, c.id);
        EXPECT_EQ(w.name, c.name);
        EXPECT_EQ(w.createdAt, "2026-01-01T00:00:00.000Z");
        EXPECT_EQ(w.updatedAt, "2026-01-01T00:00:00.000Z");
        EXPECT_EQ(w.appVersion, "0.8.0");
        EXPECT_EQ(w.isDemo, true);
        // Sizes are asserted before indexing, since operator[] on an empty vector is undefined.
        ASSERT_EQ(w.plates.size(), 1u);
        const Plate& p = w.plates[0];
        EXPECT_EQ(p.id, c.plateId);
        EXPECT_EQ(p.name, c.plateName);
        EXPECT_EQ(p.format, 96);
        ASSERT_EQ(p.reads.size(), 1u);
        EXPECT_EQ(p.reads[0].id, c.readId);
        EXPECT_EQ(p.reads[0].label, c.readLabel);
        EXPECT_EQ(p.reads[0].kind, "endpoint");
        EXPECT_EQ(p.reads[0].wavelengthNm, c.wavelength);
        EXPECT_FALSE(p.reads[0].timeSeconds.has_value());
        EXPECT_EQ(p.reads[0].values.size(), 96u);
        EXPECT_TRUE(p.reads[0].flags.empty());
        EXPECT_EQ(p.layout.assignments.size(), c.assigned);
        EXPECT_FALSE(p.layout.templateId.has_value());
        EXPECT_EQ(p.source.fileName, std::string(c.plateId) + ".csv");
        EXPECT_EQ(p.source.fileSize, 96);
        EXPECT_EQ(p.source.sha256, "demo");
        EXPECT_EQ(p.source.importedAt, "2026-01-01T00:00:00.000Z");
        EXPECT_EQ(p.source.parserId, "demo");
        EXPECT_EQ(p.source.parserVersion, "1");
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the macro arguments at these commas.
        EXPECT_EQ(p.source.detectedRegion, (DetectedRegion{0, 7, 0, 11}));
        EXPECT_FALSE(p.source.userCorrected);
        ASSERT_EQ(w.analyses.size(), 1u);
        const Analysis& a = w.analyses[0];
        EXPECT_EQ(a.id, std::string(c.plateId) + "-quant");
        EXPECT_EQ(a.kind, "quant");
        EXPECT_EQ(a.plateId, c.plateId);
        EXPECT_EQ(a.readIds, std::vector<std::string>{c.readId});
        EXPECT_EQ(a.engineVersion, "0.8.0");
        // Just the model and the read are set, so the demo's other settings have to equal the
        // QuantConfig defaults.
        QuantConfig expected;
        expected.modelId = c.modelId;
        expected.primaryReadId = c.readId;
        EXPECT_EQ(a.config, expected);
        // The value count matches the wells the layout assigns (blanks included).
        const auto filled = std::count_if(p.reads[0].values.begin(), p.reads[0].values.end(),
                                          [](const auto& v) { return v.has_value(); });
        // This compares counts, not positions; WellValuesToFourDecimals checks for chosen wells
        // that values sit in the right place.
        EXPECT_EQ(static_cast<std::size_t>(filled), c.assigned);
    }
}

TEST(DemoWorkbooks, LayoutAssignments)
{
    const DemoWorkbooks demos = buildDemoWorkbooks();
    // Hands back a copy of the entry. at throws for a well without an assignment, so a gap in the
    // layout fails the test.
    const auto at = [](const Workbook& w, const char* label) {
        return w.plates[0].layout.assignments.at(labelToIndex(label, 96));
    };
    EXPECT_EQ(at(demos.bca, "A2"), spec("blank"));
    // STD6 is a zero-concentration standard, not a blank.
    EXPECT_EQ(at(demos.bca, "G3"), spec("standard", "STD6", 0, "\u00B5g/mL"));
    EXPECT_EQ(at(demos.bca, "B1"), spec("standard", "STD1", 2000, "\u00B5g/mL"));
    EXPECT_EQ(at(demos.bca, "D7"), spec("unknown", "Serum 3", {}, {}, 10));
    EXPECT_EQ(at(demos.elisa, "H2"), spec("standard", "STD8", 7.8125, "ng/mL"));
    EXPECT_EQ(at(demos.elisa, "C5"), spec("unknown", "Sample 3", {}, {}, 1));
    // The lack of blanks is what gives the ELISA analysis its blank of 0 with n 0 and its warning
    // about already corrected signals.
    for (const auto& [well, s] : demos.elisa.plates[0].layout.assignments) {
        EXPECT_NE(s.role, "blank") << "well " << well;
    }
}

TEST(DemoWorkbooks, RawTextHasEightLinesOfTwelveCells)
{
    const DemoWorkbooks demos = buildDemoWorkbooks();
    for (const Workbook* w : {&demos.bca, &demos.elisa}) {
        SCOPED_TRACE(w->id);
        const std::string& raw = w->plates[0].source.rawText;
        // Newlines separate the rows and do not end them, so 8 rows have 7. In the same way 11
        // commas separate 12 cells, 88 over the plate.
        EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 7);
        EXPECT_EQ(std::count(raw.begin(), raw.end(), ','), 8 * 11);
        EXPECT_NE(raw.back(), '\n');
        EXPECT_EQ(raw, rawTextFromValues(w->plates[0].reads[0].values));
    }
    const std::string& bca = demos.bca.plates[0].source.rawText;
    // Three filled cells, then nine empty ones that keep their commas, so a cell's column can
    // still be told from its position.
    EXPECT_EQ(bca.substr(0, bca.find('\n')), "0.0406,0.0416,0.0413,,,,,,,,,");
    const std::string& elisa = demos.elisa.plates[0].source.rawText;
    EXPECT_EQ(elisa.substr(0, elisa.find('\n')),
              "2.9007,2.9496,,1.4261," + fourDecimals(demos.elisa, "A5") + ",,,,,,,");
}

TEST(DemoWorkbooks, RawTextRoundsExactValuesAndToleratesShortLists)
{
    // 0.00025 is stored just above the tie, 2.00005 just below it.
    std::vector<std::optional<double>> values{0.00025, 2.00005, std::nullopt, -0.5};
    // Four values stand in for a full plate; the 92 not given come out as empty cells. The two
    // near-ties need rounding from the exact stored value: multiplying by 10000 first could land
    // on the tie and lose the difference.
    const std::string raw = rawTextFromValues(values);
    EXPECT_EQ(raw.substr(0, raw.find('\n')), "0.0003,2.0000,,-0.5000,,,,,,,,");
    // From the first newline on there are seven rows of eleven commas and no newline at the end.
    EXPECT_EQ(raw.substr(raw.find('\n')),
              "\n,,,,,,,,,,,\n,,,,,,,,,,,\n,,,,,,,,,,,\n,,,,,,,,,,,\n,,,,,,,,,,,\n,,,,,,,,,,,"
              "\n,,,,,,,,,,,");
}

// This would fail if the builder carried generator state from one call to the next or took a time
// from the clock. Comparing the JSON as well covers the order and spelling of what is written out.
TEST(DemoWorkbooks, BuildingTwiceGivesIdenticalWorkbooks)
{
    const DemoWorkbooks first = buildDemoWorkbooks();
    const DemoWorkbooks second = buildDemoWorkbooks();
    EXPECT_EQ(first.bca, second.bca);
    EXPECT_EQ(first.elisa, second.elisa);
    EXPECT_EQ(writeJson(toJson(first.bca)), writeJson(toJson(second.bca)));
    EXPECT_EQ(writeJson(toJson(first.elisa)), writeJson(toJson(second.elisa)));
}

} // namespace
} // namespace kestrine
