// The layouts and instrument results real exports carry, read from their own
// tables: Gen5's Layout and [Concentration] rows, SoftMax Pro's groups, the
// qPCR sample tables; and the refusals of a table that contradicts itself.

#include "analysis/Quantitation.h"
#include "import/EmbeddedLayout.h"
#include "import/FileIntake.h"
#include "import/InstrumentResults.h"
#include "layout/LayoutCsv.h"
#include "util/Text.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <filesystem>

namespace kestrine {
namespace {

// Goes through the whole import and keeps just the raw table, so the readers under test get the
// same cells as they would from a user's file.
RawGrid exportGrid(const std::string& relative)
{
    return parseFile(readImportFile(test::fixturePath("exports/" + relative))).raw;
}

// The rows from the n-th (0-based) row whose first cells hold `title` to the
// end of that section (the next blank row after content), all columns.
Region sectionAfter(const RawGrid& grid, std::string_view title, int nth = 0)
{
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
        bool hit = false;
        // The title may stand in either of the first two columns, and a cell that merely begins
        // with it counts as well, so "Well" also finds a heading such as "Well Position".
        for (int c = 0; c < 2; ++c) {
            hit = hit || text::trimView(cellAt(grid, r, c)) == title
                  || text::startsWith(text::trimView(cellAt(grid, r, c)), title);
        }
        // The count goes down on a hit only, since && skips the decrement otherwise. With nth = 2
        // the first two hits lower it to 0 and the third one is taken.
        if (hit && nth-- == 0) {
            // The row below the title is taken in without a look at it, so a blank line there does
            // not end the section. The search for the end begins with the row after that.
            int end = r + 1;
            while (end + 1 < static_cast<int>(grid.size()) && !text::trimView(cellAt(grid, end + 1, 0)).empty()) {
                ++end;
            }
            // Gen5 rows start with a tab: a blank first cell does not end them.
            while (end + 1 < static_cast<int>(grid.size())) {
                bool blank = true;
                // Looks at no more than the first 30 columns, so a row with content further to the
                // right still counts as blank.
                for (size_t c = 0; c < widestRow(grid) && c < 30; ++c) {
                    blank = blank && text::trimView(cellAt(grid, end + 1, static_cast<long long>(c))).empty();
                }
                if (blank) {
                    break;
                }
                ++end;
            }
            // The bounds are inclusive and the title row belongs to the region. A table whose
            // widest row has 14 cells gives columns 0 to 13.
            return Region{r, end, 0, static_cast<int>(widestRow(grid)) - 1};
        }
    }
    ADD_FAILURE() << "no section " << title;
    return {};
}

// Looks up a well by its label. A missing well fails the test but still gives a reference to an
// empty, static WellSpec, so the remaining checks can run. The format must be that of the plate,
// since it decides the index: C3 is 2 x 12 + 2 = 26 on 96 wells and 2 x 24 + 2 = 50 on 384.
const WellSpec& at(const Layout& layout, const char* label, PlateFormat format = 96)
{
    static const WellSpec none;
    auto it = layout.assignments.find(labelToIndex(label, format));
    if (it == layout.assignments.end()) {
        ADD_FAILURE() << "no assignment at " << label;
        return none;
    }
    return it->second;
}

TEST(EmbeddedLayout, Gen5LayoutOfEachPlateGivesStandardsSamplesBlanksAndDilutions)
{
    const RawGrid grid = exportGrid("gen5/endpoint_stdcurve_multiplate.txt");
    for (int plate = 0; plate < 3; ++plate) {
        SCOPED_TRACE(plate);
        const Region region = sectionAfter(grid, "Layout", plate);
        ASSERT_EQ(embeddedLayoutKind(grid, region), EmbeddedLayoutKind::Gen5);
        const Layout layout = gen5LayoutFromTable(grid, region, 96);
        EXPECT_EQ(layout.assignments.size(), 96u); // 21 standards, 3 blanks, 72 samples
        EXPECT_EQ(at(layout, "A1").role, "standard");
        EXPECT_EQ(at(layout, "A1").concentration, 2000.0);
        EXPECT_EQ(at(layout, "B2").concentration, 666.67);
        EXPECT_EQ(at(layout, "G3").concentration, 2.7435);
        EXPECT_EQ(at(layout, "H1").role, "blank");
        // A blank has no concentration at all, which is not the same as a concentration of 0.
        EXPECT_FALSE(at(layout, "H1").concentration);
        EXPECT_EQ(at(layout, "A4").sampleId, "SPL1:1");
        EXPECT_EQ(at(layout, "A4").dilutionFactor, 1.0);
        EXPECT_EQ(at(layout, "B5").sampleId, "SPL1:2");
        EXPECT_EQ(at(layout, "B5").dilutionFactor, 2.0);
        EXPECT_EQ(at(layout, "D12").sampleId, "SPL3:4");
        EXPECT_EQ(at(layout, "D12").dilutionFactor, 8.0);
        EXPECT_EQ(at(layout, "H10").sampleId, "SPL6:4");
        int samples = 0;
        for (const auto& [well, spec] : layout.assignments) {
            samples += spec.role == "unknown" ? 1 : 0;
        }
        EXPECT_EQ(samples, 72);
    }
    // A region of the matrix alone, from its first value column or from its
    // row letters, reads the same.
    const Region whole = sectionAfter(grid, "Layout", 0);
    // The reference for the narrower regions below. They begin two rows further down, past the
    // title and the column numbers, and end at column 13, which holds the row labels behind the
    // twelve wells.
    const Layout expected = gen5LayoutFromTable(grid, whole, 96);
    EXPECT_EQ(gen5LayoutFromTable(grid, Region{whole.r0 + 2, whole.r1, 1, 13}, 96), expected);
    EXPECT_EQ(gen5LayoutFromTable(grid, Region{whole.r0 + 2, whole.r1, 0, 13}, 96), expected);
    const Region results = sectionAfter(grid, "Results", 0);
    EXPECT_EQ(gen5ResultsFromTable(grid, Region{results.r0 + 2, results.r1, 1, 13}, 96),
              gen5ResultsFromTable(grid, results, 96));
    // The dispatcher finds the same layout; the Results section is not a layout.
    EXPECT_EQ(embeddedLayoutFromTable(grid, sectionAfter(grid, "Layout", 1), 96),
              gen5LayoutFromTable(grid, sectionAfter(grid, "Layout", 1), 96));
    // A table of another kind gives an empty optional and not an error, so a caller can try any
    // region.
    EXPECT_FALSE(embeddedLayoutFromTable(grid, sectionAfter(grid, "Results", 0), 96));
}

TEST(EmbeddedLayout, Gen5ConcentrationRowsAreTheInstrumentsResults)
{
    const RawGrid grid = exportGrid("gen5/endpoint_stdcurve_multiplate.txt");
    // No row label is passed, so the reader picks the [Concentration] row by itself. gen5Plate
    // below names a row to get the raw readings from the same section.
    auto results = gen5ResultsFromTable(grid, sectionAfter(grid, "Results", 0), 96);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->label, "[Concentration]");
    EXPECT_EQ(results->decimals, 3);
    // One slot per well, counted along the rows: A1 is 0, B1 is 12 and H12 is 95.
    ASSERT_EQ(results->values.size(), 96u);
    EXPECT_EQ(results->values[static_cast<size_t>(labelToIndex("A1", 96))], 2010.076);
    EXPECT_EQ(results->values[static_cast<size_t>(labelToIndex("B4", 96))], 615.476);
    EXPECT_EQ(results->values[static_cast<size_t>(labelToIndex("H12", 96))], 153.432);
    EXPECT_EQ(results->values[static_cast<size_t>(labelToIndex("H1", 96))], 0.318);
    for (const auto& v : results->values) {
        EXPECT_TRUE(v);
    }
    // The third plate's values differ from the first's.
    auto third = instrumentResultsFromTable(grid, sectionAfter(grid, "Results", 2), 96);
    ASSERT_TRUE(third);
    EXPECT_NE(third->values, results->values);
    // A Layout table holds no results.
    EXPECT_FALSE(gen5ResultsFromTable(grid, sectionAfter(grid, "Layout", 0), 96));
}

