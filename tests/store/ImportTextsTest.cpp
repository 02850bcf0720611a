/*
 * Checks the sentences and labels shown during an import by comparing whole strings, with blocks,
 * proposals and notices built by hand, so no file is parsed and no store is involved. Row numbers,
 * plurals, rounding and the choice between label, wavelength and time are all settled in the
 * functions under test. Several cases change one block step by step, so the order of their lines
 * matters.
 */
#include "store/ImportTexts.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// Rows are zero-based and inclusive. The columns stay at 1 to 12 even for a 384-well block,
// because the texts checked here use only the rows and the format.
DetectedBlock blockAt(int r0, int r1, PlateFormat format = 96)
{
    DetectedBlock block;
    block.region = {r0, r1, 1, 12};
    block.format = format;
    return block;
}

TEST(ImportTexts, SelectionSummary)
{
    const std::vector<DetectedBlock> blocks{blockAt(2, 10), blockAt(13, 21), blockAt(30, 46, 384)};
    // No blocks at all and blocks with none selected are different situations, and each has its
    // own sentence.
    EXPECT_EQ(selectionSummary("plate.csv", {}, {}), "No plate grid was found in plate.csv.");
    EXPECT_EQ(selectionSummary("plate.csv", blocks, {}), "No reads selected from plate.csv yet.");
    // Rows are shown counting from 1, so 2 to 10 becomes 3 to 11.
    EXPECT_EQ(selectionSummary("plate.csv", blocks, {0}),
              "Found a 96-well plate with 1 read at rows 3\u201311 of plate.csv.");
    // Rows span every selected block, whatever the selection order.
    EXPECT_EQ(selectionSummary("plate.csv", blocks, {1, 0}),
              "Found a 96-well plate with 2 reads at rows 3\u201322 of plate.csv.");
    EXPECT_EQ(selectionSummary("run.xlsx", blocks, {2}),
              "Found a 384-well plate with 1 read at rows 31\u201347 of run.xlsx.");
}

TEST(ImportTexts, ReadLabelsAndDetails)
{
    // The same block gains a time, then a wavelength, then a label, and each one takes over from
    // the last. With none of them the label is just the index plus one.
    DetectedBlock block = blockAt(0, 7);
    EXPECT_EQ(readDisplayLabel(block, 0), "Read 1");
    block.timeSeconds = 2.5;
    EXPECT_EQ(readDisplayLabel(block, 1), "Read 2: t=2.5s");
    block.wavelengthNm = 450;
    EXPECT_EQ(readDisplayLabel(block, 2), "Read 3: 450 nm"); // the wavelength wins over the time
    block.label = "Lum 560";
    EXPECT_EQ(readDisplayLabel(block, 3), "Lum 560");

    struct Case {
        double confidence;
        const char* detail;
    };
    // Without a time the detail has no time part, so the cases below differ only in their
    // confidence.
    block.timeSeconds.reset();
    // Percentages are rounded to the nearest whole number: 0.645 is 64.5 and shows as 65, while
    // 0.994 shows as 99.
    for (const Case& c : {Case{0.5, "96-well \u00b7 matrix \u00b7 50% confidence"},
                          Case{0.645, "96-well \u00b7 matrix \u00b7 65% confidence"},
                          Case{0.994, "96-well \u00b7 matrix \u00b7 99% confidence"},
                          Case{1.0, "96-well \u00b7 matrix \u00b7 100% confidence"}}) {
        block.confidence = c.confidence;
        EXPECT_EQ(readDetail(block), c.detail) << c.confidence;
    }

    // A kinetic frame named by its read: the detail tells the frames apart
    // by their times; a frame named by its time says it once.
    block.timeSeconds = 90;
    EXPECT_EQ(readDetail(block), "96-well \u00b7 matrix \u00b7 t = 90 s \u00b7 100% confidence");
    block.label.reset();
    // The wavelength has to go as well as the label, or it would win over the time and the read
    // would not be named by its time.
    block.wavelengthNm.reset();
    EXPECT_EQ(readDisplayLabel(block, 0), "Read 1: t=90s");
    EXPECT_EQ(readDetail(block), "96-well \u00b7 matrix \u00b7 100% confidence");
}

TEST(ImportTexts, ImportedMessageAndTitles)
{
    // One read takes the singular and three the plural.
    EXPECT_EQ(importedMessage("Run 7", 96, 1),
              "\"Run 7\" \u2014 96-well, 1 read. The plate and its reads are saved. Next: lay out the plate.");
    EXPECT_EQ(importedMessage("Pasted data", 384, 3),
              "\"Pasted data\" \u2014 384-well, 3 reads. The plate and its reads are saved. Next: lay out the plate.");
    EXPECT_EQ(readingCaption("plate.csv"), "Reading plate.csv\u2026");
    EXPECT_EQ(readFailureTitle("plate.xlsx"), "Couldn't read plate.xlsx");
    // The suffix is added to the full name, so the original extension stays visible.
    EXPECT_EQ(redactedCopyName("plate.csv"), "plate.csv.redacted.txt");
}

} // namespace
} // namespace kestrine

namespace kestrine {
namespace {

// The region keeps its default, since the proposal summary shows formats and counts but no rows.
DetectedBlock blockOf(PlateFormat format)
{
    DetectedBlock block;
    block.format = format;
    return block;
}

TEST(ImportTexts, ProposalSummaryNamesFileInstrumentPlatesAndReads)
{
    ImportProposal proposal;
    proposal.parserId = "gen5";
    proposal.blocks = {blockOf(96), blockOf(384), blockOf(96)};
    // Index 9 names no block and is not counted, which leaves 2 of 3. The format 96 occurs twice
    // among the blocks but is listed once.
    EXPECT_EQ(proposalSummary("run 7.xlsx", proposal, {0, 2, 9}),
              (std::vector<ProposalSummaryLine>{{"File", "run 7.xlsx"},
                                                {"Instrument", "BioTek Gen5"},
                                                {"Plate format", "96-well, 384-well"},
                                                {"Reads", "2 of 3 selected"}}));
    // A parser id without a known display name is shown as it is.
    proposal.parserId = "someday";
    proposal.blocks.clear();
    const auto empty = proposalSummary("x.csv", proposal, {});
    EXPECT_EQ(empty[1].value, "someday");
    EXPECT_EQ(empty[2].value, "none found");
    EXPECT_EQ(empty[3].value, "0 of 0 selected");
    EXPECT_EQ(instrumentName("generic"), "Generic table");
}

TEST(ImportTexts, NoticesFoldIntoOneLineCountingEachNoticeOnce)
{
    const ImportIssue warning{"w", "Saturated wells.", std::nullopt, "warning"};
    const ImportIssue note{"n", "Kinetic read.", std::string("Pick one time point."), "info"};
    const ImportIssue error{"e", "Bad cell.", std::nullopt, "error"};
    EXPECT_EQ(noticesSummary({}), "");
    EXPECT_EQ(noticesSummary({note}), "1 notice about this file (1 note)");
    // Four notices go in but the repeated note counts once, which makes three. The counts run from
    // error to note whatever order the notices came in.
    EXPECT_EQ(noticesSummary({warning, note, note, error}), "3 notices about this file (1 error, 1 warning, 1 note)");
}

} // namespace
} // namespace kestrine
