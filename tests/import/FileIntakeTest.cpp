/*
 * Checks the way from raw bytes to an import proposal: bytes are decoded to UTF-8 text, the text
 * is split into rows of cells, and plate blocks found in the grid lead to a suggested format and a
 * list of issues. The first tests call the decoder, the splitter and the delimiter detection
 * directly; the later ones go through parseFile, parsePastedText and readImportFile, where name,
 * size limits and splitting meet. Where a test loops over named cases, SCOPED_TRACE puts the case
 * name into the failure message.
 */
#include "import/FileIntake.h"

#include "ImportTestGrids.h"
#include "import/DelimitedText.h"
#include "import/TextDecoding.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

using test::gridOf;

// Bytes that are not well-formed UTF-8 are expected to be read as windows-1252, one character per
// byte. In the overlong case C0 becomes U+00C0 (C3 80) and 80 becomes the euro sign (E2 82 AC).
TEST(TextDecoding, StrictUtf8ElseWindows1252)
{
    struct Case {
        std::string name;
        std::string bytes;
        std::string text;
    };
    // Literals are split after a hex escape when the next character is itself a hex digit: written
    // in one piece, \xBFa would be a single escape. The UTF-16 case passes explicit lengths,
    // because a std::string built from the bare literal would stop at the NUL byte.
    const Case cases[] = {
        {"byte-order mark removed once",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         "\xEF\xBB\xBF"
         "a"},
        {"B5 alone is the micro sign", "5 \xB5L", "5 \xC2\xB5L"},
        {"valid UTF-8 stays", "5 \xC2\xB5L", "5 \xC2\xB5L"},
        {"line endings", "a\r\nb\rc\n\r\n", "a\nb\nc\n\n"},
        {"overlong form is not UTF-8", "\xC0\x80", "\xC3\x80\xE2\x82\xAC"},
        {"surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"truncated sequence", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
        {"unassigned 81 maps to U+0081", "\x81\x80", "\xC2\x81\xE2\x82\xAC"},
        {"UTF-16 reads as windows-1252",
         std::string("\xFF\xFE"
                     "A\0",
                     4),
         std::string("\xC3\xBF\xC3\xBE"
                     "A\0",
                     6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeText(c.bytes), c.text);
    }
}

TEST(DelimitedText, ReaderCases)
{
    struct Case {
        std::string name;
        std::string text;
        char delimiter;
        RawGrid rows;
    };
    // A line end closes a row and does not open another, so "c,d\n" adds no empty last row. An
    // empty line is a row with one empty cell, while empty text has no rows at all. Cells stay
    // text: spaces, trailing zeros and 0x10 come through as written.
    const Case cases[] = {
        {"plain", "a,b\nc,d\n", ',', {{"a", "b"}, {"c", "d"}}},
        {"no final line end", "a,b\nc", ',', {{"a", "b"}, {"c"}}},
        {"empty lines kept", "a\n\n\nb\n", ',', {{"a"}, {""}, {""}, {"b"}}},
        {"quoted delimiter and line end", "\"a,b\",\"c\nd\"\n", ',', {{"a,b", "c\nd"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",x\n", ',', {{"say \"hi\"", "x"}}},
        {"quote inside an unquoted field is text", "a\"b,c\n", ',', {{"a\"b", "c"}}},
        {"unclosed quote keeps what was read", "a,\"open\nrest", ',', {{"a", "open\nrest"}}},
        {"text after a closing quote is kept", "\"a\"b,c\n", ',', {{"ab", "c"}}},
        {"empty fields", ",,\n", ',', {{"", "", ""}}},
        {"no conversion", " 1.50 ,0x10\n", ',', {{" 1.50 ", "0x10"}}},
        {"tabs", "a\tb\n", '\t', {{"a", "b"}}},
        {"empty text", "", ',', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitDelimited(c.text, c.delimiter), c.rows);
    }
}

TEST(DelimitedText, DelimiterDetectionLooksPastTheMetadata)
{
    // A tab-separated export whose opening metadata lines carry commas.
    std::string gen5 = "Software Version\t3.11\nDate,Time\t1/2/2024, 10:00\nRead 1:450, 570\t\nPath\tC:\\a,b,c\n\n";
    // Each of the eight plate rows holds four tabs and no comma, which has to outweigh the commas
    // in the few lines above them.
    for (int r = 0; r < 8; ++r) {
        gen5 += std::string(1, static_cast<char>('A' + r)) + "\t0.1\t0.2\t0.3\t0.4\n";
    }
    EXPECT_EQ(detectDelimiter(gen5), '\t');
    EXPECT_EQ(detectDelimiter("a|b|c\nd|e|f\n"), '|');
    EXPECT_EQ(detectDelimiter("a;b;c\nd;e;f\n"), ';');
    EXPECT_EQ(detectDelimiter("a;b\nc,d\n"), ','); // a tie keeps the comma
    EXPECT_EQ(detectDelimiter("single\ncells\n"), ',');
    EXPECT_EQ(detectDelimiter("\"x\ty\",z\n\"p\tq\",r\n"), ','); // tabs inside quotes do not count
}

TEST(DelimitedText, TableScoreAndTheSemicolonTrial)
{
    // The score 4 comes from two rows of two cells; counting the blank first row as well would
    // give 6.
    EXPECT_EQ(tableScore({}), 0);
    EXPECT_EQ(tableScore({{"", " "}, {"a", "b"}, {"c", "d"}, {"e", "f", "g"}}), 4);
    // Two rows of three cells give 6, where the two one-cell rows would give only 2.
    EXPECT_EQ(tableScore({{"a", "b", "c"}, {"d", "e", "f"}, {"x"}, {"y"}}), 6);
    // Both splits score 2: the tie keeps the auto-detected split.
    EXPECT_EQ(parseDelimitedText("a,b;c\n"), (RawGrid{{"a", "b;c"}}));
}

// 100 rows of two comma cells, 20 rows of thirteen semicolon cells, padded
// with a last one-cell row to exactly `size` bytes.
std::string semicolonTrialText(size_t size)
{
    // The rows below take 100 * 4 + 20 * 30 = 1000 bytes, so size must be at least 1000; a smaller
    // value would wrap around in the unsigned subtraction that sets the padding. Split at commas,
    // the best score is 100 * 2 = 200; split at semicolons it is 20 * 13 = 260, so the semicolon
    // wins whenever both are tried.
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "x,y\n";
    }
    for (int i = 0; i < 20; ++i) {
        text += "1;2;3;4;5;6;7;8;9;10;11;12;13\n";
    }
    text += std::string(size - text.size(), 'z');
    return text;
}

TEST(FileIntake, TheSemicolonTrialStopsAboveTwoMebibytes)
{
    // The size field is 0 in both files, so the different outcomes follow from the length of the
    // bytes. Exactly largeFileBytes still gets the trial; one byte more does not.
    ImportedFile small{"export.txt", 0, semicolonTrialText(largeFileBytes)};
    ImportProposal p = parseFile(small);
    // Row 100 is the first semicolon row, after the hundred comma rows 0 to 99.
    EXPECT_EQ(p.raw[100].size(), 13u); // the semicolon split won
    ImportedFile large{"export.txt", 0, semicolonTrialText(largeFileBytes + 1)};
    ImportProposal q = parseFile(large);
    EXPECT_EQ(q.raw[0].size(), 2u);
    EXPECT_EQ(q.raw[100].size(), 1u); // row by row with the detected comma
}

// A large UTF-8 file is split straight from its bytes: the table must be the
// one its decoded text gives, whatever its line endings, mark and quotes.
TEST(FileIntake, ALargeFileSplitsAsItsDecodedText)
{
    // Repeats a plain four-cell row after the head until the text is longer than largeFileBytes.
    // The special bytes thus stand at the start, and the padding uses the line end under test.
    auto padded = [](std::string head, std::string_view lineEnd) {
        while (head.size() <= largeFileBytes) {
            head += "A\t0.1\t0.2\t0.3";
            head += lineEnd;
        }
        return head;
    };
    // Writes little-endian UTF-16 with its mark; a zero high byte is enough because the input is
    // ASCII.
    auto utf16 = [](std::string_view ascii) {
        std::string out = "\xFF\xFE";
        for (char c : ascii) {
            out += c;
            out += '\0';
        }
        return out;
    };
    struct Case {
        std::string name;
        std::string bytes;
    };
    // In the quoted case, a doubled quote stands right before a line end that still belongs to the
    // cell, and a lone LF then closes that row among CRLF rows. The unclosed quote swallows all
    // the padding into one huge cell, since no later quote ends it.
    const Case cases[] = {
        {"byte-order mark and CRLF", padded("\xEF\xBB\xBF"
                                            "a\tb\r\n",
                                            "\r\n")},
        {"two marks: one is removed", padded("\xEF\xBB\xBF\xEF\xBB\xBF"
                                             "a\tb\n",
                                             "\n")},
        {"CR alone", padded("a\tb\r\r", "\r")},
        {"line ends inside quotes", padded("\"x\r\ny\"\t\"p\rq\"\t\"r\r\"\r\n\"a\"\"\r\n\"\tz\n", "\r\n")},
        {"an unclosed quote", padded("a\t\"open\r\n", "\r\n")},
        {"windows-1252", padded("5 \xB5L\t\"a\rb\"\r\n", "\r\n")},
        {"UTF-16", utf16(padded("a\t\"b\r\nc\"\r\n", "\r\n"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the comparison: a shorter input would not count as a large file, and the case
        // would no longer test what it is meant to.
        ASSERT_GT(c.bytes.size(), largeFileBytes);
        const ImportProposal p = parseFile(ImportedFile{"export.txt", 0, c.bytes});
        EXPECT_EQ(p.raw, splitDelimitedAuto(decodeImportText(c.bytes)));
    }
}

TEST(FileIntake, SuggestedFormatAndIssues)
{
    // Region row 4 is counted from zero, which is why the issue text below says "row 5".
    auto block = [](PlateFormat format, double confidence, std::vector<std::string> notes = {}) {
        DetectedBlock b;
        b.format = format;
        b.confidence = confidence;
        b.notes = std::move(notes);
        b.region = {4, 12, 0, 12};
        return b;
    };
    EXPECT_EQ(suggestPlateFormat({}), 96);
    // The most frequent format wins. In the two ties below, the smaller plate is expected,
    // whichever block comes first, and with no blocks the answer is 96.
    EXPECT_EQ(suggestPlateFormat({block(96, 1), block(96, 1), block(384, 1)}), 96);
    EXPECT_EQ(suggestPlateFormat({block(384, 1), block(96, 1)}), 96);
    EXPECT_EQ(suggestPlateFormat({block(384, 1), block(384, 1), block(96, 1)}), 384);
    EXPECT_EQ(suggestPlateFormat({block(1536, 1), block(24, 1)}), 24);

    EXPECT_EQ(collectIssues({}),
              (std::vector<ImportIssue>{{"no-plate-found", "No plate grid was found in this file.",
                                         "Drag to select the data region manually in the raw view.", "error"}}));
    // A confidence of 0.6 raises no warning, while 0.59 does. Notes follow in block order, and the
    // 384 block at 0.9 contributes only its note.
    EXPECT_TRUE(collectIssues({block(96, 0.6)}).empty());
    auto issues = collectIssues({block(96, 0.59, {"first", "second"}), block(384, 0.9, {"third"})});
    const std::vector<ImportIssue> expected{
        {"low-confidence", "Low-confidence detection for a 96-well matrix block at row 5.",
         "Confirm or drag to correct the highlighted region before importing.", "warning"},
        {"block-note", "first", std::nullopt, "info"},
        {"block-note", "second", std::nullopt, "info"},
        {"block-note", "third", std::nullopt, "info"}};
    EXPECT_EQ(issues, expected);
}

TEST(FileIntake, RedactedCopy)
{
    // Numeric cells become X, while labels, flags such as OVER and empty cells stay. "1,234" is
    // masked as one cell, an empty row stays as an empty line, and no line end follows the last
    // row.
    EXPECT_EQ(redactGrid({{"Well", "OD"}, {"A1", "0.123"}}), "Well,OD\nA1,X");
    EXPECT_EQ(redactGrid({{"OVER", "1,234", ""}, {}, {"x"}}), "OVER,X,\n\nx");
}

TEST(FileIntake, TypeByNameAndSizeLimits)
{
    // A name ending in .XLSX goes to the spreadsheet reader whatever it holds.
    EXPECT_THROW_MSG(parseFile({"plate.XLSX", 4, "a,b\n"}),
                     "This file is not a readable spreadsheet: it is neither an .xlsx nor an .xls workbook.");
    // Spreadsheet bytes under a .csv name are decoded as text.
    ImportProposal p = parseFile({"plate.csv", 6, std::string("PK\x03\x04,x", 6)});
    EXPECT_EQ(p.raw.size(), 1u);
    EXPECT_EQ(p.parserId, "generic");
    EXPECT_EQ(p.warnings.front().code, "no-plate-found");

    // The same bytes are used three times, so the name or the entry point alone selects the
    // message. Under the .xls name the size is reported, although a run of 'a' is no workbook
    // either.
    ImportedFile huge{"big.txt", 0, std::string(maxTextFileBytes + 1, 'a')};
    EXPECT_THROW_MSG(parseFile(huge), "This file is too large to import: text files are limited to 64 MiB.");
    huge.name = "big.xls";
    EXPECT_THROW_MSG(parseFile(huge), "This file is too large to import: spreadsheets are limited to 64 MiB.");
    EXPECT_THROW_MSG(parsePastedText(huge.bytes),
                     "The pasted text is too large to import: pasted text is limited to 64 MiB.");
    // 5001 rows under a 1000-cell row span more than five million cells.
    std::string wide(999, ',');
    wide += "\n";
    for (int i = 0; i < 5000; ++i) {
        wide += "x\n";
    }
    EXPECT_THROW_MSG(parsePastedText(wide), "This table is too large to import: it spans more than 5,000,000 cells.");
}

TEST(FileIntake, ReadImportFileTakesRegularFilesOnly)
{
    auto dir = test::makeTempDir("intake");
    // The messages carry just the last part of the path, not the directory.
    EXPECT_THROW_MSG(readImportFile(dir),
                     dir.filename().string() + " is not a regular file, so it cannot be imported.");
    EXPECT_THROW_MSG(readImportFile(dir / "missing.csv"), "The file missing.csv could not be found.");
    test::writeFileBytes(dir / "plate.csv", "a,b\n");
    ImportedFile file = readImportFile(dir / "plate.csv");
    EXPECT_EQ(file.name, "plate.csv");
    EXPECT_EQ(file.bytes, "a,b\n");
    EXPECT_EQ(file.size, 4);
}

TEST(FileIntake, PastedTextAndNames)
{
    // Pasted text gets the same treatment as a file here: the mark is dropped and CRLF ends a row
    // without leaving a CR in the cell.
    ImportProposal p = parsePastedText("\xEF\xBB\xBF"
                                       "Well\tOD\r\nA1\t0.5\r\n");
    EXPECT_EQ(p.raw, (RawGrid{{"Well", "OD"}, {"A1", "0.5"}}));
    EXPECT_EQ(nameWithoutExtension("Pasted data.txt"), "Pasted data");
    // Only the last extension is removed.
    EXPECT_EQ(nameWithoutExtension("plate.v2.csv"), "plate.v2");
    EXPECT_EQ(nameWithoutExtension("noext"), "noext");
    EXPECT_TRUE(isSpreadsheetName("a.XLS"));
    EXPECT_FALSE(isSpreadsheetName("a.xlsm"));
}

} // namespace
} // namespace kestrine
