/*
 * Exercises the path from a stored number to the text an imported table holds, and from workbook
 * bytes to sheet grids. The first tests pin the two formatters on single values. The .xlsx tests
 * then build small archives: baseParts supplies a working set of XML parts, a test alters the part
 * it cares about, makeXlsx zips the set, and readXlsx turns the bytes into sheets or throws an
 * Error whose text is compared. The later tests cover the limits shared by a whole workbook, the
 * entry points parseFile and readSpreadsheet, and the older .xls format on a fixture file.
 */
#include "import/FileIntake.h"
#include "import/NumberFormatRenderer.h"
#include "import/Spreadsheet.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <map>

namespace kestrine {
namespace {

// The width is what decides here: 1/3 is cut to nine decimals, 11 characters in all, and
// 12345678901 with its 11 digits still appears whole. One digit more and the value turns to
// scientific notation with six significant digits, 1.23457E+11. Trailing zeros are dropped, and
// the binary noise of 0.1 + 0.2 disappears in the rounding.
TEST(NumberFormat, GeneralAsASpreadsheetShowsIt)
{
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1234.5, "1234.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333"},
        {123456.789012345, "123456.789"},
        {12345678901.0, "12345678901"},
        {123456789012.0, "1.23457E+11"},
        {0.000123456789, "0.000123457"},
        {0.00001, "1E-05"},
        {1e100, "1E+100"},
        {46024.1275, "46024.1275"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatGeneral(c.value), c.text);
    }
}

TEST(NumberFormat, ExplicitFormats)
{
    struct Case {
        double value;
        std::string code;
        std::string text;
    };
    // Rounding goes by the decimal digits, halves away from zero: 2.5 gives 3, and 0.12345 as a
    // percentage gives 12.35%. A trailing comma in the code divides by 1000, so 1500 becomes 1.5
    // and then 2k. The code ##0.0E+0 keeps the exponent a multiple of three, hence 12.3E+3. For
    // dates, serial 60 is shown as 29 February 1900, a day the calendar never had, and 61 as 1
    // March. Minutes are cut (3:03 for 3 h 3.8 min), while 8.64 seconds round to 9.
    const Case cases[] = {
        {0.1234, "0.000", "0.123"},
        {0.1235, "0.000", "0.124"},
        {2.5, "0", "3"},
        {-0.0001, "0.00", "0.00"},
        {1234.5, "#,##0.00", "1,234.50"},
        {1234567, "#,##0", "1,234,567"},
        {0.25, "0%", "25%"},
        {0.12345, "0.00%", "12.35%"},
        {12345.678, "0.00E+00", "1.23E+04"},
        {0.00012, "0.00E+00", "1.20E-04"},
        {12345, "##0.0E+0", "12.3E+3"},
        {-5, "0.0;(0.0)", "(5.0)"},
        {0, "0.0;-0.0;\"zero\"", "zero"},
        {3.5, "\"OD \"0.00", "OD 3.50"},
        {1.5, "0.0_)", "1.5 "},
        {1.5, "[Red]0.00", "1.50"},
        {42, "@", "42"},
        {0.5, "General", "0.5"},
        {1.2, "0.##", "1.2"},
        {1, "0.##", "1."},
        {0.5, "#.00", ".50"},
        {1500, "#,##0,\"k\"", "2k"},
        {0.5, "# ?/?", "0.5"},
        {46024, "yyyy-mm-dd", "2026-01-02"},
        {46024.12765, "m/d/yyyy h:mm", "1/2/2026 3:03"},
        {46024.5, "dddd d mmmm yy", "Friday 2 January 26"},
        {46024.75, "h:mm AM/PM", "6:00 PM"},
        {46024.0001, "hh:mm:ss", "00:00:09"},
        {1.5, "[h]:mm:ss", "36:00:00"},
        {0.0104166667, "[mm]:ss", "15:00"},
        {0.5 / 86400, "mm:ss.0", "00:00.5"},
        {60, "yyyy-mm-dd", "1900-02-29"},
        {61, "yyyy-mm-dd", "1900-03-01"},
        {1, "d-mmm-yy", "1-Jan-00"},
        {-1, "yyyy-mm-dd", "-1"},
        {0.5 / 86400, "ss.0000000000", "00.500"}, // seconds show at most milliseconds
        {1e308, "0.00E+00", "1.00E+308"},
        {4e-320, "0.0E+00", "4.0E-320"},
    };
    for (const auto& c : cases) {
        // The format code is part of the trace because std::to_string prints six decimals, which
        // shows a value such as 4e-320 as 0.000000.
        SCOPED_TRACE(c.code + " of " + std::to_string(c.value));
        EXPECT_EQ(renderNumberFormat(c.value, c.code), c.text);
    }
    // The third argument switches to the 1904 date system, in which serial 0 is itself a day. In
    // the 1900 system used above, serial 1 is 1 January 1900.
    EXPECT_EQ(renderNumberFormat(0, "yyyy-mm-dd", true), "1904-01-01");
    EXPECT_EQ(builtInNumberFormat(14), "m/d/yyyy");
    // An id without a built-in code falls back to General instead of failing.
    EXPECT_EQ(builtInNumberFormat(999), "General");
}