TEST(EmbeddedLayout, SoftMaxStandardsGroupOfEachPlate)
{
    const RawGrid grid = exportGrid("softmax/MD_SMP_absorbance_endpoint_example01.txt");
    const Region standards = sectionAfter(grid, "Group: Standards");
    ASSERT_EQ(embeddedLayoutKind(grid, standards), EmbeddedLayoutKind::SoftMaxGroup);
    for (const char* plate : {"Plate01", "Plate02"}) {
        SCOPED_TRACE(plate);
        // The group lists the wells of both plates in one table. The plate name selects the rows,
        // without which A1 of Plate01 and A1 of Plate02 would meet in one layout.
        const Layout layout = softMaxGroupLayoutFromTable(grid, standards, 96, std::string(plate));
        EXPECT_EQ(layout.assignments.size(), 21u);
        EXPECT_EQ(at(layout, "A1").role, "standard");
        EXPECT_EQ(at(layout, "A3").concentration, 320.0);
        EXPECT_EQ(at(layout, "A3").unit, "ng/mL");
        EXPECT_EQ(at(layout, "G2").concentration, 5.0);
        // Sample names stay text: "04" keeps its leading zero.
        EXPECT_EQ(at(layout, "D1").sampleId, "04");
    }
    // Without a plate name, the first plate's rows.
    EXPECT_EQ(softMaxGroupLayoutFromTable(grid, standards, 96),
              softMaxGroupLayoutFromTable(grid, standards, 96, std::string("Plate01")));

    const Region unknowns = sectionAfter(grid, "Group: UnknownsNoDiln");
    const Layout samples = softMaxGroupLayoutFromTable(grid, unknowns, 96, std::string("Plate02"));
    EXPECT_EQ(at(samples, "A4").role, "unknown");
    EXPECT_EQ(at(samples, "A6").sampleId, "01");
    EXPECT_EQ(at(samples, "H10").sampleId, "24");
    EXPECT_EQ(samples.assignments.size(), 72u);
    const Layout both = combineEmbeddedLayouts({softMaxGroupLayoutFromTable(grid, standards, 96), samples}, 96);
    // 21 standards and 72 samples share no well, so the counts add up to 93.
    EXPECT_EQ(both.assignments.size(), 93u);

    // Back-calculated standards and the unknowns' concentrations, per plate.
    auto backCalc = softMaxResultsFromTable(grid, standards, 96, std::string("Plate02"));
    ASSERT_TRUE(backCalc);
    EXPECT_EQ(backCalc->label, "BackCalcConc");
    // Well A1 as Plate02 has it. The combined results further down expect 315.067 in the same
    // well, because there the standards are read without a plate name and so come from Plate01.
    EXPECT_EQ(backCalc->values[0], 315.800);
    EXPECT_EQ(backCalc->decimals, 3);
    auto conc = softMaxResultsFromTable(grid, unknowns, 96, std::string("Plate01"));
    ASSERT_TRUE(conc);
    EXPECT_EQ(conc->label, "Conc");
    EXPECT_EQ(conc->values[static_cast<size_t>(labelToIndex("A4", 96))], 254.952);
    // Each group fills its own wells: A1 comes from the standards and A4 from the unknowns,
    // although the two columns carry different labels.
    const InstrumentResults all = combineInstrumentResults(*softMaxResultsFromTable(grid, standards, 96), *conc);
    EXPECT_EQ(all.values[0], 315.067);
    EXPECT_EQ(all.values[static_cast<size_t>(labelToIndex("A4", 96))], 254.952);
}

