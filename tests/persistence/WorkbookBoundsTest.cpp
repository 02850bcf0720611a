// A .kestrine file is bounded on read: a text member, a plate's raw text and
// a plate's text and values each have a stated cap, refused with a sentence.

#include "persistence/WorkbookBounds.h"

#include "persistence/SampleWorkbook.h"
#include "persistence/WorkbookFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrine {
namespace {

// Checks both sides of the caps. A plate's rawText may hold 128 MiB, while a plate name, a flag's
// raw text and a member the format does not know may hold 1 MiB. Sentences give the full path of
// the member.
TEST(WorkbookBounds, EachCapIsRefusedWithASentenceAndWhatFitsOpens)
{
    // Two reads of 96 wells; the text is kept once and parsed again for every case.
    const std::string file = workbookFileText(test::sampleWorkbook("wb-1", 96, 2));
    struct Case {
        const char* name;
        // Receives the workbook member of the file record, not the whole record, so paths inside
        // the edits start at "plates".
        std::function<void(Json& workbook)> edit;
        std::string message; // empty: opens
    };
    // The raw text over the cap is one byte too long, so its size still rounds to "128.0 MiB" in
    // the sentence. The 100 MiB text opens as rawText but is refused as "notes", so the cap
    // depends on the member and not on the size alone.
    const std::vector<Case> cases = {
        {"as written", [](Json&) {}, ""},
        {"a raw text of 100 MiB",
         [](Json& wb) { wb["plates"][0]["source"]["rawText"] = std::string(size_t(100) << 20, 'r'); }, ""},
        {"a raw text over 128 MiB",
         [](Json& wb) { wb["plates"][0]["source"]["rawText"] = std::string((size_t(128) << 20) + 1, 'r'); },
         "The member workbook.plates[0].source.rawText of this file holds 128.0 MiB of text, more than the 128 MiB "
         "such a member may hold; cannot open this file."},
        {"a plate name of 2 MiB", [](Json& wb) { wb["plates"][0]["name"] = std::string(size_t(2) << 20, 'n'); },
         "The member workbook.plates[0].name of this file holds 2.0 MiB of text, more than the 1 MiB such a member "
         "may hold; cannot open this file."},
        {"an unknown member of 100 MiB", [](Json& wb) { wb["notes"] = std::string(size_t(100) << 20, 'x'); },
         "The member workbook.notes of this file holds 100.0 MiB of text, more than the 1 MiB such a member may hold; "
         "cannot open this file."},
        {"a flag's raw text of 2 MiB",
         [](Json& wb) { wb["plates"][0]["reads"][0]["flags"][0]["raw"] = std::string(size_t(2) << 20, 'f'); },
         "The member workbook.plates[0].reads[0].flags[0].raw of this file holds 2.0 MiB of text, more than the 1 MiB "
         "such a member may hold; cannot open this file."},
        {"a plate of 56,000 reads of 96 values",
         [](Json& wb) {
             Json& reads = wb["plates"][0]["reads"];
             // A copy, because the list it comes from is replaced below. Each copy holds 96
             // entries, and 56,000 times 96 is 5,376,000. The empty well 3 is a null in the list
             // and counts as a value as well.
             const Json one = reads[0];
             Json many = Json::array();
             for (int i = 0; i < 56'000; ++i) {
                 many.push_back(one);
             }
             // reads is a reference into the record, so this assignment is what puts the long list
             // into the file.
             reads = many;
         },
         "Plate \"Plate 1\" of this file holds 5376000 read values, more than the 5,000,000 a plate may hold; cannot "
         "open this file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parse for every case keeps one edit from reaching the next.
        Json record = parseJson(file);
        c.edit(record["workbook"]);
        if (c.message.empty()) {
            EXPECT_NO_THROW(checkWorkbookBounds(record["workbook"]));
        } else {
            EXPECT_THROW_MSG(checkWorkbookBounds(record["workbook"]), c.message);
        }
    }
    // Through the file reader too.
    Json record = parseJson(file);
    // The same edit as in the table, now written out as file text, shows that parseWorkbookFile
    // applies the caps and passes the sentence on unchanged.
    record["workbook"]["plates"][0]["name"] = std::string(size_t(2) << 20, 'n');
    EXPECT_THROW_MSG(parseWorkbookFile(writeJson(record)),
                     "The member workbook.plates[0].name of this file holds 2.0 MiB of text, more than the 1 MiB such "
                     "a member may hold; cannot open this file.");
}

// No single member breaks its own cap here: rawText is 120 MiB of 128, and the 50 list entries are
// exactly 1 MiB each, which is still allowed. Only their sum of 170 MiB passes the plate's 160.
TEST(WorkbookBounds, APlateOfMoreThan160MiBOfTextIsRefused)
{
    Json record = parseJson(workbookFileText(test::sampleWorkbook()));
    Json& plate = record["workbook"]["plates"][0];
    plate["source"]["rawText"] = std::string(size_t(120) << 20, 'r');
    Json extra = Json::array();
    for (int i = 0; i < 50; ++i) {
        extra.push_back(std::string(size_t(1) << 20, 'e'));
    }
    // A member the format does not know still counts towards the plate's total, so text cannot
    // escape the cap by its name.
    plate["extra"] = extra;
    EXPECT_THROW_MSG(checkWorkbookBounds(record["workbook"]),
                     "Plate \"Plate 1\" of this file holds 170.0 MiB of text, more than the 160 MiB a plate may hold; "
                     "cannot open this file.");
}

} // namespace
} // namespace kestrine