// A tiny .xlsx written with libzip from its parts.
std::string makeXlsx(const std::map<std::string, std::string>& parts)
{
    auto dir = test::makeTempDir("xlsx");
    auto path = (dir / "book.xlsx").string();
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, content] : parts) {
        // With a last argument of 0, libzip neither copies nor frees the buffer. It reads the
        // bytes only in zip_close, so the content must stay alive until then; it belongs to the
        // caller's map, which outlives this function.
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    // The archive is written to disk here, so the file can be read back only after this call.
    zip_close(zip);
    return test::readFileBytes(path);
}

// The listed order deliberately disagrees with both the sheet ids and the relationship ids:
// Results comes first with rId2, Notes second with rId1. A reader that sorted by id or by part
// name would swap them. rId9 has no entry in kRels, which makes Gone a sheet without a part.
const char* const kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
    R"(<sheet name="Results" sheetId="2" r:id="rId2"/><sheet name="Notes" sheetId="1" r:id="rId1"/><sheet name="Gone" sheetId="3" r:id="rId9"/>)"
    R"(</sheets></workbook>)";
// The two worksheet targets are spelled in different ways: one is relative to the xl folder, the
// other starts with a slash and counts from the root of the archive. Both have to resolve.
const char* const kRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml" Type="x/worksheet"/>)"
    R"(<Relationship Id="rId2" Target="/xl/worksheets/sheet2.xml" Type="x/worksheet"/>)"
    R"(<Relationship Id="rId3" Target="sharedStrings.xml" Type="x/sharedStrings"/>)"
    R"(<Relationship Id="rId4" Target="styles.xml" Type="x/styles"/></Relationships>)";
// Cells refer to these strings by position, from 0. String 1 joins its two runs to "OD " with the
// trailing blank kept and the phonetic text left out. String 2 ends in an escaped carriage return,
// which must come out as the character itself.
const char* const kShared =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>Well</t></si>)"
    R"(<si><r><t>O</t></r><r><t xml:space="preserve">D </t></r><rPh><t>ignored</t></rPh></si><si><t>5 &#181;L_x000D_</t></si></sst>)";
// A cell's s attribute is a position in cellXfs, not a format id: s="1" leads to format 164 with
// the code given here, while s="2" and s="3" lead to 10 and 22, which have no code in this part
// and must come from the built-in table.
const char* const kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1">)"
    R"(<numFmt numFmtId="164" formatCode="0.000"/></numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/>)"
    R"(<xf numFmtId="10"/><xf numFmtId="22"/></cellXfs></styleSheet>)";

// The rows are inserted as they are, without escaping, so a test can pass entities or any other
// markup.
std::string sheetXml(const std::string& rows)
{
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + rows
           + "</sheetData></worksheet>";
}

// Each call returns a new map, so a test can change or remove parts without affecting another. In
// sheet2.xml, cell B1 and the whole of row 2 are absent, and I3 has a formula with no stored
// result; these gaps show whether positions are kept.
std::map<std::string, std::string> baseParts()
{
    return {
        {"xl/workbook.xml", kWorkbook},
        {"xl/_rels/workbook.xml.rels", kRels},
        {"xl/sharedStrings.xml", kShared},
        {"xl/styles.xml", kStyles},
        {"xl/worksheets/sheet1.xml", sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>note</t></is></c></row>)")},
        {"xl/worksheets/sheet2.xml",
         sheetXml(
             R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
             R"(<row r="3"><c r="A3" t="inlineStr"><is><t>A1</t></is></c><c r="B3" s="1"><v>0.12345</v></c>)"
             R"(<c r="C3" s="2"><v>0.5</v></c><c r="D3"><v>0.1</v></c><c r="E3" t="b"><v>1</v></c>)"
             R"(<c r="F3" t="e"><v>#DIV/0!</v></c><c r="G3" s="3"><v>46024.5</v></c><c r="H3" t="str"><f>A1</f><v>Well</v></c>)"
             R"(<c r="I3"><f>1+1</f></c><c r="J3" t="s"><v>2</v></c></row>)")}};
}