TEST(EmbeddedLayout, QpcrSampleTablesGiveTasksSamplesAndQuantities)
{
    {
        const RawGrid grid = exportGrid("quantstudio/2019-04-25_124559-GAPDH.csv");
        const Region table = sectionAfter(grid, "Well");
        ASSERT_EQ(embeddedLayoutKind(grid, table), EmbeddedLayoutKind::Qpcr);
        const Layout layout = qpcrLayoutFromTable(grid, table, 96);
        EXPECT_EQ(at(layout, "A1").role, "unknown");
        EXPECT_EQ(at(layout, "A1").sampleId, "AiW001-2-IPSC");
        EXPECT_EQ(at(layout, "A10").role, "standard");
        EXPECT_EQ(at(layout, "A10").concentration, 50.0);
        // A standard may come without a name; its role and concentration are enough.
        EXPECT_FALSE(at(layout, "A10").sampleId);
        auto quantity = qpcrResultsFromTable(grid, table, 96);
        ASSERT_TRUE(quantity);
        EXPECT_EQ(quantity->label, "Quantity");
        EXPECT_EQ(quantity->values[0], 9.451);
        EXPECT_FALSE(quantity->values[9]); // a standard's quantity is its nominal value, not a result
    }
    {
        const RawGrid grid = exportGrid("quantstudio/example_quantsudio_results_only.txt");
        const Region table = sectionAfter(grid, "Well");
        const Layout layout = qpcrLayoutFromTable(grid, table, 96);
        EXPECT_EQ(at(layout, "A1").concentration, 100000000.0);
        auto quantity = qpcrResultsFromTable(grid, table, 96);
        ASSERT_TRUE(quantity);
        // Index 3 is well A4. The quantity of A1 above is a standard's and goes into the layout as
        // its concentration.
        EXPECT_EQ(quantity->values[3], 118248.2);
    }
    {
        const RawGrid grid = exportGrid("cfx/admin_2021-02-19 09-57-01_BR002605 -  Quantification Cq Results_0.csv");
        const Region table = sectionAfter(grid, "Well");
        const Layout layout = qpcrLayoutFromTable(grid, table, 96);
        EXPECT_EQ(at(layout, "A1").role, "standard");
        EXPECT_EQ(at(layout, "A1").concentration, 5.0);
        EXPECT_EQ(at(layout, "B10").role, "negativeControl");
    }
    {
        // Design and Analysis writes its tasks with underscores, one line per
        // target of each well.
        const ImportProposal proposal = parseFile(readImportFile(test::fixturePath(
            "exports/quantstudio/appbio_quantstudio_designandanalysis_Diomni_v4.3_Presence_Absence.xlsx")));
        ASSERT_EQ(proposal.plates.size(), 1u);
        ASSERT_TRUE(proposal.plates[0].layout);
        const Layout& layout = *proposal.plates[0].layout;
        EXPECT_EQ(layout.assignments.size(), 4u);
        // The format has to be passed here, since the default of 96 would turn the labels into the
        // indices of a smaller plate.
        EXPECT_EQ(at(layout, "A1", 384).role, "unknown");
        EXPECT_EQ(at(layout, "C3", 384).role, "negativeControl");
        EXPECT_EQ(at(layout, "O23", 384).role, "positiveControl");
    }
    {
        // Three runs' results in one list: every well is listed three times,
        // as a standard and as two samples.
        const RawGrid grid = exportGrid("cfx/raw data.csv");
        EXPECT_THROW_MSG(qpcrLayoutFromTable(grid, sectionAfter(grid, "Well"), 96),
                         "Well A1 is listed twice in the layout table, with different contents.");
    }
}

