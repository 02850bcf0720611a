/*
 * Checks the .kestrine format in both directions, from a workbook to its exact text and back. Most
 * tests serialise a workbook, change one thing and give the result to parseWorkbookFile. A file
 * that cannot be read throws an Error with a fixed sentence, while one that reads but does not
 * match its digests opens with integrityOk false, a warning and the failure stored in the
 * workbook. That stored failure has to survive the library record and later saves. The last tests
 * use real files in temporary folders to check decoding, refusal and replacement on disk.
 */
#include "persistence/WorkbookFile.h"

#include "persistence/SampleWorkbook.h"
#include "support/TestSupport.h"
#include "util/Identity.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace kestrine {
namespace {

using test::sampleWorkbook;

// Small enough for its whole saved text to be written out by hand. It includes a missing value, a
// number that needs an exponent and optional fields left unset. A change here must be repeated in
// the canonical record and in the expected text below.
Workbook tinyWorkbook()
{
    Workbook wb;
    wb.id = "w1";
    wb.name = "Tiny \xC2\xB5";
    wb.createdAt = "2026-01-01T00:00:00.000Z";
    wb.updatedAt = "2026-01-01T00:00:00.000Z";
    wb.appVersion = "0.8.0";
    Plate plate;
    plate.id = "p1";
    plate.name = "P";
    plate.format = 6;
    // Three values on a six-well plate: a read may hold fewer values than the plate has wells. The
    // unset time does not appear in the saved text.
    plate.reads.push_back(Read{"r1", "Read 1", "endpoint", 450.0, {}, {}, {0.5, std::nullopt, 1e-7}, {}});
    plate.layout.assignments[2] = WellSpec{"blank", {}, {}, {}, {}, {}, false};
    plate.source = PlateSource{"a.csv", 10, "ab", "t", "generic", "1", "x,y", {0, 1, 0, 2}, false};
    wb.plates.push_back(plate);
    return wb;
}

// The tiny workbook's record as its digest reads it: members in byte order
// of their names, no raw text, no read values.
const char* const kTinyRecordCanonical =
    R"({"analyses":[],"appVersion":"0.8.0","createdAt":"2026-01-01T00:00:00.000Z","id":"w1","name":"Tiny µ",)"
    R"("plates":[{"format":6,"id":"p1","layout":{"assignments":{"2":{"role":"blank"}}},"name":"P",)"
    R"("reads":[{"flags":[],"id":"r1","kind":"endpoint","label":"Read 1","wavelengthNm":450}],)"
    R"("source":{"detectedRegion":{"endCol":2,"endRow":1,"startCol":0,"startRow":0},"fileName":"a.csv",)"
    R"("fileSize":10,"importedAt":"t","parserId":"generic","parserVersion":"1","sha256":"ab",)"
    R"("userCorrected":false}}],"schemaVersion":1,"updatedAt":"2026-01-01T00:00:00.000Z"})";

// Fixes indentation, member order and number form, since any of them would change the bytes of a
// saved file. Unset optionals are left out, so the blank well is written with its role alone,
// while a missing read value is written as null to keep the later values in place.
TEST(WorkbookFile, TextFormIsExact)
{
    // The three digests cover separate data: rawSha256 the raw text, valuesSha256 the compact list
    // of value lists, and recordSha256 the rest of the record in canonical form. The first two are
    // keyed by plate id. The text ends at the closing brace with no newline after it.
    const std::string expected = R"({
  "schemaVersion": 1,
  "workbook": {
    "schemaVersion": 1,
    "id": "w1",
    "name": "Tiny µ",
    "createdAt": "2026-01-01T00:00:00.000Z",
    "updatedAt": "2026-01-01T00:00:00.000Z",
    "appVersion": "0.8.0",
    "plates": [
      {
        "id": "p1",
        "name": "P",
        "format": 6,
        "reads": [
          {
            "id": "r1",
            "label": "Read 1",
            "kind": "endpoint",
            "wavelengthNm": 450,
            "values": [
              0.5,
              null,
              1e-7
            ],
            "flags": []
          }
        ],
        "layout": {
          "assignments": {
            "2": {
              "role": "blank"
            }
          }
        },
        "source": {
          "fileName": "a.csv",
          "fileSize": 10,
          "sha256": "ab",
          "importedAt": "t",
          "parserId": "generic",
          "parserVersion": "1",
          "rawText": "x,y",
          "detectedRegion": {
            "startRow": 0,
            "endRow": 1,
            "startCol": 0,
            "endCol": 2
          },
          "userCorrected": false
        }
      }
    ],
    "analyses": []
  },
  "integrity": {
    "rawSha256": {
      "p1": ")" + sha256Hex("x,y")
                                 + R"("
    },
    "valuesSha256": {
      "p1": ")" + sha256Hex("[[0.5,null,1e-7]]")
                                 + R"("
    },
    "recordSha256": ")" + sha256Hex(kTinyRecordCanonical)
                                 + R"("
  }
})";
    EXPECT_EQ(workbookFileText(tinyWorkbook()), expected);
}

