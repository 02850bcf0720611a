// Inputs that once crashed, hung or exhausted a reader (found by the fuzz
// targets of fuzz/, kept under tests/hardening/fixtures/<target>/). Each is
// replayed through the same entry point as its fuzz target: it must finish
// quickly, and any failure must be the reader's own sentence. The tests of
// the individual fixtures below pin what each reader now makes of them.

#include "import/CellValue.h"
#include "import/DelimitedText.h"
#include "import/FileIntake.h"
#include "import/GridDetection.h"
#include "import/Spreadsheet.h"
#include "layout/LayoutCsv.h"
#include "persistence/WorkbookFile.h"
#include "store/TemplateStore.h"
#include "store/uiStore.h"
#include "support/TestSupport.h"
#include "util/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

fs::path fixturesDir()
{
    return fs::path(KESTRINE_TEST_DATA_DIR).parent_path() / "hardening" / "fixtures";
}

std::string fixture(const std::string& relative)
{
    return test::readFileBytes(fixturesDir() / relative);
}

ImportProposal importBytes(const std::string& name, const std::string& bytes)
{
    return parseFile(ImportedFile{name, static_cast<double>(bytes.size()), bytes});
}

/// What each fuzz target does with one input, minus its invariant checks.
const std::map<std::string, std::function<void(const std::string&)>>& replays()
{
    static const std::map<std::string, std::function<void(const std::string&)>> table{
        {"cell_value",
         [](const std::string& s) {
             (void)parseCellValue(s);
             (void)parseCellValue(s, {true});
         }},
        {"time_label", [](const std::string& s) { (void)parseTimeLabel(s); }},
        {"delimited_text", [](const std::string& s) { (void)parseDelimitedText(s); }},
        {"text_file", [](const std::string& s) { (void)importBytes("export.csv", s); }},
        {"grid_detection", [](const std::string& s) { (void)parsePastedText(s.size() > 4 ? s.substr(4) : ""); }},
        {"xlsx", [](const std::string& s) { (void)importBytes("plate.xlsx", s); }},
        {"xls", [](const std::string& s) { (void)importBytes("plate.xls", s); }},
        {"workbook_file", [](const std::string& s) { (void)parseWorkbookFile(s); }},
        {"layout_csv", [](const std::string& s) { (void)parseLayoutCsv(s.empty() ? s : s.substr(1), 96); }},
        {"ui_record", [](const std::string& s) { (void)uiStateFromRecord(s); }},
        {"templates_record", [](const std::string& s) { (void)readTemplatesRecord(s); }},
    };
    return table;
}