TEST(EmbeddedLayout, Gen5ResultsListGivesEachWellItsIdAndConcDil)
{
    // One line per well; the id stands on the first of its replicates only.
    // The detected layout block holds the Well and Conc/Dil columns alone:
    // the ids are read from the same heading row.
    for (const char* file : {"gen5/picogreen_dest_plate1.txt", "gen5/picogreen1.xlsx"}) {
        SCOPED_TRACE(file);
        const RawGrid grid = exportGrid(file);
        // Row 0 holds the headings and rows 1 to 96 the wells, one line for each. Columns 2 and 3
        // leave out the ids on purpose, so the reader has to look beyond the region it was given.
        auto layout = embeddedLayoutFromTable(grid, Region{0, 96, 2, 3}, 96);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->assignments.size(), 96u);
        EXPECT_EQ(at(*layout, "A1").role, "standard");
        EXPECT_EQ(at(*layout, "A2").sampleId, "STD1");
        EXPECT_EQ(at(*layout, "A2").concentration, 100);
        // A standard of concentration 0 keeps its 0; it is neither dropped nor turned into a
        // blank.
        EXPECT_EQ(at(*layout, "H2").concentration, 0);
        EXPECT_EQ(at(*layout, "A4").role, "unknown");
        EXPECT_EQ(at(*layout, "A4").sampleId, "SPL1");
        EXPECT_EQ(at(*layout, "A4").dilutionFactor, 0.01); // Conc/Dil 100: a fraction of neat strength
    }
}

TEST(EmbeddedLayout, BmgTableGivesStandardsSamplesBlanksAndDilutionFactors)
{
    // SMART Control's "Table End point" sheet: one column per well, the
    // Content, Standard Concentrations [ng/mL] and Dilutions rows under Well.
    // Either layout block found in it (the concentrations or the dilutions)
    // gives the whole layout.
    const ImportProposal p =
        parseFile(readImportFile(test::fixturePath("exports/clariostar/fluorescence_endpoint_example2.xlsx")));
    ASSERT_EQ(p.plates.size(), 1u);
    ASSERT_TRUE(p.plates[0].layout);
    const Layout& layout = *p.plates[0].layout;
    EXPECT_EQ(layout.assignments.size(), 96u);
    EXPECT_EQ(at(layout, "A1").role, "standard");
    EXPECT_EQ(at(layout, "A1").sampleId, "S1");
    EXPECT_EQ(at(layout, "A1").concentration, 1000);
    EXPECT_EQ(at(layout, "A1").unit, "ng/mL");
    EXPECT_EQ(at(layout, "H3").concentration, 0.06);
    EXPECT_EQ(at(layout, "B4").role, "unknown");
    EXPECT_EQ(at(layout, "B4").sampleId, "X2");
    EXPECT_EQ(at(layout, "B4").dilutionFactor, 1000); // a factor, not a fraction
    // A sample without a dilution stays without one. The reader does not fill in a factor of 1.
    EXPECT_EQ(at(layout, "A10").dilutionFactor, std::nullopt);
    EXPECT_EQ(at(layout, "H12").role, "blank");
}

TEST(EmbeddedLayout, TheLayoutCsvWrittenFromAnEmbeddedLayoutReadsBackTheSame)
{
    struct Case {
        const char* file;
        const char* title;
        PlateFormat format;
    };
    for (const Case& c : {Case{"gen5/endpoint_stdcurve_multiplate.txt", "Layout", 96},
                          Case{"softmax/MD_SMP_absorbance_endpoint_example01.txt", "Group: Standards", 96},
                          Case{"quantstudio/2019-04-25_124559-GAPDH.csv", "Well", 96},
                          Case{"quantstudio/example_quantsudio_results_only.txt", "Well", 96}}) {
        SCOPED_TRACE(c.file);
        const RawGrid grid = exportGrid(c.file);
        auto layout = embeddedLayoutFromTable(grid, sectionAfter(grid, c.title), c.format);
        ASSERT_TRUE(layout);
        // The text is written and read with the same format, since well labels depend on it. The
        // errors are checked apart from the assignments, so a line that was complained about
        // cannot go unnoticed.
        const LayoutCsvParse back = parseLayoutCsv(layoutToCsv(*layout, c.format), c.format);
        EXPECT_TRUE(back.errors.empty()) << (back.errors.empty() ? "" : back.errors.front());
        EXPECT_EQ(back.assignments, layout->assignments);
    }
}

// A Gen5 plate as the file alone gives it: the raw read, the embedded layout
// and the instrument's [Concentration] values.
Plate gen5Plate(const RawGrid& grid, int plate)
{
    // Expects a 0-based plate number: plate 0 gets the id "p0" but the name "Plate 1". The number
    // also selects the n-th Results and the n-th Layout section, so both must follow the same
    // order in the file.
    Plate p;
    p.id = "p" + std::to_string(plate);
    p.name = "Plate " + std::to_string(plate + 1);
    const Region results = sectionAfter(grid, "Results", plate);
    Read read;
    read.id = "r";
    read.label = "630 nm";
    // The optional is read without a check, so this works only for a file whose Results section
    // has this row. The same section is read again below, without a row name, for the instrument's
    // own concentrations.
    read.values = gen5ResultsFromTable(grid, results, 96, "630nmAbsRead:630")->values;
    p.reads = {read};
    p.layout = gen5LayoutFromTable(grid, sectionAfter(grid, "Layout", plate), 96);
    p.instrumentResults = gen5ResultsFromTable(grid, results, 96);
    return p;
}