// Equality of the workbooks shows that nothing is lost, and equality of the text shows that
// opening and saving add nothing, not even a new time. The second workbook adds several timed
// reads, flags and an analysis.
TEST(WorkbookFile, SaveReadSaveGivesSameBytes)
{
    for (const Workbook& wb : {tinyWorkbook(), sampleWorkbook("wb", 384, 3)}) {
        const std::string text = workbookFileText(wb);
        OpenedWorkbook opened = parseWorkbookFile(text);
        EXPECT_TRUE(opened.integrityOk);
        EXPECT_TRUE(opened.warnings.empty());
        EXPECT_EQ(opened.workbook, wb);
        EXPECT_EQ(workbookFileText(opened.workbook), text);
    }
}

// The file reader builds its JSON without copies; the value must be the one
// parseJson gives, member order, number kinds and repeated members included.
TEST(WorkbookFile, FileJsonIsParseJsonsValue)
{
    // The inputs include the repeated member "a", the largest unsigned and smallest signed 64-bit
    // integers, 1.0 and -0.0, a surrogate pair, empty containers, and single values without an
    // object around them.
    const std::string texts[] = {
        workbookFileText(sampleWorkbook("wb", 384, 3)),
        R"({"a":1,"b":[true,false,null],"a":{"c":"x"}})",
        R"([1,-1,18446744073709551615,-9223372036854775808,1.0,-0.0,1e5,2.5e-7])",
        R"({"s":"tab\tquote\"\u00b5\ud83d\ude00","e":{},"l":[],"n":[[[]],{}]})",
        R"("alone")",
        "  7  ",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        EXPECT_EQ(parseWorkbookFileJson(text).dump(), parseJson(text).dump()); // dump tells 1 from 1.0
    }
    // Besides broken syntax, the list has a number too large for a double and a raw control byte
    // inside a string, which JSON forbids. Both parsers must refuse them with the same exception
    // type.
    for (const std::string bad : {"{", "[1,]", "{} x", "1e400", "", "{\"a\":}", "[\"\x01\"]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseJson(bad), Error);
        EXPECT_THROW(parseWorkbookFileJson(bad), Error);
    }
}

