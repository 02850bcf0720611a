// The plates of an export: where each plate's section opens and what it is
// called, from small tables and from a real BMG LABTECH workbook of two runs.

#include "import/ExportPlates.h"
#include "import/FileIntake.h"

#include "ImportTestGrids.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

using test::gridOf;

std::vector<std::string> names(const std::vector<PlateMarker>& markers)
{
    std::vector<std::string> out;
    for (const PlateMarker& marker : markers) {
        out.push_back(marker.name);
    }
    return out;
}

TEST(ExportPlates, BmgRunsAreNamedByTheIdThatTellsThemApart)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> plates;
    };
    const Case cases[] = {
        {"a field a line; the stamped ID1 gives way to ID3",
         "User: USER\nID1: 03-06-2022,11:19:14\nID2: CAMYEL\nID3: Plate 1\nA,1\n"
         "User: USER\nID1: 03-06-2022,11:46:24\nID2: CAMYEL\nID3: Plate 2\nA,2\n",
         {"Plate 1", "Plate 2"}},
        {"the fields in the cells of one line",
         "ID1: run A,ID2: 20 ul\nA,1\nID1: run B,ID2: 20 ul\nA,2\n",
         {"run A", "run B"}},
        {"a plate number with one dash is no date",
         "ID1: 472-0016,ID3: x\nA,1\nID1: 472-0017,ID3: y\nA,2\n",
         {"472-0016", "472-0017"}},
        {"only stamps tell them apart",
         "ID1: 5/14/2021 3:29 PM\nA,1\nID1: 5/14/2021 4:02 PM\nA,2\n",
         {"5/14/2021 3:29 PM", "5/14/2021 4:02 PM"}},
        {"no field every run fills tells them apart",
         "ID1: a,ID2: x\nA,1\nID1: a,ID2: y\nA,2\nID1: a\nA,3\n",
         {"Plate 1", "Plate 2", "Plate 3"}},
        {"the same run twice is one plate", "ID1: a,ID2: x\nA,1\nID1: a,ID2: x\nA,2\n", {}},
        {"a run shown twice, then another", "ID1: a\nA,1\nID1: a\nA,2\nID1: b\nA,3\n", {"a", "b"}},
        {"a name again is left to the plates' list", "ID1: a\nID1: b\nID1: a\n", {"a", "b", "a"}},
        {"one run is one plate", "User: USER\nID1: Plate 1\nA,1\n", {}},
        {"IDs past the first field's lines are not its", "ID1: a\nx\ny\nID2: late\nID1: b\n", {"a", "b"}},
        {"Gen5's sections come first", "Plate Number,P1\nID1: a\nPlate Number,P2\nID1: b\n", {"P1", "P2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(plateMarkers(gridOf(c.text))), c.plates);
    }
}

TEST(ExportPlates, StackerRunsAreNamedByTheirPlateId)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> plates;
    };
    const Case cases[] = {
        {"plate ids tell them apart",
         "Plate-ID (Stacker),,P-001\nStart Time:,28/07/2015 09:25:05\nA,1\n"
         "Plate-ID (Stacker),,P-002\nStart Time:,28/07/2015 10:29:47\nA,2\n",
         {"P-001", "P-002"}},
        {"no plate ids: named by the start",
         "Plate-ID (Stacker)\nStart Time:,28/07/2015 09:25:05\nA,1\n"
         "Plate-ID (Stacker)\nStart Time:,28/07/2015 10:29:47\nA,2\n",
         {"28/07/2015 09:25:05", "28/07/2015 10:29:47"}},
        {"one run shown twice is one plate",
         "Plate-ID (Stacker),P-001\nStart Time:,09:25\nA,1\nPlate-ID (Stacker),P-001\nStart Time:,09:25\nA,1\n",
         {}},
        {"one id read twice is two plates, named by the start",
         "Plate-ID (Stacker),P-001\nStart Time:,09:25\nPlate-ID (Stacker),P-001\nStart Time:,10:29\n",
         {"09:25", "10:29"}},
        {"nothing tells them apart",
         "Plate-ID (Stacker),P-001\nPlate-ID (Stacker)\nStart Time:,09:25\n",
         {"Plate 1", "Plate 2"}},
        {"a start below the next plate's line is not this plate's",
         "Plate-ID (Stacker)\nA,1\nPlate-ID (Stacker)\nStart Time:,10:29\n",
         {"Plate 1", "Plate 2"}},
        {"one stacker run is one plate", "Plate-ID (Stacker),P-001\nStart Time:,09:25\nA,1\n", {}},
        {"Gen5's sections come first",
         "Plate Number,P1\nPlate-ID (Stacker),a\nPlate Number,P2\nPlate-ID (Stacker),b\n",
         {"P1", "P2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(plateMarkers(gridOf(c.text))), c.plates);
    }
}

// Eight runs of a stacker in eight sheets of one workbook, the plate ids left
// blank: eight plates named by their starts, each with the three labels of
// its own kinetic run.
TEST(ExportPlates, ATecanStackerWorkbookIsAPlateARun)
{
    const ImportProposal proposal = parseFile(readImportFile(test::fixturePath("exports/magellan/Tecan_280715.xlsx")));
    struct Plate {
        const char* name;
        int first;
        int last;
    };
    const Plate expected[] = {
        {"28/07/2015 16:32:41", 0, 230},   {"28/07/2015 15:28:04", 231, 242}, {"28/07/2015 14:27:53", 243, 254},
        {"28/07/2015 13:38:29", 255, 263}, {"28/07/2015 12:32:17", 264, 275}, {"28/07/2015 11:30:34", 276, 287},
        {"28/07/2015 10:29:47", 288, 299}, {"28/07/2015 09:25:05", 300, 311},
    };
    ASSERT_EQ(proposal.plates.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ProposedPlate& plate = proposal.plates[i];
        EXPECT_EQ(plate.name, expected[i].name);
        ASSERT_EQ(plate.blocks.size(), static_cast<size_t>(expected[i].last - expected[i].first + 1));
        EXPECT_EQ(plate.blocks.front(), expected[i].first);
        EXPECT_EQ(plate.blocks.back(), expected[i].last);
    }
}

// Two runs of a luminometer in two sheets of one workbook: two plates of 42
// kinetic frames each, named by their ID3.
TEST(ExportPlates, ABmgWorkbookOfTwoRunsIsTwoPlates)
{
    const ImportProposal proposal =
        parseFile(readImportFile(test::fixturePath("exports/clariostar/bmg_lumistar_omega.xlsx")));
    ASSERT_EQ(proposal.plates.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ProposedPlate& plate = proposal.plates[i];
        EXPECT_EQ(plate.name, "Plate " + std::to_string(i + 1));
        ASSERT_EQ(plate.blocks.size(), 42u);
        EXPECT_EQ(plate.blocks.front(), static_cast<int>(42 * i));
        EXPECT_EQ(plate.blocks.back(), static_cast<int>(42 * i + 41));
    }
    // The second run's first frame, well A1.
    EXPECT_DOUBLE_EQ(*proposal.blocks[42].values[0], 124366);
}

// SkanIt names each plate on its own line above the plate's matrix, and
// writes it again on every result sheet: ten plates of one sheet are ten
// plates, a blank and a sample plate on six sheets are two.
TEST(ExportPlates, SkanItPlatesAreNamedAboveTheirMatricesAndJoinAcrossSheets)
{
    const ImportProposal ten = parseFile(readImportFile(test::fixturePath("exports/skanit/skanit.csv")));
    std::vector<std::string> named;
    for (const ProposedPlate& plate : ten.plates) {
        named.push_back(plate.name);
        EXPECT_EQ(plate.blocks.size(), 1u);
    }
    EXPECT_EQ(named, (std::vector<std::string>{"M12", "M16", "M17", "M18", "M19", "M20", "M21", "M22", "M23", "M1"}));
    EXPECT_DOUBLE_EQ(*ten.blocks[static_cast<size_t>(ten.plates[1].blocks[0])].values[0], 1.5789); // M16, A1

    const ImportProposal two =
        parseFile(readImportFile(test::fixturePath("exports/skanit/skanit_different_plate_pattern.xlsx")));
    ASSERT_EQ(two.plates.size(), 2u);
    EXPECT_EQ(two.plates[0].name, "Blank plate");
    EXPECT_EQ(two.plates[1].name, "Sample Plate");
    // The 260 nm reads of each plate, well A2: 0.0499 blank, 0.058 sample.
    EXPECT_DOUBLE_EQ(*two.blocks[static_cast<size_t>(two.plates[0].blocks[0])].values[1], 0.0499);
    EXPECT_DOUBLE_EQ(*two.blocks[static_cast<size_t>(two.plates[1].blocks[0])].values[1], 0.058);
    // A plate of one sheet only is still one plate.
    EXPECT_EQ(parseFile(readImportFile(test::fixturePath("exports/skanit/skanit_data.xlsx"))).plates.size(), 1u);
}

// EnVision heads each read with the plate's number: a crosstalk correction
// and the screen it corrects, both under plate 2, are one plate.
TEST(ExportPlates, EnVisionReadsOfOnePlateNumberAreOnePlate)
{
    const ImportProposal p =
        parseFile(readImportFile(test::fixturePath("exports/generic/PE_Envision_absorbance_example01.csv")));
    ASSERT_EQ(p.plates.size(), 2u);
    EXPECT_EQ(p.plates[0].name, "Plate 1");
    EXPECT_EQ(p.plates[0].blocks, std::vector<int>{0});
    EXPECT_EQ(p.plates[1].name, "Plate 2");
    EXPECT_EQ(p.plates[1].blocks, (std::vector<int>{1, 2}));
    EXPECT_EQ(p.blocks[2].label, "Screen 384 OptiPlate(1)");
    EXPECT_DOUBLE_EQ(*p.blocks[2].values[0], 8); // A1 of the screen
}

} // namespace
} // namespace kestrine