TEST(EmbeddedLayout, Gen5PlatesAnalysedFromTheFileAloneAgreeWithTheInstrument)
{
    const RawGrid grid = exportGrid("gen5/endpoint_stdcurve_multiplate.txt");
    QuantConfig config;
    config.modelId = "linear";
    for (int plate = 0; plate < 3; ++plate) {
        SCOPED_TRACE(plate);
        const Plate p = gen5Plate(grid, plate);
        const QuantResult result = analyzeQuant(p, config);
        // 72 sample wells in triplicate make 24 samples, because each dilution has a name of its
        // own and so counts as a sample.
        ASSERT_EQ(result.unknowns.size(), 24u); // SPL1:1 … SPL6:4, three wells each
        for (const UnknownSample& u : result.unknowns) {
            SCOPED_TRACE(u.sampleId);
            ASSERT_EQ(u.wells.size(), 3u);
            // The instrument's [Concentration] ÷ the Conc/Dil fraction.
            double theirs = 0;
            for (int well : u.wells) {
                theirs += *p.instrumentResults->values[static_cast<size_t>(well)] / 3.0;
            }
            // The file gives the concentration in the well as diluted, the analysis that of the
            // neat sample. Well B4 reads 615.476 at a factor of 2, which is 1230.952 before
            // dilution. Without this step just the undiluted samples would agree.
            theirs *= u.dilutionFactor;
            ASSERT_TRUE(u.interp.finalConcentration);
            EXPECT_NEAR(*u.interp.finalConcentration / theirs, 1.0, 0.005);
        }
        ASSERT_TRUE(result.instrumentAgreement);
        const InstrumentAgreement& agreement = *result.instrumentAgreement;
        EXPECT_EQ(agreement.samples.size(), 24u);
        EXPECT_LT(agreement.worstRelativeDifference, 0.005);
        // Holds for any set of differences, so it guards against the two figures being mixed up
        // and says nothing about the fit.
        EXPECT_LE(agreement.medianRelativeDifference, agreement.worstRelativeDifference);
        EXPECT_FALSE(agreement.warning);
        EXPECT_TRUE(text::startsWith(instrumentAgreementLine(agreement), "Agreement with the instrument: median "));
    }
    // Plate 1's first sample, neat: about 1231 as the instrument has it.
    const QuantResult first = analyzeQuant(gen5Plate(grid, 0), config);
    EXPECT_EQ(first.unknowns[0].sampleId, "SPL1:1");
    EXPECT_NEAR(*first.unknowns[0].interp.finalConcentration, (1230.953 + 1209.038 + 1217.546) / 3, 5.0);
    // The second sample is SPL2:1 and not SPL1:2, so the list is not sorted by name.
    EXPECT_EQ(first.unknowns[1].sampleId, "SPL2:1");
    // Much tighter than the tolerance of 5.0 above: this is the plain mean of three numbers from
    // the file, about 1219.18, with no curve fit in between.
    EXPECT_NEAR(first.instrumentAgreement->samples[0].instrumentConcentration, (1230.953 + 1209.038 + 1217.546) / 3,
                1e-9);
}

TEST(EmbeddedLayout, SoftMaxPlateAnalysedFromTheFileAloneAgreesWithTheInstrument)
{
    // The Samples group's "Result" column is InterpX of its 4-parameter
    // standard curve: the plate's layout and the instrument's numbers both
    // come from the groups, and a 4PL fit of the same standards gives them back.
    const ImportProposal proposal =
        parseFile(readImportFile(test::fixturePath("exports/softmax/softmaxpro_example_reduced.txt")));
    ASSERT_EQ(proposal.plates.size(), 1u);
    const ProposedPlate& proposed = proposal.plates[0];
    ASSERT_TRUE(proposed.layout);
    // Checked before the values are read below, since both the layout and the results of a
    // proposed plate are optional.
    ASSERT_TRUE(proposed.instrumentResults);
    EXPECT_EQ(proposed.instrumentResults->label, "Result");
    EXPECT_EQ(proposed.instrumentResults->values[static_cast<size_t>(labelToIndex("B3", 96))], 113.062);
    EXPECT_EQ(proposed.instrumentResults->values[static_cast<size_t>(labelToIndex("H8", 96))], 1.601);
    Plate p;
    p.id = "p";
    p.name = "Plate1";
    Read read;
    read.id = "r";
    read.label = "Plate1";
    // The readings come from the first block of the proposal, while the layout and the
    // instrument's results come from the proposed plate. Together they make the Plate that
    // analyzeQuant expects.
    read.values = proposal.blocks[0].values;
    p.reads = {read};
    p.layout = *proposed.layout;
    p.instrumentResults = proposed.instrumentResults;
    QuantConfig config;
    config.modelId = "fourPL";
    const QuantResult result = analyzeQuant(p, config);
    ASSERT_TRUE(result.instrumentAgreement);
    const InstrumentAgreement& agreement = *result.instrumentAgreement;
    // The Samples group's 30 and the two spike groups', each named with its
    // group: the spikes' "01" is not the samples' "01".
    EXPECT_EQ(agreement.samples.size(), 32u);
    // The median is held ten times tighter than the worst sample, so a few samples may lie further
    // off while the bulk has to match closely.
    EXPECT_LT(agreement.medianRelativeDifference, 0.0005);
    EXPECT_LT(agreement.worstRelativeDifference, 0.005);
    // Finds a sample by its name, because the order of the list is not what is tested here. An
    // unknown name fails the test and then gives the first sample, so number mismatches reported
    // after such a failure mean nothing.
    auto sample = [&](const std::string& id) {
        auto it = std::find_if(agreement.samples.begin(), agreement.samples.end(),
                               [&](const auto& s) { return s.sampleId == id; });
        EXPECT_NE(it, agreement.samples.end()) << id;
        return it == agreement.samples.end() ? agreement.samples.front() : *it;
    };
    // Sample 08, wells A5 and A6: 19.769 and 19.002 as the instrument has them.
    EXPECT_NEAR(sample("08").instrumentConcentration, (19.769 + 19.002) / 2, 1e-9);
    // This is the analysis's own figure. The instrument's two wells average 19.3855, so the fit
    // has to come within about 0.005 of it.
    EXPECT_NEAR(sample("08").concentration, 19.385, 0.005);
    EXPECT_NEAR(sample("Matrix_Spike_1 01").instrumentConcentration, (41.958 + 41.876) / 2, 1e-9);
    EXPECT_NEAR(sample("Matrix_Spike_2 01").instrumentConcentration, (5.292 + 5.116) / 2, 1e-9);
    // The samples of the main group keep their plain names; the spikes above and the control below
    // carry the name of their group in front.
    EXPECT_EQ(at(p.layout, "B3").sampleId, "01");
    // The two wells of the Control group, which makes no block of its own.
    EXPECT_EQ(at(p.layout, "G1").role, "positiveControl");
    EXPECT_EQ(at(p.layout, "G2").sampleId, "Control 01");
}