// Raw text and values each have their own digest, and the raw text is reported as edited
// separately from the values. A plate whose digest is gone, while the file shows signs of having
// had one, is a failure too, because edits can then not be ruled out.
TEST(WorkbookFile, IntegrityCoversRawTextAndValues)
{
    const std::string rawEdited =
        "Integrity check failed for plate \"Plate 1\" \xE2\x80\x94 the embedded raw data may have been edited.";
    const std::string valuesEdited = "Integrity check failed for plate \"Plate 1\" \xE2\x80\x94 its read values do "
                                     "not match their recorded digest and may have been edited.";
    const std::string noDigest = "Integrity check failed for plate \"Plate 1\" \xE2\x80\x94 the file records no "
                                 "digest of its data, so edits cannot be ruled out.";
    const Json file = serializeWorkbookFile(sampleWorkbook());
    const std::string plateId = file["workbook"]["plates"][0]["id"];
    // Changes a copy, so file stays as saved and every case starts from the same record.
    auto with = [&](const std::function<void(Json&)>& change) {
        Json j = file;
        change(j);
        return j;
    };
    // Values and raw text are left out of the record digest, so editing them fails only the
    // plate's check. Dropping a read also removes its id, label and flags, which the record digest
    // does cover, so that case fails twice and sets recordToo.
    struct Case {
        const char* name;
        Json file;
        std::optional<std::string> failure; // none: the check passes
        std::string warning;
        bool recordToo = false; // the edit changes the rest of the record as well
    } cases[] = {
        {"untouched", file, std::nullopt, ""},
        {"raw text edited",
         with([](Json& j) { j["workbook"]["plates"][0]["source"]["rawText"] = "Plate,2\n0.1,0.2 \xC2\xB5g\n"; }),
         "rawTextChanged", rawEdited},
        {"value edited", with([](Json& j) { j["workbook"]["plates"][0]["reads"][0]["values"][0] = 42; }),
         "valuesChanged", valuesEdited},
        {"value removed", with([](Json& j) { j["workbook"]["plates"][0]["reads"][0]["values"][0] = nullptr; }),
         "valuesChanged", valuesEdited},
        {"read dropped", with([](Json& j) { j["workbook"]["plates"][0]["reads"].erase(0); }), "valuesChanged",
         valuesEdited, true},
        {"raw hash removed", with([&](Json& j) { j["integrity"]["rawSha256"].erase(plateId); }), "digestMissing",
         noDigest},
        {"raw hash not text", with([&](Json& j) { j["integrity"]["rawSha256"][plateId] = 1; }), "rawTextChanged",
         rawEdited},
        {"values hash removed", with([&](Json& j) { j["integrity"]["valuesSha256"].erase(plateId); }), "digestMissing",
         noDigest},
        {"values map not an object", with([](Json& j) { j["integrity"]["valuesSha256"] = "x"; }), "digestMissing",
         noDigest},
        // A file written before the values digest is checked on its raw text.
        {"older file", with([](Json& j) {
             // Both later digests have to go together. A file that lacks valuesSha256 but still
             // has recordSha256 cannot be an older one, and the last case shows that it is
             // reported as digestMissing.
             j["integrity"].erase("valuesSha256");
             j["integrity"].erase("recordSha256");
         }),
         std::nullopt, ""},
        {"older file, value edited", with([](Json& j) {
             j["integrity"].erase("valuesSha256");
             j["integrity"].erase("recordSha256");
             // Without a values digest this edit cannot be noticed, so the file passes on its raw
             // text alone.
             j["workbook"]["plates"][0]["reads"][0]["values"][0] = 42;
         }),
         std::nullopt, ""},
        // What a save after a failed open writes: the failure, fresh digests.
        {"failure recorded earlier", with([](Json& j) {
             j["workbook"]["plates"][0]["source"]["integrityFailure"] = "valuesChanged";
             // The failure is part of the record, so its digest is computed again after adding it.
             // Otherwise the workbook would be reported as changed as well.
             j["integrity"]["recordSha256"] = workbookRecordSha256(j["workbook"]);
         }),
         "valuesChanged", valuesEdited},
        {"values map removed beside the record digest", with([](Json& j) { j["integrity"].erase("valuesSha256"); }),
         "digestMissing", noDigest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedWorkbook opened = parseWorkbookFile(writeJson(c.file));
        EXPECT_EQ(opened.integrityOk, !c.failure);
        EXPECT_EQ(opened.workbook.plates[0].source.integrityFailure, c.failure);
        // The workbook's own failure is separate from that of its plates and is set only where the
        // edit touched the rest of the record.
        EXPECT_EQ(opened.workbook.integrityFailure.has_value(), c.recordToo);
        // One warning for the plate, and one more when the record failed too, as recordToo adds 1
        // when true.
        EXPECT_EQ(opened.warnings.size(), c.failure ? 1u + c.recordToo : 0u);
        // The record's warning comes before the plate's, so the last entry is the plate's in the
        // cases with one warning as well as two.
        EXPECT_EQ(opened.warnings.empty() ? "" : opened.warnings.back(), c.warning);
        // The warnings must follow from the workbook alone, because the library record keeps the
        // workbook and not the list made on opening.
        EXPECT_EQ(integrityWarnings(opened.workbook), opened.warnings);

        // The failure travels with the workbook: through the library record
        // and through a save, whose fresh digests do not make it pass.
        const Workbook stored = workbookFromJson(toJson(opened.workbook));
        EXPECT_EQ(integrityWarnings(stored), opened.warnings);
        const OpenedWorkbook saved = parseWorkbookFile(workbookFileText(stored));
        // The save computed digests that match the edited data, so this can be false only because
        // the failure stored in the plate was carried along and honoured.
        EXPECT_EQ(saved.integrityOk, !c.failure);
        EXPECT_EQ(saved.warnings, opened.warnings);
        EXPECT_EQ(saved.workbook, stored);
    }
}

// Everything beside the raw texts and read values is covered by the record
// digest: an edit by hand to a layout, a setting or a name is reported, while
// the same values written in another layout, member order or number form
// are not.
TEST(WorkbookFile, IntegrityCoversLayoutsSettingsAndNames)
{
    const std::string recordEdited =
        "Integrity check failed for workbook \"Assay \xE2\x80\x94 BCA (\xC2\xB5g/mL)\" \xE2\x80\x94 its layouts, "
        "analysis settings or other details do not match their recorded digest and may have been edited.";
    const std::string recordDamaged = "Integrity check failed for workbook \"Assay \xE2\x80\x94 BCA (\xC2\xB5g/mL)\" "
                                      "\xE2\x80\x94 the digest of its layouts and settings is damaged, so edits "
                                      "cannot be ruled out.";
    // The shared starting record; the loop copies it for each case.
    const Json file = serializeWorkbookFile(sampleWorkbook());
    using Edit = std::function<void(Json&)>;
    // The written return type matters: without it the lambda would return a copy and the edits
    // would be lost. Indexing creates a missing well, which the "well added" case uses for well
    // 50.
    auto well = [](Json& j, const char* index) -> Json& {
        return j["workbook"]["plates"][0]["layout"]["assignments"][index];
    };
    // Only the record digest is at stake here, so failure is the workbook's own. A digest of the
    // wrong type counts as damaged, while a null one is treated like an absent one, as in a file
    // from before that digest.
    struct Case {
        const char* name;
        Edit change;
        std::optional<std::string> failure;
    } cases[] = {
        {"concentration", [&](Json& j) { well(j, "0")["concentration"] = 2500; }, "recordChanged"},
        {"role", [&](Json& j) { well(j, "1")["role"] = "blank"; }, "recordChanged"},
        {"exclusion reason",
         [&](Json& j) {
             // Well 95 is the excluded blank of the sample, the last well of its 96.
             well(j, "95")["exclusion"] = {{"reason", "outlier"}, {"at", "2027-01-05T00:00:00.000Z"}};
         },
         "recordChanged"},
        {"well included again", [&](Json& j) { well(j, "95").erase("excluded"); }, "recordChanged"},
        {"well removed", [](Json& j) { j["workbook"]["plates"][0]["layout"]["assignments"].erase("1"); },
         "recordChanged"},
        {"well added",
         [&](Json& j) {
             well(j, "50") = {{"role", "blank"}};
         },
         "recordChanged"},
        {"model", [](Json& j) { j["workbook"]["analyses"][0]["config"]["modelId"] = "linear"; }, "recordChanged"},
        {"weighting", [](Json& j) { j["workbook"]["analyses"][0]["config"]["weighting"] = "1/y2"; }, "recordChanged"},
        {"plate name", [](Json& j) { j["workbook"]["plates"][0]["name"] = "Other"; }, "recordChanged"},
        {"plate format", [](Json& j) { j["workbook"]["plates"][0]["format"] = 384; }, "recordChanged"},
        {"flag dropped", [](Json& j) { j["workbook"]["plates"][0]["reads"][0]["flags"] = Json::array(); },
         "recordChanged"},
        {"updated time", [](Json& j) { j["workbook"]["updatedAt"] = "2099-01-01T00:00:00.000Z"; }, "recordChanged"},
        {"unknown member added", [](Json& j) { j["workbook"]["plates"][0]["note"] = "x"; }, "recordChanged"},
        {"plate's recorded failure removed",
         [](Json& j) {
             j["workbook"]["plates"][0]["source"]["integrityFailure"] = "rawTextChanged";
             // The digest first matches a record that contains the failure; the failure is then
             // erased. The raw text still matches its own digest, so only the record digest can
             // reveal that the mark was taken out.
             j["integrity"]["recordSha256"] = workbookRecordSha256(j["workbook"]);
             j["workbook"]["plates"][0]["source"].erase("integrityFailure");
         },
         "recordChanged"},
        {"digest not a text", [](Json& j) { j["integrity"]["recordSha256"] = 7; }, "digestMissing"},
        {"digest changed", [](Json& j) { j["integrity"]["recordSha256"] = std::string(64, '0'); }, "recordChanged"},
        // Same values, other text: no failure.
        {"members reversed",
         [](Json& j) {
             // Built in a separate object and assigned after the loop, since the iterators point
             // into plate. The digest reads members in byte order of their names, so the order in
             // the file makes no difference.
             Json reversed = Json::object();
             Json& plate = j["workbook"]["plates"][0];
             for (auto it = plate.rbegin(); it != plate.rend(); ++it) {
                 reversed[it.key()] = it.value();
             }
             plate = reversed;
         },
         std::nullopt},
        {"number written as 2000.0", [&](Json& j) { well(j, "0")["concentration"] = 2000.0; }, std::nullopt},
        {"written before the record digest", [](Json& j) { j["integrity"].erase("recordSha256"); }, std::nullopt},
        {"digest null", [](Json& j) { j["integrity"]["recordSha256"] = nullptr; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json j = file;
        c.change(j);
        // Every edit is tried in indented and in compact form, because white space must change
        // neither a failure nor a pass.
        for (const std::string& text : {writeJson(j), writeJsonCompact(j)}) {
            const OpenedWorkbook opened = parseWorkbookFile(text);
            EXPECT_EQ(opened.workbook.integrityFailure, c.failure);
            EXPECT_EQ(opened.integrityOk, !c.failure);
            // For an unset failure this picks recordEdited, which is then not used, as the next
            // line expects an empty list.
            const std::string warning = c.failure == "digestMissing" ? recordDamaged : recordEdited;
            EXPECT_EQ(opened.warnings, c.failure ? std::vector<std::string>{warning} : std::vector<std::string>{});
            // The failure stays through the library record and a save.
            const Workbook stored = workbookFromJson(toJson(opened.workbook));
            // Saving writes a new digest for the edited record, so the failure can only come from
            // the stored workbook.
            const OpenedWorkbook saved = parseWorkbookFile(workbookFileText(stored));
            EXPECT_EQ(saved.workbook.integrityFailure, c.failure);
            EXPECT_EQ(saved.warnings, opened.warnings);
        }
    }
}

// No edit by hand goes unnoticed: a letter or digit changed anywhere in a
// saved file refuses the file, fails its check or leaves every value as it
// was (a digit past what a double holds), a file cut off at any
// tenth of its length is not JSON, and only a change of white space between
// the members opens as saved.
TEST(WorkbookFile, EveryEditedCharacterIsRefusedOrReportedAndEveryCutIsRefused)
{
    // Every letter and digit costs a full parse, so the plate is small. Two reads still cover the
    // timed form.
    Workbook wb = sampleWorkbook("wb", 24, 2);
    // Adds a well with an exclusion reason and time, which the sample lacks, so that those
    // characters are edited too.
    wb.plates[0].layout.assignments[5] =
        WellSpec{"unknown", std::string("U2"),
                 {},        {},
                 4.0,       {},
                 true,      WellExclusion{"pipetting error", "2027-01-05T02:51:13.000Z"}};
    const std::string text = workbookFileText(wb);
    int edits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Punctuation and spaces are skipped; the changes to letters and digits already reach
        // names, values, digests and literals such as null.
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!digit && !letter) {
            continue;
        }
        std::string edited = text;
        // The replacement is chosen to differ from the original: 3 becomes 4, 9 becomes 0, q
        // becomes z, and z or Z becomes a. A digit stays a digit, so numbers usually still parse
        // and must be caught by a digest.
        edited[i] = digit ? (c == '9' ? '0' : static_cast<char>(c + 1)) : (c == 'z' || c == 'Z' ? 'a' : 'z');
        ++edits;
        try {
            // Passing is right only for the last digit of a number written
            // longer than its double needs: the value is the same.
            const OpenedWorkbook opened = parseWorkbookFile(edited);
            // Compares the whole workbook, so an edit may pass only if no value in it changed.
            EXPECT_TRUE(!opened.integrityOk || opened.workbook == wb)
                << "an edit at " << i << " passed: ..." << text.substr(i < 30 ? 0 : i - 30, 60) << "...";
        } catch (const Error&) {
            // refused with a sentence
        }
    }
    // Guards the loop itself: if the text shrank or the filter skipped too much, the test would
    // otherwise pass having tried almost nothing.
    EXPECT_GT(edits, 1000);
    for (int tenth = 1; tenth < 10; ++tenth) {
        // Stops at nine tenths, as ten would be the whole file. Even the longest cut loses the
        // closing braces, so the sentence is the same for each.
        EXPECT_THROW_MSG(parseWorkbookFile(text.substr(0, text.size() * tenth / 10)),
                         "This file is not valid JSON \xE2\x80\x94 it may be corrupted or not a .kestrine file.");
    }
    std::string respaced = text;
    // Line breaks inside JSON strings are written as escapes, so this touches only the white space
    // between members.
    std::replace(respaced.begin(), respaced.end(), '\n', ' ');
    const OpenedWorkbook opened = parseWorkbookFile("\r\n\t" + respaced + "\n\n");
    EXPECT_TRUE(opened.integrityOk);
    EXPECT_EQ(opened.workbook, wb);
}

// A file from before a digest opens, saying what could not be checked.
TEST(WorkbookFile, AFileWithoutTheLaterDigestsSaysWhatWasNotChecked)
{
    const Json file = serializeWorkbookFile(sampleWorkbook());
    const std::string beforeValues = "This file was written before Kestrine recorded digests of read values, layouts "
                                     "and settings, so only its raw data could be checked.";
    const std::string beforeRecord = "This file was written before Kestrine recorded a digest of layouts and settings, "
                                     "so only its raw data and read values could be checked.";
    // Each record is made from the one before it by removing one thing more: the record digest,
    // then the values digest, then the plates.
    Json noRecord = file;
    noRecord["integrity"].erase("recordSha256");
    Json neither = noRecord;
    neither["integrity"].erase("valuesSha256");
    Json empty = neither;
    // With no plates there is no data to check, so no note is due although the digests are
    // missing. The missing record digest is also why the emptied list is not reported as an edit.
    empty["workbook"]["plates"] = Json::array();
    struct Case {
        const char* name;
        // A reference to one of the records above, which therefore have to outlive the table.
        const Json& file;
        std::vector<std::string> notes;
    } cases[] = {
        {"every digest", file, {}},
        {"no record digest", noRecord, {beforeRecord}},
        {"no values or record digest", neither, {beforeValues}},
        {"no plates to check", empty, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedWorkbook opened = parseWorkbookFile(writeJson(c.file));
        EXPECT_TRUE(opened.integrityOk);
        // Notes are kept apart from warnings: they say what could not be checked, and integrityOk
        // stays true beside them.
        EXPECT_EQ(opened.notes, c.notes);
        EXPECT_TRUE(parseWorkbookFile(workbookFileText(opened.workbook)).notes.empty()); // saved with every digest
    }
}

// Pins the meaning of the values digest against a plain computation: build the value lists as
// Json, write them compactly, hash the text.
TEST(WorkbookFile, ValuesDigestIsTheCompactJsonOfTheValueLists)
{
    Workbook wb = sampleWorkbook("wb", 96, 3);
    Plate& plate = wb.plates[0];
    // Negative zero, a very small number with many digits and a shortened list are where two ways
    // of printing numbers or lists would most easily part. A difference in one character changes
    // the digest.
    plate.reads[1].values[7] = -0.0;
    plate.reads[2].values[9] = 1.2345678901234567e-300;
    plate.reads[2].values.resize(50);
    Json lists = Json::array();
    for (const Read& read : plate.reads) {
        lists.push_back(nullableList(read.values));
    }
    EXPECT_EQ(readValuesSha256(plate), sha256Hex(writeJsonCompact(lists)));
    plate.reads.clear();
    // A plate without reads hashes an empty list, "[]", and not an empty text.
    EXPECT_EQ(readValuesSha256(plate), sha256Hex("[]"));
}

// Digests are looked up by plate id, so a change to one plate must not be blamed on its
// neighbours.
TEST(WorkbookFile, SeveralPlatesAreCheckedEachOnItsOwn)
{
    Workbook wb = sampleWorkbook();
    for (int i = 2; i <= 3; ++i) {
        // The copies keep the first plate's reads and raw text, and only id and name differ. The
        // warning can therefore be traced to a plate by its name alone.
        Plate plate = wb.plates[0];
        plate.id = "plate-" + std::to_string(i);
        plate.name = "Plate " + std::to_string(i);
        wb.plates.push_back(plate);
    }
    Json file = serializeWorkbookFile(wb);
    // Edits the middle of three plates after the digests were made, with a plate on either side
    // that must stay unmarked.
    file["workbook"]["plates"][1]["reads"][0]["values"][5] = 1.5;
    const OpenedWorkbook opened = parseWorkbookFile(writeJson(file));
    EXPECT_FALSE(opened.integrityOk);
    // Has to stop the test on failure, since the next line reads the first warning.
    ASSERT_EQ(opened.warnings.size(), 1u);
    EXPECT_NE(opened.warnings[0].find(wb.plates[1].name), std::string::npos);
    EXPECT_FALSE(opened.workbook.plates[0].source.integrityFailure);
    EXPECT_FALSE(opened.workbook.plates[2].source.integrityFailure);
}

// Every refusal has its own sentence, compared in full. Text that is not JSON, a record without
// the basic structure, a schema version that does not fit and a damaged member of the workbook are
// told apart, and the last kind names the member's path.
TEST(WorkbookFile, RefusedFiles)
{
    const std::string notJson = "This file is not valid JSON \xE2\x80\x94 it may be corrupted or not a .kestrine file.";
    const std::string structure =
        "This file is missing the expected .kestrine structure (schemaVersion, workbook, integrity).";
    const Json good = serializeWorkbookFile(sampleWorkbook());
    // Returns the file text and not the Json, because cases that cannot be expressed as Json sit
    // in the same table.
    auto with = [&](const std::function<void(Json&)>& change) {
        Json j = good;
        change(j);
        return writeJson(j);
    };
    std::string deep = "[";
    // Seventy rounds of wrapping pass the limit of 64 levels without counting the object around
    // them.
    for (int i = 0; i < 70; ++i) {
        deep = "[" + deep + "]";
    }
    // An overflowing number is reported with the path to its member: in values, 0.1, null and the
    // object are entries 0 to 2, so the number is values[3]. A long number is cut to 24 digits and
    // an ellipsis. One that stands alone has no member to name and gets the general JSON sentence.
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"not json", "{\"schemaVersion\": 1,", notJson},
        {"empty", "", notJson},
        {"top-level array", "[1, 2]", structure},
        {"version as text", with([](Json& j) { j["schemaVersion"] = "1"; }), structure},
        {"workbook null", with([](Json& j) { j["workbook"] = nullptr; }), structure},
        {"no integrity", with([](Json& j) { j.erase("integrity"); }), structure},
        {"version 0", with([](Json& j) { j["schemaVersion"] = 0; }),
         "No migration from schema version 0; cannot open this file."},
        {"version 2", with([](Json& j) { j["schemaVersion"] = 2; }),
         "This file is schema version 2, newer than this app supports (1). Update Kestrine."},
        {"version 1.5", with([](Json& j) { j["schemaVersion"] = 1.5; }),
         "This file is schema version 1.5, newer than this app supports (1). Update Kestrine."},
        {"nested too deep", "{\"schemaVersion\": 1, \"workbook\": " + deep + "}",
         "This file nests its data deeper than 64 levels; cannot open this file."},
        {"no rawSha256", with([](Json& j) { j["integrity"] = Json::object(); }),
         "This file's integrity section has no rawSha256 map; cannot open this file."},
        {"no updatedAt", with([](Json& j) { j["workbook"].erase("updatedAt"); }),
         "This file's workbook record is incomplete or damaged (workbook.updatedAt is missing or not a string); "
         "cannot open this file."},
        {"empty id", with([](Json& j) { j["workbook"]["id"] = ""; }),
         "This file's workbook record is incomplete or damaged (workbook.id is empty); cannot open this file."},
        {"no plate list", with([](Json& j) { j["workbook"].erase("plates"); }),
         "This file's workbook record is incomplete or damaged (workbook.plates is missing or not a list); cannot "
         "open this file."},
        {"odd format", with([](Json& j) { j["workbook"]["plates"][0]["format"] = 97; }),
         "This file's workbook record is incomplete or damaged (plates[0].format is not a plate format); cannot "
         "open this file."},
        {"plate without source", with([](Json& j) { j["workbook"]["plates"][0].erase("source"); }),
         "This file's workbook record is incomplete or damaged (plates[0].source is missing or not an object); "
         "cannot open this file."},
        {"too many values", with([](Json& j) { j["workbook"]["plates"][0]["reads"][0]["values"].push_back(1); }),
         "This file's workbook record is incomplete or damaged (plates[0].reads[0].values holds more values than "
         "the plate has wells); cannot open this file."},
        {"assignment outside the plate", with([](Json& j) {
             // The plate has wells 0 to 95. An assignment beyond them is refused instead of being
             // dropped, and the sentence quotes the key.
             j["workbook"]["plates"][0]["layout"]["assignments"]["9999"] = {{"role", "blank"}};
         }),
         "This file's workbook record is incomplete or damaged (plates[0].layout.assignments[\"9999\"] is not a "
         "well of the plate); cannot open this file."},
        {"flag outside the plate",
         with([](Json& j) { j["workbook"]["plates"][0]["reads"][0]["flags"][0]["well"] = 96; }),
         "This file's workbook record is incomplete or damaged (plates[0].reads[0].flags[0].well is not a well of "
         "the plate); cannot open this file."},
        {"overflowing number",
         R"({"schemaVersion":1,"integrity":{},"workbook":{"id":"x","name":"n","updatedAt":"u",)"
         R"("plates":[],"analyses":[],"extra":1e400}})",
         "This file's member workbook.extra holds the number 1e400, which is out of range; cannot open this file."},
        {"overflowing reading",
         R"({"schemaVersion":1,"workbook":{"plates":[{"id":"p"},{"reads":[{"values":[0.1,null,)"
         R"({"a":[1,2]},-2.5E+4000]}]}]}})",
         "This file's member workbook.plates[1].reads[0].values[3] holds the number -2.5E+4000, which is out of "
         "range; cannot open this file."},
        {"overflowing long number", R"({"a":[)" + std::string("9") + std::string(400, '9') + "]}",
         "This file's member a[0] holds the number " + std::string(24, '9')
             + "\xE2\x80\xA6, which is out of range; cannot open this file."},
        {"overflowing number at the top", "1e999", notJson},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW_MSG(parseWorkbookFile(c.text), c.message);
    }
}