// Gaps in the XML must become empty cells and rows: without the "" for B1, "OD " would slide from
// column C to B, and without the empty second row, row 3 would move up. I3 reads as empty because
// no result is stored for its formula. C3 holds 0.5 and is read as 50.00%, and G3 holds 46024.5,
// whose half day appears as 12:00.
TEST(XlsxReader, DisplayedTextsInWorkbookOrderWithPositionsKept)
{
    SpreadsheetContents book = readXlsx(makeXlsx(baseParts()));
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].name, "Results");
    EXPECT_EQ(book.sheets[1].name, "Notes");
    EXPECT_EQ(book.sheets[2].name, "Gone");
    EXPECT_TRUE(book.sheets[2].grid.empty()); // listed but missing
    EXPECT_EQ(book.sheets[1].grid, (RawGrid{{"note"}}));
    // A reading shown through a plain number format that rounds digits away
    // ("0.000") is read as written in the file, not as rounded on screen.
    const RawGrid expected{
        {"Well", "", "OD "},
        {},
        {"A1", "0.12345", "50.00%", "0.1", "TRUE", "#DIV/0!", "1/2/2026 12:00", "Well", "", "5 \xC2\xB5L\r"}};
    EXPECT_EQ(book.firstGrid(), expected);
    EXPECT_EQ(book.sheets[0].grid, expected);
}

TEST(XlsxReader, RefusesDamageBombsAndGiantSheets)
{
    // The text starts with the signature of a zip archive but has nothing usable after it, so it
    // is the opening of the archive that must fail.
    EXPECT_THROW_MSG(readXlsx("PK\x03\x04 not really"),
                     "This file is not a readable .xlsx workbook: the archive is damaged.");
    auto parts = baseParts();
    parts.erase("xl/workbook.xml");
    EXPECT_THROW_MSG(readXlsx(makeXlsx(parts)),
                     "This file is not a readable .xlsx workbook: its workbook part is missing.");

    parts = baseParts();
    // The row element is never closed. The message names the part, so a reader of it can tell
    // which sheet is broken.
    parts["xl/worksheets/sheet2.xml"] = "<worksheet><sheetData><row></worksheet>";
    EXPECT_THROW_MSG(readXlsx(makeXlsx(parts)),
                     "This file is not a readable .xlsx workbook: xl/worksheets/sheet2.xml is not well-formed.");

    parts = baseParts();
    // A single cell in the last allowed corner spans 16,384 columns by 1,048,576 rows, about 17
    // billion cells. The limit therefore has to apply to the span, before a grid of that size is
    // allocated, and not to the number of cells stored.
    parts["xl/worksheets/sheet2.xml"] = sheetXml(R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)");
    EXPECT_THROW_MSG(readXlsx(makeXlsx(parts)),
                     "This table is too large to import: it spans more than 5,000,000 cells.");
    // Row 2,000,000 lies past the last spreadsheet row, 1,048,576. With one column the span is
    // only 2 million cells, under the cell limit, so this case reaches the other message.
    parts["xl/worksheets/sheet2.xml"] = sheetXml(R"(<row r="2000000"><c r="A2000000"><v>1</v></c></row>)");
    EXPECT_THROW_MSG(readXlsx(makeXlsx(parts)),
                     "This sheet is too large to import: it reaches beyond the spreadsheet limits.");

    // Eight MiB of one repeated byte deflates far beyond any plausible ratio.
    parts = baseParts();
    // No other part refers to this entry, so the ratio check has to cover the whole archive and
    // not just the parts that are read.
    parts["xl/padding.bin"] = std::string(8u << 20, ' ');
    EXPECT_THROW_MSG(readXlsx(makeXlsx(parts)),
                     "This workbook cannot be imported: its archive is compressed beyond any plausible ratio.");

    // A document type declaration with an external entity is not followed.
    parts = baseParts();
    parts["xl/worksheets/sheet2.xml"] =
        R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY x SYSTEM "file:///etc/passwd">]>)"
        + sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&x;</t></is></c></row>)");
    SpreadsheetContents book;
    // Two outcomes are accepted: the sheet is read without the entity's text, or it is refused as
    // not well-formed. What must not happen is that the content of a local file ends up in a cell.
    try {
        book = readXlsx(makeXlsx(parts));
        ASSERT_EQ(book.firstGrid().size(), 1u);
        EXPECT_EQ(book.firstGrid()[0][0].find("root"), std::string::npos);
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "This file is not a readable .xlsx workbook: xl/worksheets/sheet2.xml is not well-formed.");
    }
}