TEST(EmbeddedLayout, OneNameOverFourDilutionsIsPooledWithAWarningNamingIt)
{
    const RawGrid grid = exportGrid("gen5/endpoint_stdcurve_multiplate.txt");
    Plate plate = gen5Plate(grid, 0);
    for (auto& [well, spec] : plate.layout.assignments) {
        // The colon belongs to the prefix, so a name such as SPL10:1 would not be renamed along
        // with the four dilutions of SPL1.
        if (spec.sampleId && text::startsWith(*spec.sampleId, "SPL1:")) {
            spec.sampleId = "SPL1";
        }
    }
    QuantConfig config;
    config.modelId = "linear";
    const QuantResult result = analyzeQuant(plate, config);
    // Still one sample of 12 wells at the first well's dilution, as stored
    // files and results rely on, but not without a word.
    ASSERT_EQ(result.unknowns[0].sampleId, "SPL1");
    EXPECT_EQ(result.unknowns[0].wells.size(), 12u);
    // Far below the neat value of about 1219, because the twelve wells are averaged as if they
    // were equally strong. Dilutions of 1, 2, 4 and 8 average (1 + 0.5 + 0.25 + 0.125) / 4 =
    // 0.46875 of neat strength, and 0.46875 x 1219 is about 571.5.
    EXPECT_NEAR(*result.unknowns[0].interp.finalConcentration, 571.5, 1.0);
    // The warning is compared word for word. It lists each dilution once and the first eight
    // wells, and shortens the other four to an ellipsis.
    EXPECT_NE(std::find(result.warnings.begin(), result.warnings.end(),
                        "Sample SPL1 has wells at different dilutions (1, 2, 4, 8; A4, A5, A6, B4, B5, B6, C4, C5, "
                        "\u2026), which are pooled as one at the first well's dilution; name each dilution, e.g. "
                        "SPL1:2."),
              result.warnings.end());
}

// A small Gen5 layout table, rows joined by '\n' and cells by '\t'.
RawGrid gridOf(std::initializer_list<const char*> rows)
{
    // The rows need not be equally long. A row that starts with a tab has an empty first cell, the
    // place where the row letters stand in a Gen5 table.
    RawGrid grid;
    for (const char* row : rows) {
        RawRow cells;
        for (const auto& cell : text::split(row, '\t')) {
            cells.push_back(cell);
        }
        grid.push_back(cells);
    }
    return grid;
}

TEST(EmbeddedLayout, ControlsPlainSampleNamesAndDilutionColumns)
{
    // Deliberately larger than the small tables below, so the readers must stop at the end of the
    // grid and not at the end of the region.
    const Region all{0, 50, 0, 20};
    const Layout gen5 = gen5LayoutFromTable(
        gridOf({"Layout", "\t1\t2\t3\t4", "A\tCTL1\tSPL7\tBLK\t\tWell ID", "\t50\t0.25\t\t\tConc/Dil"}), all, 96);
    // Three of the four columns have an id; the empty fourth one assigns nothing.
    EXPECT_EQ(gen5.assignments.size(), 3u);
    EXPECT_EQ(gen5.assignments.at(0).role, "positiveControl");
    EXPECT_EQ(gen5.assignments.at(0).sampleId, "CTL1");
    // One Conc/Dil row serves two purposes, and the role decides which. Under a control, 50 is a
    // concentration. Under a sample, 0.25 is a fraction of neat strength and becomes a factor of 1
    // / 0.25 = 4, with no concentration set.
    EXPECT_EQ(gen5.assignments.at(0).concentration, 50.0);
    EXPECT_EQ(gen5.assignments.at(1).sampleId, "SPL7");
    EXPECT_EQ(gen5.assignments.at(1).dilutionFactor, 4.0);
    EXPECT_FALSE(gen5.assignments.at(1).concentration);
    EXPECT_EQ(gen5.assignments.at(2).role, "blank");

    // A SoftMax Pro group's dilution column is a factor, carried down its replicates.
    const Layout softMax = softMaxGroupLayoutFromTable(
        gridOf({"Group: Unknowns", "Sample\tWells\tDilution", "S1\tA1\t10", " \tA2\t ", "S2\tB1\t"}), all, 96);
    EXPECT_EQ(softMax.assignments.at(0).dilutionFactor, 10.0);
    EXPECT_EQ(softMax.assignments.at(1).dilutionFactor, 10.0);
    // A row with a blank name continues the sample above it, so A2 takes over both the name and
    // the dilution of S1.
    EXPECT_EQ(softMax.assignments.at(1).sampleId, "S1");
    // Index 12 is B1, where S2 begins. A new name ends the carrying down, so S2 does not inherit
    // the 10 of S1.
    EXPECT_FALSE(softMax.assignments.at(12).dilutionFactor);
    const Layout blanks = softMaxGroupLayoutFromTable(gridOf({"Group: Blanks", "Sample\tWells", "B\tH12"}), all, 96);
    EXPECT_EQ(blanks.assignments.at(95).role, "blank");
    // The table calls this well "B", but a blank is stored without a sample name.
    EXPECT_FALSE(blanks.assignments.at(95).sampleId);
}