// Passes in its own table, because the app's table is empty and would leave no step to run.
TEST(WorkbookFile, MigrationsRunInOrder)
{
    std::map<int, WorkbookFileMigration> table;
    // A step takes the record by value and returns the changed one. It must raise schemaVersion
    // itself, since that member tells which step is due next.
    table[0] = [](Json r) {
        r["schemaVersion"] = 1;
        r["migrated"] = true;
        return r;
    };
    Json record = {{"schemaVersion", 0}};
    Json migrated = migrateWorkbookFile(record, table);
    EXPECT_EQ(migrated["schemaVersion"], 1);
    // The added member proves that the step ran, which the version number alone would not.
    EXPECT_EQ(migrated["migrated"], true);
    // The table has no entry for -1, so the file is refused even though a later step exists.
    EXPECT_THROW_MSG(migrateWorkbookFile(Json{{"schemaVersion", -1}}, table),
                     "No migration from schema version -1; cannot open this file.");
    // Far below int's range: refused without the cast (the sanitizer build stopped on it).
    EXPECT_THROW_MSG(migrateWorkbookFile(Json{{"schemaVersion", -1e30}}, table),
                     "No migration from schema version -1e+30; cannot open this file.");
    // With no steps registered, a file of version 0 is refused, as the table of refused files
    // expects.
    EXPECT_TRUE(workbookFileMigrations().empty());
}

