/*
 * Checks that a plate layout survives the trip to CSV text and back, and how the reader treats
 * input that people or other programs have edited. layoutToCsv writes one line per assigned well,
 * and parseLayoutCsv returns the assignments together with its messages and a count of the problem
 * lines. The reader does not stop at a bad line: it reports what it cannot use and keeps the rest,
 * so most tests compare messages and assignments side by side. Wells are numbered row by row from
 * 0, which makes A1 well 0 and H12 well 95 on a 96-well plate.
 */
#include "layout/LayoutCsv.h"
#include "layout/LayoutTemplates.h"

#include "LayoutTestHelpers.h"
#include "support/TestSupport.h"
#include "util/Text.h"

#include <chrono>

namespace kestrine {
namespace {

using test::spec;
using test::well;

using Errors = std::vector<std::string>;

// The header and 24 wells make 25 lines, with the wells in plate order. The last standard is the
// first one halved seven times: 2000 / 128 = 15.625.
TEST(LayoutCsvWriter, BcaTemplate)
{
    Layout layout;
    layout.assignments = applyTemplate(builtInTemplates()[0], 96);
    std::string csv = layoutToCsv(layout, 96);
    auto lines = text::split(csv, '\n');
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "well,role,sample,concentration,unit,dilution");
    EXPECT_EQ(lines[1], "A1,standard,STD1,2000,\u00B5g/mL,");
    EXPECT_EQ(lines[24], "H3,standard,STD8,15.625,\u00B5g/mL,");
    // Lines are separated, not ended, by a newline; a final one would add an empty element to the
    // split above.
    EXPECT_NE(csv.back(), '\n');
}

TEST(LayoutCsvWriter, FieldsAndQuoting)
{
    Layout layout;
    WellSpec a = spec("positiveControl", "say \"hi\", ok", 1e-7);
    // A large factor shows that numbers are written in short exponent form, 1e+21, and not as a
    // row of digits.
    a.dilutionFactor = 1e21;
    a.group = "not written";
    a.excluded = true;
    layout.assignments[0] = a;
    layout.assignments[1] = spec("negativeControl", "");
    // A well with the role "empty" gets no line, even with a sample name, which is why the
    // expected text jumps from A2 to A4.
    layout.assignments[2] = spec("empty", "gone");
    layout.assignments[3] = spec("reference", "line\nbreak", 0.001);
    EXPECT_EQ(layoutToCsv(layout, 96), "well,role,sample,concentration,unit,dilution\n"
                                       "A1,positive_control,\"say \"\"hi\"\", ok\",1e-7,,1e+21\n"
                                       "A2,negative_control,,,,\n"
                                       "A4,reference,\"line\nbreak\",0.001,,");
    // A layout without wells still gives the header, so the result is a valid file and not an
    // empty one, which the reader would report.
    EXPECT_EQ(layoutToCsv(Layout{}, 96), "well,role,sample,concentration,unit,dilution");
}

TEST(LayoutCsv, ExportThenImportRestoresTheLayout)
{
    Layout layout;
    layout.assignments = applyTemplate(builtInTemplates()[2], 96);
    // The role "empty" is left out on purpose: it is not written, so it could not come back.
    const char* roles[] = {"standard",        "unknown", "blank",    "positiveControl",
                           "negativeControl", "vehicle", "reference"};
    int w = 40;
    for (const char* role : roles) {
        // The comma and quotes in the name force the writer to quote the field and double the
        // quotes inside it, and the reader has to undo both.
        WellSpec s = spec(role, std::string("S, \"") + role + "\"", -2.5e-3);
        s.unit = "\u00B5M";
        // Values such as 40.1 have no exact binary form. The comparison below is for equality, so
        // the text must carry enough digits to give back the same double.
        s.dilutionFactor = 0.1 + w;
        layout.assignments[w++] = s;
    }
    // This well has a role and nothing else; its empty fields must come back as absent values, not
    // as empty text or zero.
    layout.assignments[90] = spec("unknown");
    auto parsed = parseLayoutCsv(layoutToCsv(layout, 96), 96);
    EXPECT_EQ(parsed.errors, Errors{});
    // The loop below visits only the original wells, so the size check is what would catch extra
    // ones.
    ASSERT_EQ(parsed.assignments.size(), layout.assignments.size());
    for (const auto& [well, original] : layout.assignments) {
        WellSpec expected = original;
        expected.group.reset(); // groups and exclusions are not written
        expected.excluded = false;
        EXPECT_EQ(parsed.assignments.at(well), expected) << indexToLabel(well, 96);
    }
}

// Case does not matter, and a space, a hyphen or a no-break space may separate the words. Beyond
// that the match goes by a list of names: PosControl is on it, PositiveControl is not. An empty
// cell means "unknown", which is a role and not a mistake.
TEST(LayoutCsvReader, RoleCodesAndAliases)
{
    struct Case {
        const char* cell;
        const char* role; // nullptr: unknown role
    };
    const Case cases[] = {
        {"Positive Control", "positiveControl"},
        {"positive-control", "positiveControl"},
        {"POS", "positiveControl"},
        {"PosControl", "positiveControl"},
        {"positive", "positiveControl"},
        {"PositiveControl", nullptr},
        {"neg", "negativeControl"},
        {"Negative\u00A0Control", "negativeControl"},
        {"negcontrol", "negativeControl"},
        {"STD", "standard"},
        {"sample", "unknown"},
        {"", "unknown"},
        {"Unknown", "unknown"},
        {"ref", "reference"},
        {"vehicle", "vehicle"},
        {"blank", "blank"},
        {"empty", "empty"},
        {"standards", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        auto parsed = parseLayoutCsv(std::string("B4,") + c.cell + ",S", 96);
        if (c.role) {
            EXPECT_EQ(parsed.errors, Errors{});
            ASSERT_EQ(parsed.assignments.count(well("B4")), 1u);
            EXPECT_EQ(parsed.assignments.at(well("B4")).role, c.role);
        } else {
            // The message quotes the cell as it was written, before any change of case or
            // separators. The line assigns no well, because nothing is left to assign without a
            // role.
            EXPECT_EQ(parsed.errors, Errors{std::string("Line 1: unknown role \"") + c.cell + "\"."});
            EXPECT_TRUE(parsed.assignments.empty());
        }
    }
}

TEST(LayoutCsvReader, MessagesAndEffects)
{
    struct Case {
        const char* name;
        std::string text;
        Errors errors;
        std::map<int, WellSpec> assignments;
    };
    WellSpec b4 = spec("standard", "S", 12.5);
    b4.unit = "nM";
    b4.dilutionFactor = 2;
    // Expected where the concentration 1 is good but the unit or the dilution is refused: the bad
    // field is dropped and the others stay.
    WellSpec noUnit = spec("unknown", std::nullopt, 1);
    const Case cases[] = {
        {"empty text", "", {"The file is empty."}, {}},
        {"only blank lines", "\n \r\n\t\n", {"The file is empty."}, {}},
        {"only the header", "well,role,sample,concentration,unit,dilution\n", {}, {}},
        {"header with a byte-order mark",
         "\xEF\xBB\xBFwell,role,sample,concentration,unit,dilution\nB4,std,S,12.5,nM,2",
         {},
         {{well("B4"), b4}}},
        {"no header: line 1 is data", "A1,standard", {}, {{0, spec("standard")}}},
        {"header is found by its first field only", " WELL ,x\nA1,blank", {}, {{0, spec("blank")}}},
        {"missing well", "well\n,standard\nA1,blank", {"Line 2: missing well."}, {{0, spec("blank")}}},
        {"not a well",
         "Z99,standard\nA13,blank\nA99999999999999999999,blank\n1A,blank",
         {"Line 1: \"Z99\" is not a well on a 96-well plate.", "Line 2: \"A13\" is not a well on a 96-well plate.",
          "Line 3: \"A99999999999999999999\" is not a well on a 96-well plate.",
          "Line 4: \"1A\" is not a well on a 96-well plate."},
         {}},
        {"bad concentration keeps the line",
         "A1,unknown,,abc,nM\nA2,unknown,,1e400\nA3,unknown,,0x10\nA4,unknown,,Infinity",
         {"Line 1: concentration \"abc\" is not a number.", "Line 2: concentration \"1e400\" is not a number.",
          "Line 3: concentration \"0x10\" is not a number.", "Line 4: concentration \"Infinity\" is not a number."},
         {{0,
           [] {
               // The concentration "abc" is lost, but the unit after it is still read and kept.
               WellSpec s = spec("unknown");
               s.unit = "nM";
               return s;
           }()},
          {1, spec("unknown")},
          {2, spec("unknown")},
          {3, spec("unknown")}}},
        {"unknown units",
         "A1,unknown,,1,ug/mL\nA2,unknown,,1,\u03BCg/mL",
         {"Line 1: unknown unit \"ug/mL\".", "Line 2: unknown unit \"\u03BCg/mL\"."},
         {{0, noUnit}, {1, noUnit}}},
        {"decimal comma splits the field", "A1,unknown,,1,5", {"Line 1: unknown unit \"5\"."}, {{0, noUnit}}},
        {"bad dilution", "A1,unknown,,1,,x2", {"Line 1: dilution \"x2\" is not a number."}, {{0, noUnit}}},
        {"blank lines do not count",
         "well\n\nA1,blank\n\n\nA2,oops",
         {"Line 3: unknown role \"oops\"."},
         {{0, spec("blank")}}},
        {"the last line for a well wins", "B4,blank\nB4,std,S,12.5,nM,2", {}, {{well("B4"), b4}}},
        {"numbers as written",
         "A1,unknown,,-2.5e3,,+.5\nA2,unknown,,0,,-0\nA3,unknown,,1e-400",
         {},
         {{0,
           [] {
               // A sign, an exponent and a missing leading zero are all valid: -2.5e3 is -2500 and
               // +.5 is 0.5.
               WellSpec s = spec("unknown", std::nullopt, -2500);
               s.dilutionFactor = 0.5;
               return s;
           }()},
          {1,
           [] {
               WellSpec s = spec("unknown", std::nullopt, 0);
               // As doubles, -0.0 and 0.0 compare equal, so this case shows that "-0" is accepted,
               // not that its sign is kept.
               s.dilutionFactor = -0.0;
               return s;
           }()},
          {2, spec("unknown", std::nullopt, 0)}}},
        {"quotes open mid-field and double inside",
         "A1,unknown,ab\"c,d\"\"e\"f,7\nA2,unknown,\"\",3",
         {},
         {{0, spec("unknown", "abc,d\"ef", 7)}, {1, spec("unknown", std::nullopt, 3)}}},
        {"fields are trimmed, extra fields ignored",
         " A1 ,\u00A0blank\u00A0, s ,1,nM,2,extra,more",
         {},
         {{0,
           [] {
               WellSpec s = spec("blank", "s", 1);
               s.unit = "nM";
               s.dilutionFactor = 2;
               return s;
           }()}}},
        {"U+0085 is not white space", "A1\u0085,blank", {"Line 1: \"A1\u0085\" is not a well on a 96-well plate."}, {}},
        {"carriage returns", "well,role\r\nA1,blank\r\n", {}, {{0, spec("blank")}}},
        {"lower-case wells and blanks between letters and digits", "h 12,blank", {}, {{95, spec("blank")}}},
        {"arabic-indic digits are not digits",
         "A1,unknown,,\u0661\u0662",
         {"Line 1: concentration \"\u0661\u0662\" is not a number."},
         {{0, spec("unknown")}}},
        {"several problems on one line",
         "A1,unknown,,x,y,z",
         {"Line 1: concentration \"x\" is not a number.", "Line 1: unknown unit \"y\".",
          "Line 1: dilution \"z\" is not a number."},
         {{0, spec("unknown")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseLayoutCsv(c.text, 96);
        EXPECT_EQ(parsed.errors, c.errors);
        EXPECT_EQ(parsed.assignments, c.assignments);
    }
}

// The whole text must be a number, so " 1" fails here; trimming is done before this function is
// called. An exponent needs digits, but the mantissa may lack them on one side of the point. Too
// large a value gives no result, while too small a one gives 0. Huge exponents must not overflow
// while being read: 0e999999999999 is still 0.
TEST(LayoutCsvReader, DecimalNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1", 1.0},
        {"-2.5e3", -2500.0},
        {"1.", 1.0},
        {".5", 0.5},
        {"+3", 3.0},
        {"1E+2", 100.0},
        {"1e-7", 1e-7},
        {"1e", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1e5.5", std::nullopt},
        {" 1", std::nullopt},
        {"NaN", std::nullopt},
        {"1e309", std::nullopt},
        {"0e999999999999", 0.0},
        {"1e-999999999999", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimalNumber(c.text), c.value);
    }
}

TEST(LayoutCsvReader, HostileInput)
{
    // Invalid UTF-8 and NUL bytes: read with U+FFFD, never crash.
    std::string bad = std::string("A1,unknown,S\xFF\xFE") + '\0' + "x,1\nA2,\xC3(,y";
    // Each stray byte becomes one U+FFFD. In the second line \xC3 announces a two-byte character,
    // but "(" cannot continue it, so the "(" survives and appears in the message. The NUL byte
    // stays part of the sample name and does not end the text.
    auto parsed = parseLayoutCsv(bad, 96);
    EXPECT_EQ(parsed.assignments.at(0).sampleId, std::string("S\uFFFD\uFFFD") + std::string(1, '\0') + "x");
    EXPECT_EQ(parsed.errors, Errors{"Line 2: unknown role \"\uFFFD(\"."});
    EXPECT_TRUE(text::isValidUtf8(*parsed.assignments.at(0).sampleId));

    // An unbalanced quote swallows only the rest of its own line.
    parsed = parseLayoutCsv("A1,unknown,\"open,1,nM\nA2,blank", 96);
    EXPECT_EQ(parsed.errors, Errors{});
    EXPECT_EQ(parsed.assignments.at(0).sampleId, "open,1,nM");
    EXPECT_EQ(parsed.assignments.at(1), spec("blank"));

    // A very long cell is quoted shortened in its message.
    std::string longWell(100000, 'Q');
    parsed = parseLayoutCsv(longWell + ",blank", 96);
    ASSERT_EQ(parsed.errors.size(), 1u);
    // The quoted cell is cut to 80 characters followed by an ellipsis, so a message stays short
    // whatever the file holds.
    EXPECT_EQ(parsed.errors[0], "Line 1: \"" + std::string(80, 'Q') + "\u2026\" is not a well on a 96-well plate.");

    // Too large as a whole.
    parsed = parseLayoutCsv(std::string(kLayoutCsvMaxBytes + 1, 'a'), 96);
    EXPECT_EQ(parsed.errors,
              Errors{"The file is too large to be a layout file (more than 8 MB); nothing was imported."});
    EXPECT_TRUE(parsed.assignments.empty());
}

TEST(LayoutCsvReader, AMillionBadLinesKeepTheMessagesBounded)
{
    std::string text;
    for (int i = 0; i < 1000000; ++i) {
        text += "x,?\n";
    }
    // The one good line comes last, which shows that reading goes on after the list of messages is
    // full.
    text += "A1,blank";
    auto start = std::chrono::steady_clock::now();
    auto parsed = parseLayoutCsv(text, 96);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(5) * test::timeFactor);
    // The extra entry is the summary. With 1,000,000 problems and 999,800 of them unlisted, 200
    // are spelled out. Each line counts once, although "?" is no role either, because a bad well
    // ends the check of its line.
    ASSERT_EQ(parsed.errors.size(), kLayoutCsvMaxMessages + 1);
    EXPECT_EQ(parsed.errors[0], "Line 1: \"x\" is not a well on a 96-well plate.");
    EXPECT_EQ(parsed.errors.back(), "999800 more problems are not listed.");
    // Unlike the messages, this count has no cap.
    EXPECT_EQ(parsed.problemLines, 1000000u);
    EXPECT_EQ(parsed.assignments, (std::map<int, WellSpec>{{0, spec("blank")}}));
}

TEST(LayoutCsvReader, ProblemLinesCountLinesNotMessages)
{
    // Two problems on one line, one each on two more, two good lines.
    const auto parsed = parseLayoutCsv("well,role,sample,concentration,unit,dilution\n"
                                       "A1,standard,S1,ten,furlongs,\nA2,blank\nZ9,blank\nA3,blank\nA4,wizard\n",
                                       96);
    // A1 gives two messages, for "ten" and "furlongs"; Z9 and "wizard" give one each.
    EXPECT_EQ(parsed.errors.size(), 4u);
    EXPECT_EQ(parsed.problemLines, 3u);
    // An empty file has a message but no line to blame, so the count stays 0.
    EXPECT_EQ(parseLayoutCsv("", 96).problemLines, 0u);
}

} // namespace
} // namespace kestrine