// Sheets share one cell limit: each of these fits on its own (the second
// declares exactly 5 million cells, 1,000,000 rows to column E), but not
// together, so the list of sheets ends before the second.
TEST(XlsxReader, SheetsShareOneCellLimit)
{
    auto parts = baseParts();
    // This part is the first sheet, Results, despite its number; sheet1.xml is the second.
    // Together they span 1 + 5,000,000 cells, one more than the limit.
    parts["xl/worksheets/sheet2.xml"] = sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    parts["xl/worksheets/sheet1.xml"] =
        sheetXml(R"(<row r="1"><c r="A1"><v>2</v></c></row><row r="1000000"><c r="E1000000"><v>3</v></c></row>)");
    const std::string bytes = makeXlsx(parts);
    const SpreadsheetContents book = readXlsx(bytes);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.firstGrid(), (RawGrid{{"1"}}));
    EXPECT_EQ(readXlsx(bytes, false).sheets.size(), 3u); // names only: nothing past the limits
    EXPECT_EQ(parseFile(ImportedFile{"book.xlsx", 0, bytes}).raw, (RawGrid{{"1"}}));
    // A first sheet past the limit fails the read.
    parts["xl/worksheets/sheet2.xml"] = parts["xl/worksheets/sheet1.xml"];
    // Moving the last cell from column E to F makes the span 6 by 1,000,000, or 6 million cells.
    // With no earlier sheet to return, the reader throws instead of ending the list.
    parts["xl/worksheets/sheet2.xml"].replace(parts["xl/worksheets/sheet2.xml"].find("E1000000"), 1, "F");
    EXPECT_THROW_MSG(readXlsx(makeXlsx(parts)),
                     "This table is too large to import: it spans more than 5,000,000 cells.");
}

// 65 cells showing one shared string of 1 MiB hold 65 MiB of text, past the
// 64 MiB a workbook's cells may hold (each cell is a copy).
TEST(XlsxReader, CellTextIsLimitedAcrossTheWorkbook)
{
    std::string longText(1u << 20, 'a');
    for (size_t i = 0; i < longText.size(); ++i) {
        longText[i] = static_cast<char>('a' + (i * 7919 % 26)); // little to compress
    }
    auto parts = baseParts();
    parts["xl/sharedStrings.xml"] = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>)"
                                    + longText + "</t></si></sst>";
    std::string row;
    // Neither the row nor its cells carry a reference, so their places follow from their order. At
    // 65 cells the cell limit is far away, and only the amount of text can stop the read.
    for (int c = 0; c < 65; ++c) {
        row += R"(<c t="s"><v>0</v></c>)";
    }
    parts["xl/worksheets/sheet2.xml"] = sheetXml("<row>" + row + "</row>");
    // Passing false still reads the cells of the first sheet, so the text limit applies in this
    // mode too.
    EXPECT_THROW_MSG(readXlsx(makeXlsx(parts), false),
                     "This workbook is too large to import: its cells hold more than 64 MiB of text.");
}

TEST(XlsxReader, ParseFileReadsOnlyTheFirstSheet)
{
    ImportedFile file{"book.xlsx", 0, makeXlsx(baseParts())};
    ImportProposal p = parseFile(file);
    EXPECT_EQ(p.raw[0][0], "Well");
    // The same file read through this entry point also fills the second sheet's grid.
    SpreadsheetContents all = readSpreadsheet(file);
    EXPECT_EQ(all.sheets[1].grid, (RawGrid{{"note"}}));
}

TEST(XlsReader, RealWorkbookAndDamage)
{
    std::string bytes = test::readFileBytes(test::fixturePath("exports/generic/lac_promoters.xls"));
    SpreadsheetContents book = readXls(bytes);
    ASSERT_FALSE(book.sheets.empty());
    EXPECT_FALSE(book.firstGrid().empty());
    EXPECT_EQ(book.sheets[0].grid, book.firstGrid());
    // The header of the compound file that holds an .xls workbook takes 512 bytes, so 600 bytes
    // keep the header and lose nearly everything it points to.
    EXPECT_THROW_MSG(readXls(bytes.substr(0, 600)), "This file is not a readable .xls workbook.");
    // Only bytes are passed, with no file name, so the format has to be recognised from the
    // content.
    EXPECT_THROW_MSG(readSpreadsheetBytes("plain text"),
                     "This file is not a readable spreadsheet: it is neither an .xlsx nor an .xls workbook.");
}

} // namespace
} // namespace kestrine