TEST(ReaderRegression, EveryKeptInputEndsQuicklyWithAResultOrTheReadersOwnError)
{
    if (!fs::exists(fixturesDir())) {
        GTEST_SKIP() << "no kept inputs";
    }
    int replayed = 0;
    for (const auto& folder : fs::directory_iterator(fixturesDir())) {
        const auto replay = replays().find(folder.path().filename().string());
        if (!folder.is_directory() || replay == replays().end()) {
            continue;
        }
        for (const auto& file : fs::directory_iterator(folder.path())) {
            SCOPED_TRACE(file.path().string());
            const std::string bytes = test::readFileBytes(file.path());
            const auto start = std::chrono::steady_clock::now();
            try {
                replay->second(bytes);
            } catch (const Error&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << "escaped: " << e.what();
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2) * test::timeFactor);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

// An archive whose directory promises more than the unpacking limit is
// refused before anything is read, and the refusal closes the archive (it
// leaked, with everything libzip had read, in the sanitizer build).
TEST(ReaderRegression, XlsxDeclaringMoreThanTheLimitIsRefusedWithoutLeaking)
{
    EXPECT_THROW_MSG(readXlsx(fixture("xlsx/declares-300-mib.xlsx")),
                     "This workbook is too large to import: its contents would unpack to more than 256 MiB.");
}

// Bytes that are not UTF-8 in the XML of a sheet (a cell text, a number
// format's literal, the sheet name) come out as U+FFFD, so the raw table a
// plate keeps is stored and hashed exactly as read.
TEST(ReaderRegression, XlsxCellsWithInvalidUtf8ReadAsReplacementCharacters)
{
    const SpreadsheetContents contents = readXlsx(fixture("xlsx/invalid-utf8-cells.xlsx"));
    ASSERT_EQ(contents.sheets.size(), 1u);
    EXPECT_EQ(contents.sheets[0].name, "S\xEF\xBF\xBD");
    ASSERT_EQ(contents.firstGrid().size(), 1u);
    EXPECT_EQ(contents.firstGrid()[0], (std::vector<std::string>{"a\xEF\xBF\xBD"
                                                                 "b",
                                                                 "1.5\xEF\xBF\xBD", "\xEF\xBF\xBD"}));
    const ImportProposal proposal = importBytes("plate.xlsx", fixture("xlsx/invalid-utf8-cells.xlsx"));
    for (const auto& row : proposal.raw) {
        for (const auto& cell : row) {
            EXPECT_TRUE(text::isValidUtf8(cell)) << cell;
        }
    }
}

// A damaged .xls on which FreeXL itself reads past a heap buffer and dies:
// the child process that parses .xls workbooks takes the crash, and the file
// is simply unreadable.
TEST(ReaderRegression, XlsThatCrashesFreeXlIsUnreadable)
{
    EXPECT_THROW_MSG(importBytes("plate.xls", fixture("xls/freexl-segv-damaged-sheet.xls")),
                     "This file is not a readable .xls workbook.");
    // A sound workbook still reads through the child.
    const SpreadsheetContents contents =
        readXls(test::readFileBytes(test::fixturePath("exports/generic/lac_promoters.xls")));
    ASSERT_FALSE(contents.sheets.empty());
    EXPECT_FALSE(contents.firstGrid().empty());
}

// A damaged .xls whose string declares more characters than its record
// holds: FreeXL over-reads its own buffer (a fault of the library, see
// fuzz/asan-suppressions.txt); the reader refuses the file.
TEST(ReaderRegression, XlsWithAnOversizedStringLengthIsRefused)
{
    EXPECT_THROW_MSG(importBytes("plate.xls", fixture("xls/oversized-string-length.xls")),
                     "This file is not a readable .xls workbook.");
}

// 5.6 KB damaged .xls files whose sheet declares far more than it holds.
// The grid keeps the declared range, blank rows and cells included; a sheet
// declaring 130 million rows of no columns is refused by the cell limit like
// any other (it once walked every row).
TEST(ReaderRegression, XlsDeclaringMoreThanItHoldsKeepsTheRangeOrIsRefused)
{
    const SpreadsheetContents contents = readXls(fixture("xls/declares-millions-of-blank-cells.xls"));
    ASSERT_EQ(contents.firstGrid().size(), 12u);
    EXPECT_EQ(contents.firstGrid()[0].size(), 46349u);
    EXPECT_THROW_MSG(readXls(fixture("xls/declares-130-million-empty-rows.xls")), tableTooLargeMessage);
    // 771 x 4353 declared cells: the fuzz target once passed its 512 MB
    // limit on it (the first sheet was held twice and written out as JSON).
    const SpreadsheetContents large = readXls(fixture("xls/declares-3-million-cells-exhausted-the-fuzzer.xls"));
    ASSERT_EQ(large.firstGrid().size(), 771u);
    EXPECT_EQ(large.firstGrid()[0].size(), 4353u);
}

// A 5.6 KB .xls of three sheets, the last declaring exactly the 5 million
// cells any one sheet may hold: together the sheets are past the limit, so
// the list of sheets ends before the last (a dozen such sheets once took
// 2.8 GB and 20 s), and the import takes the two that fit.
TEST(ReaderRegression, XlsSheetsTogetherPastTheCellLimitEndTheList)
{
    const std::string bytes = fixture("xls/sheets-together-past-the-cell-limit.xls");
    const SpreadsheetContents contents = readXls(bytes);
    ASSERT_EQ(contents.sheets.size(), 2u);
    EXPECT_EQ(contents.sheets[1].grid, (RawGrid{{"note"}}));
    EXPECT_EQ(importBytes("plate.xls", bytes).raw, (RawGrid{{"1.5"}, {}, {"Sheet", "Notes"}, {"note"}}));
}

// A workbook whose plate source holds an unknown member named "26": kept
// members are written with index-like names first, so they must be held in
// that order for the workbook to read back equal from its own text.
TEST(ReaderRegression, WorkbookWithAnIndexNamedUnknownMemberReadsBackEqual)
{
    const OpenedWorkbook opened = parseWorkbookFile(fixture("workbook_file/unknown-member-named-26.kestrine"));
    EXPECT_EQ(parseWorkbookFile(workbookFileText(opened.workbook)).workbook, opened.workbook);
}

} // namespace
} // namespace kestrine