// Runs of characters that do not fit a file name become one dash, and dashes at the ends are
// dropped. In "Demo, dash, BCA (protein)" the blanks and the long dash between the words give one
// "-", and the closing bracket leaves nothing. If nothing remains, the name is "workbook". Dots
// and underscores stay, while slashes do not, so the result cannot name another folder.
TEST(WorkbookFile, SuggestedNames)
{
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"Demo \xE2\x80\x94 BCA (protein)", "Demo-BCA-protein.kestrine"},
        {" - -- - ", "workbook.kestrine"},
        {"a.b_c-d", "a.b_c-d.kestrine"},
        {"", "workbook.kestrine"},
        {"../../etc/passwd", "..-..-etc-passwd.kestrine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook wb;
        wb.name = c.name;
        EXPECT_EQ(suggestedWorkbookFileName(wb), c.expected);
    }
}

// Goes from what can be decoded to what is refused before any content is parsed; the sentences
// give the file's name without its folder.
TEST(WorkbookFile, ReadingDecodesAndRefuses)
{
    auto dir = test::makeTempDir("file-read");
    const std::string text = workbookFileText(sampleWorkbook());
    // A UTF-8 byte order mark in front must be removed on reading, as the text has to equal the
    // saved one exactly.
    test::writeFileBytes(dir / "bom.kestrine", "\xEF\xBB\xBF" + text);
    EXPECT_EQ(readWorkbookFileText(dir / "bom.kestrine"), text);
    EXPECT_NO_THROW(parseWorkbookFile(readWorkbookFileText(dir / "bom.kestrine")));

    // FF can start no UTF-8 sequence, and C3 at the end lacks its second byte; each is replaced by
    // U+FFFD and the letters around them stay. The literal is split because the b would otherwise
    // be read as part of the hex escape.
    EXPECT_EQ(decodeFileText("a\xFF"
                             "b\xC3"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(decodeFileText("\xC2\xB5"), "\xC2\xB5");

    EXPECT_THROW_MSG(readWorkbookFileText(dir / "missing.kestrine"), "The file missing.kestrine could not be found.");
    // The two links point at each other, so opening either fails with the system's own error,
    // whose text appears in the sentence.
    std::filesystem::create_symlink("loop-b.kestrine", dir / "loop-a.kestrine");
    std::filesystem::create_symlink("loop-a.kestrine", dir / "loop-b.kestrine");
    EXPECT_THROW_MSG(readWorkbookFileText(dir / "loop-a.kestrine"),
                     "The file loop-a.kestrine could not be opened (Too many levels of symbolic links).");
    // A folder exists and can be found, so it needs a refusal different from that for a missing
    // file.
    EXPECT_THROW_MSG(readWorkbookFileText(dir),
                     "The file " + dir.filename().string() + " is not a regular file; cannot open it.");
    // A sparse file just over the cap is refused without reading it.
    {
        std::FILE* f = std::fopen((dir / "huge.kestrine").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Extends the empty file to one byte over the cap without writing data, so the test needs
        // hardly any disk space.
        ASSERT_EQ(::ftruncate(fileno(f), static_cast<off_t>(kMaxWorkbookFileBytes + 1)), 0);
        std::fclose(f);
    }
    EXPECT_THROW_MSG(readWorkbookFileText(dir / "huge.kestrine"),
                     "This file is larger than 256 MiB, more than a .kestrine file may hold; cannot open this file.");
}

TEST(WorkbookFile, AtomicWriteReplacesWholeFileOnly)
{
    auto dir = test::makeTempDir("atomic");
    const auto target = dir / "a.kestrine";
    // The old text is longer than the new one, so writing over it in place without cutting would
    // leave a tail behind.
    test::writeFileBytes(target, "old content");
    ::chmod(target.c_str(), 0640);
    // The mode 0640 set just before must carry over to the new content, although a newly created
    // file would usually get other permissions.
    writeFileAtomically(target, "new");
    EXPECT_EQ(test::readFileBytes(target), "new");
    struct stat info {};
    ::stat(target.c_str(), &info);
    // The mask leaves out the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Nothing but the target is left in the folder.
    int entries = 0;
    // A temporary file left behind by the write would show up here as a second entry.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // The folder is not created on demand: the write fails and the sentence carries the system's
    // reason.
    EXPECT_THROW_MSG(writeFileAtomically(dir / "no-such-folder" / "b.kestrine", "x"),
                     "The file b.kestrine could not be written (No such file or directory).");

    // Through a link, the linked file is replaced and the link stays.
    std::filesystem::create_symlink(target, dir / "link.kestrine");
    // Renaming a new file onto the link's own path would replace the link, so the write has to go
    // to the file the link points to. The checks below look at both.
    writeFileAtomically(dir / "link.kestrine", "via link");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.kestrine"));
    EXPECT_EQ(test::readFileBytes(target), "via link");
}

} // namespace
} // namespace kestrine
