// The Library's list: newest first, ties in the library's order, and the
// summary line of each entry.

#include "persistence/LibraryListing.h"

#include "SampleWorkbook.h"
#include "model/DemoWorkbooks.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

using test::sampleWorkbook;

// The sample gives every workbook the same updatedAt, so tests about order or dates must set their
// own. The text goes in as given and is not checked to be a timestamp.
Workbook updated(const std::string& id, const std::string& updatedAt)
{
    Workbook wb = sampleWorkbook(id);
    wb.updatedAt = updatedAt;
    return wb;
}

// Covers the parts of the line joined by middle dots: plate count, format, date, and then the
// optional marks, where "demo data" comes before "open now".
TEST(LibrarySummary, CountsPlatesNamesTheFirstFormatAndMarksDemoAndOpenWorkbooks)
{
    // With no plates there is no first format to name, so the line shows an em dash in place of
    // the number and still counts "0 plates".
    Workbook none = sampleWorkbook("a");
    none.plates.clear();
    none.updatedAt = "2026-03-02T10:00:00.000Z";
    Workbook three = sampleWorkbook("b", 384);
    // The two added plates have 96 wells and the first has 384. The expected "384-well" therefore
    // shows that the front plate decides and not the last one.
    three.plates.push_back(sampleWorkbook("c", 96).plates.front());
    three.plates.push_back(sampleWorkbook("d", 96).plates.front());
    // Copied out of the temporary that buildDemoWorkbooks returns, because the cases below hold
    // references and need workbooks that live until the loop ends.
    const Workbook bca = buildDemoWorkbooks().bca;
    struct Case {
        const Workbook& workbook;
        bool openNow;
        const char* summary;
    } cases[] = {
        {none, false, "0 plates \xC2\xB7 \xE2\x80\x94-well \xC2\xB7 updated 2026-03-02"},
        {three, true, "3 plates \xC2\xB7 384-well \xC2\xB7 updated 2026-01-02 \xC2\xB7 open now"},
        {bca, false, "1 plate \xC2\xB7 96-well \xC2\xB7 updated 2026-01-01 \xC2\xB7 demo data"},
        {bca, true, "1 plate \xC2\xB7 96-well \xC2\xB7 updated 2026-01-01 \xC2\xB7 demo data \xC2\xB7 open now"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(workbookSummaryLine(c.workbook, c.openNow), c.summary);
    }
}

TEST(LibrarySummary, ShortOrNonAsciiTimestampsAreCutOnCharacters)
{
    Workbook wb = sampleWorkbook();
    // Four characters are fewer than the ten of a date, so the text appears whole.
    wb.updatedAt = "2026";
    EXPECT_EQ(workbookSummaryLine(wb), "1 plate \xC2\xB7 96-well \xC2\xB7 updated 2026");
    // Every character here takes two bytes. The date part is ten characters, which is 20 bytes; a
    // cut counted in bytes would keep only five of them.
    wb.updatedAt = "\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5";
    // The 8 skips the length of "updated ". The rest runs to the end of the line, so this also
    // shows that nothing follows the date.
    EXPECT_EQ(workbookSummaryLine(wb).substr(workbookSummaryLine(wb).find("updated ") + 8),
              std::string(wb.updatedAt, 0, 20));
}

TEST(LibraryEntries, NewestFirstWithTiesInTheLibrarysOrderAndTheOpenWorkbookMarked)
{
    // As the library gives them: ascending id.
    std::vector<Workbook> records{updated("a", "2026-03-02T00:00:00.000Z"), updated("b", "2026-03-05T00:00:00.000Z"),
                                  updated("c", "2026-03-02T00:00:00.000Z"), updated("d", "2026-03-05T00:00:00.000Z")};
    // The open workbook is named by its id, and "c" is one of the older pair, so being open must
    // not move it up.
    const std::vector<LibraryEntry> entries = libraryEntries(records, std::string("c"));
    std::vector<std::string> ids;
    for (const LibraryEntry& entry : entries) {
        ids.push_back(entry.id);
    }
    // b and d share the later time, a and c the earlier one. The later pair comes first, and
    // within each pair the input order stays, which a sort that is not stable would not promise.
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "d", "a", "c"}));
    // "open now" is eight characters long, so the mark must be the very end of the line.
    EXPECT_EQ(entries[3].summary.substr(entries[3].summary.size() - 8), "open now");
    EXPECT_EQ(entries[2].summary.find("open now"), std::string::npos);
    EXPECT_TRUE(libraryEntries({}, std::nullopt).empty());
}

TEST(LibraryEntries, RecordsThatCouldNotBeReadAreCountedInWords)
{
    // Zero gives no sentence at all, so a caller has to test the optional before showing it.
    EXPECT_EQ(unlistedRecordsSentence(0), std::nullopt);
    // The count changes noun, verb and pronoun together, which is why one and several are compared
    // as whole sentences.
    EXPECT_EQ(unlistedRecordsSentence(1),
              "1 workbook kept on this computer could not be read and is not listed; it is kept as it is.");
    EXPECT_EQ(unlistedRecordsSentence(3), "3 workbooks kept on this computer could not be read and are not listed; "
                                          "they are kept as they are.");
}

} // namespace
} // namespace kestrine