TEST(EmbeddedLayout, ATableThatContradictsItselfIsRefusedWithASentence)
{
    const Region all{0, 50, 0, 20};
    struct Case {
        const char* name;
        RawGrid grid;
        const char* message;
    };
    // Tables of the right form whose content cannot be true. The sentences are compared in full,
    // because they have to name the cell, row or standard that a user must look for in the file.
    const std::vector<Case> cases = {
        {"a concentration that is not a number",
         gridOf({"Layout", "\t1\t2\t3", "A\tSTD1\tSTD1\tSPL1\tWell ID", "\t100\tabc\t1\tConc/Dil"}),
         "The layout table gives \u201cabc\u201d as the concentration of well A2, which is not a number."},
        {"a row listed twice",
         gridOf({"Layout", "\t1\t2", "A\tSTD1\tSTD1\tWell ID", "\t100\t100\tConc/Dil", "A\tSPL1\tSPL1\tWell ID"}),
         "Row A is listed twice in the layout table."},
        {"one standard with two concentrations",
         gridOf({"Layout", "\t1\t2", "A\tSTD1\tSTD1\tWell ID", "\t100\t50\tConc/Dil"}),
         "Standard STD1 has two concentrations in the layout table (wells A1 and A2)."},
        {"a dilution of zero", gridOf({"Layout", "\t1\t2", "A\tSPL1\tSPL1\tWell ID", "\t0\t1\tConc/Dil"}),
         "The layout table gives \u201c0\u201d as the dilution of well A1, which is not a fraction above 0."},
        {"more columns than the plate", gridOf({"Layout", "\t1\t2\t3\t4\t5\t6\t7", "A\tSPL1\tSPL1\tWell ID"}),
         "The layout table has 7 columns, more than the plate's 6."},
        {"no ids", gridOf({"Layout", "\t1\t2", "A\t\t\tWell ID"}), "The layout table holds no well ids."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 24-well plate has 6 columns, so seven column numbers are one too many there, while a
        // 96-well plate would take them. The choice hangs on the text of the case's name, so
        // renaming that case means changing this line too.
        const PlateFormat format = std::string(c.name) == "more columns than the plate" ? 24 : 96;
        EXPECT_THROW_MSG(gen5LayoutFromTable(c.grid, all, format), c.message);
    }
    EXPECT_THROW_MSG(
        softMaxGroupLayoutFromTable(
            gridOf({"Group: Standards", "Sample\tStandard Value\tWells", "01\t10\tA1", " \t \tA1"}), all, 96),
        "Well A1 is listed twice in the group table \u201cStandards\u201d.");
    EXPECT_THROW_MSG(softMaxGroupLayoutFromTable(
                         gridOf({"Group: Standards", "Sample\tStandard Value\tWells", "01\tten\tA1"}), all, 96),
                     "The layout table gives \u201cten\u201d as the concentration of well A1, which is not a number.");
    EXPECT_THROW_MSG(
        qpcrLayoutFromTable(gridOf({"Well\tSample Name\tTask\tQuantity", "A1\tx\tSTANDARD\t10", "A1\tx\tSTANDARD\t20"}),
                            all, 96),
        "Well A1 is listed twice in the layout table, with different contents.");
    // Each of the two tables is sound by itself, and the clash over A1 shows when they are joined.
    // They also have no "Layout" title, which the reader accepts.
    EXPECT_THROW_MSG(combineEmbeddedLayouts({gen5LayoutFromTable(gridOf({"\t1", "A\tBLK\tWell ID"}), all, 96),
                                             gen5LayoutFromTable(gridOf({"\t1", "A\tSPL1\tWell ID"}), all, 96)},
                                            96),
                     "Well A1 is listed twice in the layout tables, with different contents.");
    // A well label off the plate is refused; a summary row among the wells is not a well.
    EXPECT_THROW_MSG(
        qpcrLayoutFromTable(gridOf({"Well\tSample Name\tTask", "A1\tx\tUNKNOWN", "M13\tx\tUNKNOWN"}), all, 96),
        "The layout table names well M13, which is not on a 96-well plate.");
    const Layout withSummary = softMaxGroupLayoutFromTable(
        gridOf({"Group: Unknowns", "Sample\tWells\tConc", "01\tA1\t5", "\tAverage\t5"}), all, 96);
    // "Average" does not have the form of a well label, so its row is passed over. M13 above does
    // have it, and a real label beyond row H is an error.
    EXPECT_EQ(withSummary.assignments.size(), 1u);
    // Tables of the right kind that assign nothing are no layout to the
    // dispatcher, and a Sample/Well table without a group title is not a group.
    EXPECT_FALSE(embeddedLayoutFromTable(gridOf({"Layout", "\t1\t2", "A\t\t\tWell ID"}), all, 96));
    // A1 is listed but has no task, so the table assigns nothing and the dispatcher gives no
    // layout.
    EXPECT_FALSE(embeddedLayoutFromTable(gridOf({"Well\tSample Name\tTask", "A1\tx\t"}), all, 96));
    EXPECT_FALSE(embeddedLayoutKind(gridOf({"Sample\tWell\tValue", "Average\tA1\t5"}), all));
    // One row per target of a well that agree are one assignment.
    const Layout multiplex = qpcrLayoutFromTable(
        gridOf({"Well\tSample Name\tTask\tQuantity", "A1\tx\tUNKNOWN\t", "A1\tx\tUNKNOWN\t", "A2\t\tNTC\t"}), all, 96);
    // The two equal lines of A1 count as one, and A2 is the second. The same well with different
    // quantities was refused above.
    EXPECT_EQ(multiplex.assignments.size(), 2u);
}

TEST(EmbeddedLayout, EveryRealExportReadsAsATableOrNotWithinTheTimeBound)
{
    // The whole sheet as the region: a table that is one of the three kinds
    // reads or is refused with a sentence; nothing else escapes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::fixturePath("exports"))) {
        if (!entry.is_regular_file() || entry.path().filename() == "PROVENANCE.md") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        RawGrid grid;
        try {
            grid = parseFile(readImportFile(entry.path())).raw;
        } catch (const Error&) {
            // An export that the import itself refuses has no table to try and is passed over
            // without failing the test.
            continue;
        }
        // An empty grid gives -1 for the last row and the last column. Such a region must be read
        // as holding nothing.
        const Region all{0, static_cast<int>(grid.size()) - 1, 0, static_cast<int>(widestRow(grid)) - 1};
        const std::clock_t start = std::clock();
        std::string outcome;
        // The plate size is not known from the sheet alone, so both are tried on each file. For at
        // least one of them the labels may not fit, which has to end in a refusal or in no layout.
        for (PlateFormat format : {96, 384}) {
            outcome += " [" + std::to_string(format) + ": ";
            try {
                auto layout = embeddedLayoutFromTable(grid, all, format);
                outcome += layout ? std::to_string(layout->assignments.size()) + " wells laid out" : "no layout";
            } catch (const Error& e) {
                // A refusal is shown to the user, so it has to be a full sentence. The closing
                // full stop is what can be checked for any message.
                EXPECT_TRUE(text::endsWith(e.what(), ".")) << e.what();
                outcome += e.what();
            }
            // Stands outside the try on purpose: reading results must give an empty optional where
            // there are none, and an exception here fails the test.
            auto results = instrumentResultsFromTable(grid, all, format);
            outcome += results ? "; results \"" + results->label + "\"]" : "]";
        }
        if (std::getenv("KESTRINE_IMPORT_SURVEY") != nullptr) {
            std::cout << entry.path().filename().string() << ":" << outcome << "\n";
        }
        // Processor time and not time on the clock, so a busy machine does not fail the test. It
        // covers both formats together but not the parsing of the file, which was done before the
        // start was taken.
        const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_LT(ms, 1000.0 * test::timeFactor);
    }
}

