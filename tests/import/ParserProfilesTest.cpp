/*
 * Checks how an import table is matched to an instrument profile and what that match changes in
 * the detected blocks. The tables are raw grids built from short texts or filler rows, so no
 * fixture file is read. The cases pin the profile list and the choice of a profile, then the same
 * choice on grids of several mebibytes, and last the confidence, labels and notes that a chosen
 * profile adds to the blocks from detectBlocks. The cases share no state and can run in any order.
 */
#include "import/ParserProfiles.h"

#include "ImportTestGrids.h"
#include "import/GridDetection.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

using test::gridOf;
using test::matrixText;

// Order matters because selection takes the first profile that matches: a text with both the gen5
// and the softmax signatures must give gen5. Comparing the whole list also catches an added or
// missing id.
TEST(ParserProfiles, EightProfilesInTheirOrder)
{
    std::vector<std::string> ids;
    for (const auto& p : parserProfiles()) {
        ids.push_back(p.id);
        EXPECT_EQ(p.version, "1.0.0");
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"gen5", "softmax", "magellan", "skanit", "clariostar", "cfx",
                                             "quantstudio", "generic"}));
}

TEST(ParserProfiles, SignaturesSelectTheFirstMatchingProfile)
{
    struct Case {
        std::string text;
        std::string id;
    };
    // Near misses sit beside matches. One signature alone is not enough for gen5: "Software
    // Version" gives generic until "Plate Number" or a "Read 1:450" joins it. The empty text makes
    // a grid without rows, which must still give a profile.
    const Case cases[] = {
        {"Software Version,3.1\nPlate Number,1\n", "gen5"},
        {"Software Version,3.1\n", "generic"},
        {"Experiment File Path:,C:\\x\nRead 1:450\n", "gen5"},
        {"READ   2 :  630\nsoftware version\n", "gen5"},
        {"Read 1:4500\nsoftware version\n", "generic"}, // no word boundary after three digits
        {"##BLOCKS= 2\nPlate:,Plate1\n", "softmax"},
        {"x,##blocks= 1\n~End\n", "softmax"},
        {"##BLOCKS= 2\n~end\n", "generic"}, // "~End" is case-sensitive
        {"a,Plate:,x\n~End\n", "generic"},  // "Plate:" only at a line start
        {"Software Version,1\nPlate Number,2\n##BLOCKS= 1\n~End\n", "gen5"},
        {"Magellan,7\n<>\n", "magellan"},
        {"Magellan,7\n<>,1,2,3\n", "generic"},
        {"Date of measurement,x\n<>\n", "magellan"},
        {"SkanIt Software\nPhotometric1\n", "skanit"},
        {"MARS,Testname: x\n", "clariostar"},
        {"MARSX,Testname: x\n", "generic"},
        {"mars,ID1,x\n", "generic"}, // MARS is case-sensitive
        {"User: MARS\nID1: 5\n", "clariostar"},
        {"Well,Fluor,Content,Cq\n", "cfx"},
        {"Well,Fluor\n", "generic"},
        {"well,FLUOR,Cq\n", "generic"},     // Well must be exact case: only two hits
        {"well,FLUOR,content,Cq\n", "cfx"}, // Fluor and Content in any case
        {"Well,Fluor,Content,Cq\nBlock Type,96\n[Results]\n", "cfx"},
        {"Block Type,96-Well\n[Results]\n", "quantstudio"},
        {"Block Type,96-Well\nWell,CT\n", "quantstudio"},
        {"", "generic"},
        // Signatures in any case, the last one at the very end of the text.
        {"x\nSOFTWARE VERSION,1\npLaTe NuMbEr", "gen5"},
        {"##BLOCKS= 2\nPLATE:,x\n", "softmax"},
        {"Software Version,1\nxread 1:450\n", "generic"}, // "read" inside a word
        {"Software Version,1\nrreaD 1:450\n", "generic"},
        {"Software Version,1\nx,rEaD 1:450\n", "gen5"},
        {"Software Version,1\nPlate Numbe", "generic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(selectParserProfile(gridOf(c.text)).id, c.id);
    }
}

// A table of several mebibytes is searched a part at a time: signatures in
// any part, and a "Read 1:450" whose line end falls where a part would end,
// are found as in the whole text.
TEST(ParserProfiles, ALargeTableIsSearchedInParts)
{
    // Filler rows of 16 bytes with their line end, up to `bytes`.
    auto filler = [](RawGrid& grid, size_t bytes) {
        // One row counts 6 + 1 + 8 + 1 = 16 bytes: two cells, the separator and the line end.
        // Other sizes would be rounded down, so the sizes passed in are multiples of 16.
        for (size_t i = 0; i < bytes / 16; ++i) {
            grid.push_back(RawRow{"filler", "0.123456"});
        }
    };
    auto rows = [](RawGrid& grid, std::initializer_list<std::string> cells) {
        for (const auto& cell : cells) {
            grid.push_back(RawRow{cell});
        }
    };
    struct Case {
        std::string name;
        RawGrid grid;
        std::string id;
        std::string note;
    };
    std::vector<Case> cases;
    {
        RawGrid g;
        // Filling stops 16 bytes short of 2^20, after 65,535 rows. The next row is 25 characters
        // long and crosses the mebibyte mark, and the read signature continues on the row after
        // it. Losing the text on either side of that line end would leave only "Software Version"
        // and give generic.
        filler(g, (1u << 20) - 16);
        rows(g, {"01234567890123456789 Read", "1:450"}); // "read" ends the first mebibyte
        filler(g, 2u << 20);
        rows(g, {"Software Version"});
        cases.push_back({"a read split across a part's end", std::move(g), "gen5", ""});
    }
    {
        RawGrid g;
        rows(g, {"Plate Number"});
        // The two gen5 signatures lie more than 3 MiB apart, so hits must be added up over the
        // whole table, not judged within one part.
        filler(g, 3u << 20);
        rows(g, {"Experiment File Path:"});
        cases.push_back({"first and last part", std::move(g), "gen5", ""});
    }
    {
        RawGrid g;
        rows(g, {"##BLOCKS= 1"});
        filler(g, 2u << 20);
        rows(g, {"~End"});
        filler(g, 2u << 20);
        rows(g, {"PATHCHECK"});
        cases.push_back({"softmax and its refinement", std::move(g), "softmax",
                         "SoftMax Pro PathCheck (path-length correction) may already be applied to these values."});
    }
    {
        RawGrid g;
        filler(g, 3u << 20);
        rows(g, {"SparkControl"});
        cases.push_back({"an extra signature in the last part", std::move(g), "magellan",
                         "Recognised as a Tecan export by the header text \"SparkControl\"."});
    }
    {
        RawGrid g;
        // The words are split by a line end at the start and appear whole only at the end of the
        // table. Neither place may count, so the profile stays generic and no note is added.
        rows(g, {"Measurement"});
        rows(g, {"results"});
        filler(g, 2u << 20);
        rows(g, {"Measurement results"});
        cases.push_back({"an opening signature only at the start", std::move(g), "generic", ""});
    }
    {
        // One row longer than a part is searched in place, in any case.
        RawGrid g;
        g.push_back(RawRow{"x SOFTWARE VERSION " + std::string(3u << 20, 'x'), "READ 1 : 450"});
        cases.push_back({"one long row", std::move(g), "gen5", ""});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two routes must agree: signatures found in the joined text, and signatures found from
        // the grid itself.
        EXPECT_EQ(selectParserProfile(findSignatures(gridText(c.grid))).id, selectParserProfile(c.grid).id);
        // A default block carries no notes, so the notes compared below are exactly those the
        // profile added.
        DetectedBlock block;
        const ProfiledBlocks profiled = applyParserProfileForImport({block}, c.grid);
        EXPECT_EQ(profiled.profile->id, c.id);
        EXPECT_EQ(profiled.blocks[0].notes,
                  c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    }
}

TEST(ParserProfiles, BonusAndRefinements)
{
    // A bare island in a recognised file reaches 0.65; a complete matrix 1.
    std::string island = "\n,1,2,3\n,4,5,6\n\n";
    // The same two tables are read with and without the gen5 lines. The plain ones score 0.5 and
    // 0.85, the recognised ones 0.65 and 1, so recognition adds 0.15 to each.
    RawGrid gen5 = gridOf("Software Version,3\nPlate Number,1\n" + island + "\n" + matrixText(12, "ABCDEFGH"));
    auto profiled = applyParserProfile(detectBlocks(gen5), gen5);
    EXPECT_EQ(profiled.profile->id, "gen5");
    ASSERT_EQ(profiled.blocks.size(), 2u);
    EXPECT_NEAR(profiled.blocks[0].confidence, 0.65, 1e-12);
    EXPECT_DOUBLE_EQ(profiled.blocks[1].confidence, 1.0);

    RawGrid plain = gridOf(island + "\n" + matrixText(12, "ABCDEFGH"));
    auto generic = applyParserProfile(detectBlocks(plain), plain);
    EXPECT_EQ(generic.profile->id, "generic");
    EXPECT_DOUBLE_EQ(generic.blocks[0].confidence, 0.5);
    EXPECT_DOUBLE_EQ(generic.blocks[1].confidence, 0.85);

    const std::string pathNote =
        "SoftMax Pro PathCheck (path-length correction) may already be applied to these values.";
    RawGrid softmax = gridOf("##BLOCKS= 1\nPlate:,P1,PATHCHECK on\n" + matrixText(12, "ABCDEFGH") + "~End\n");
    auto sm = applyParserProfile(detectBlocks(softmax), softmax);
    ASSERT_EQ(sm.blocks.size(), 1u);
    EXPECT_EQ(sm.blocks[0].notes.back(), pathNote);
    RawGrid softmaxPlain = gridOf("##BLOCKS= 1\nPlate:,P1\n" + matrixText(12, "ABCDEFGH") + "~End\n");
    EXPECT_TRUE(applyParserProfile(detectBlocks(softmaxPlain), softmaxPlain).blocks[0].notes.empty());

    std::string cfxText = "Well,Fluor,Target,Content,Sample,Cq\n";
    for (char r = 'A'; r <= 'H'; ++r) {
        for (int c = 1; c <= 12; ++c) {
            // Only A1 has the target GAPDH and the other 95 wells have ACTB, which shows that the
            // label follows the first well and not the most frequent target.
            cfxText += std::string(1, r) + std::to_string(c) + ",SYBR," + (r == 'A' && c == 1 ? "GAPDH" : "ACTB")
                       + ",Unkn,S1,2" + std::to_string(c) + ".5\n";
        }
    }
    RawGrid cfx = gridOf(cfxText);
    auto refined = applyParserProfile(detectBlocks(cfx), cfx);
    EXPECT_EQ(refined.profile->id, "cfx");
    ASSERT_EQ(refined.blocks.size(), 1u);
    EXPECT_EQ(refined.blocks[0].label, "Cq (GAPDH)");
    EXPECT_EQ(refined.blocks[0].notes, std::vector<std::string>{"Target column identifies this read as \"GAPDH\"."});
    EXPECT_DOUBLE_EQ(refined.blocks[0].confidence, 1.0);
}

} // namespace
} // namespace kestrine