TEST(EmbeddedLayout, MalformedTablesNeverCrash)
{
    // There is nothing to compare here: the test passes if no call crashes, hangs or throws
    // anything but an Error. The tables lack rows, columns or cells that the readers look for, or
    // name wells and rows that do not exist.
    const std::vector<RawGrid> grids = {
        {},
        gridOf({"Layout"}),
        gridOf({"\t1\t2", "ZZ\tSTD1", "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tConc/Dil"}),
        gridOf({"Well\tTask", "Q99\tUNKNOWN", "A1"}),
        gridOf({"Sample\tWells", "01\tA1\tA1\tA1"}),
    };
    for (const auto& grid : grids) {
        // The second region reaches far beyond the grid on both sides, and a loop that trusted its
        // bounds would read outside the table or run for a very long time. The third is reversed,
        // with its last row and column before the first.
        for (const Region& region : {Region{0, 10, 0, 10}, Region{-5, 1000000, -3, 1 << 30}, Region{5, 2, 3, 1}}) {
            // An Error is a permitted answer for the layout readers. If the first call throws one,
            // the second is skipped in that round. The results reader after the block has no such
            // leave and must return normally.
            try {
                (void)embeddedLayoutFromTable(grid, region, 96);
                (void)gen5LayoutFromTable(grid, region, 384);
            } catch (const Error&) {
            }
            (void)instrumentResultsFromTable(grid, region, 96);
        }
    }
}

} // namespace
} // namespace kestrine
