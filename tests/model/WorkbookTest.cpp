/*
 * Tests the model's data functions in memory: unit conversion, quant settings read from loose
 * JSON, reads built from detected blocks, grid helpers, and the JSON text form of a workbook. The
 * record tests start from fullWorkbook() and send it through toJson, writeJson, parseJson and
 * workbookFromJson, comparing both the record and its exact text. The damage tests change one
 * member of that JSON and expect a refusal naming the member. Since ids, positions and literal
 * text from fullWorkbook() are repeated in the expectations, a change to that helper must be
 * followed through the tests that use it.
 */
#include "model/ImportRecords.h"
#include "model/Units.h"
#include "model/Workbook.h"
#include "support/TestSupport.h"
#include "util/Identity.h"

namespace kestrine {
namespace {

// U+00B5, the micro sign, is the spelling the unit names use. The Greek letter U+03BC looks the
// same but is a different string, as ConversionFailures checks.
const std::string mu = "\u00B5";

TEST(Units, Conversions)
{
    struct Case {
        double value;
        std::string from, to;
        std::optional<double> mw;
        double expected;
    };
    // With a molecular weight, 66.5 µg/mL is 0.0665 g/L, and divided by 66500 g/mol that is 1e-6
    // mol/L, or 1 µM; the case after it runs the same sum backwards to 0.0665 mg/mL. Equal units
    // return the value as it is, even for a name that is no known unit, such as furlongs.
    const Case cases[] = {
        {2, mu + "g/mL", "ng/mL", {}, 2000},   {500, "pM", "nM", {}, 0.5},
        {1, "M", mu + "M", {}, 1000000},       {66.5, mu + "g/mL", mu + "M", 66500, 1},
        {1, mu + "M", "mg/mL", 66500, 0.0665}, {7, "%", "%", {}, 7},
        {3, "furlongs", "furlongs", {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " to " + c.to);
        // The tolerance is relative: 1e-6 for an expected 1000000, but about 6.65e-14 for 0.0665.
        // It needs a positive expected value, since zero or a negative one would leave no room at
        // all.
        EXPECT_NEAR(convertConcentration(c.value, c.from, c.to, c.mw), c.expected, 1e-12 * c.expected);
    }
}

TEST(Units, ConversionFailures)
{
    // A valid weight is passed on purpose: it cannot help, because a percentage has no relation to
    // mass, so the arbitrary-unit message comes instead of one about the weight.
    EXPECT_THROW_MSG(convertConcentration(1, "%", "ng/mL", 1000),
                     "Cannot convert % to ng/mL: arbitrary units (U/mL, %, AU/mL) have no fixed relationship to mass "
                     "or molar concentration.");
    EXPECT_THROW_MSG(convertConcentration(1, "ng/mL", "nM"),
                     "Converting between ng/mL and nM requires a molecular weight (g/mol).");
    // Zero and negative weights get a message of their own, apart from the one for a weight that
    // was not given.
    EXPECT_THROW_MSG(convertConcentration(1, "ng/mL", "nM", 0), "Molecular weight must be a positive number of g/mol.");
    EXPECT_THROW_MSG(convertConcentration(1, "ng/mL", "nM", -5),
                     "Molecular weight must be a positive number of g/mol.");
    // The weight is valid here and ng/mL is known, so the refusal can only come from the target
    // unit.
    EXPECT_THROW_MSG(convertConcentration(1, "ng/mL", "furlongs", 5),
                     "Unhandled unit conversion from ng/mL to furlongs");
    EXPECT_FALSE(isKnownUnit("\u03BCg/mL")); // Greek mu is not the micro sign
    EXPECT_TRUE(isKnownUnit(mu + "g/mL"));
}

TEST(QuantConfig, NormalizesAnyRecord)
{
    // Each setting here is of the wrong type or outside the known names, and each falls back to
    // its default without an error. workbookFromJson is stricter: it refuses an unknown model or
    // weighting, as DamagedRecordsFailWithTheFieldNamed shows.
    Json bad = Json::parse(R"({"kind":"quant","modelId":"cubic","weighting":"1/x3","primaryReadId":7,
        "extrapolationAllowed":"true","displayUnit":"furlongs","molecularWeightGPerMol":"heavy"})");
    QuantConfig c = normalizeQuantConfig(bad);
    EXPECT_EQ(c, defaultQuantConfig);
    // Read ids that are not set are written as null, while the unset display unit and molecular
    // weight are left out of the text.
    EXPECT_EQ(
        writeJsonCompact(toJson(c)),
        R"({"modelId":"linear","weighting":"none","primaryReadId":null,"referenceReadId":null,"extrapolationAllowed":false})");
    // The member extra belongs to no setting and must not stop the known ones from being taken.
    Json good = Json::parse(R"({"modelId":"fivePL","weighting":"1/yhat2","primaryReadId":"r1","referenceReadId":"r2",
        "extrapolationAllowed":true,"displayUnit":"nM","molecularWeightGPerMol":150000,"extra":1})");
    c = normalizeQuantConfig(good);
    EXPECT_EQ(c.modelId, "fivePL");
    EXPECT_EQ(c.weighting, "1/yhat2");
    EXPECT_EQ(c.primaryReadId, "r1");
    EXPECT_TRUE(c.extrapolationAllowed);
    EXPECT_EQ(c.displayUnit, "nM");
    EXPECT_EQ(c.molecularWeightGPerMol, 150000);
    // JSON that is not an object at all gives the defaults too.
    EXPECT_EQ(normalizeQuantConfig(Json("text")), defaultQuantConfig);
}

TEST(Records, ReadFromBlock)
{
    DetectedBlock block;
    block.format = 6;
    block.shape = "kinetic";
    // Eight values for a plate of six wells: the read keeps the first six, so its values never run
    // past the format given with them. The gap at index 2 stays a gap.
    block.values = {1, 2, std::nullopt, 4, 5, 6, 7, 8};
    block.timeSeconds = 30;
    // The index counts from zero and the fallback label from one, so index 2 gives "Read 3". The
    // label is made up only because the block has none; OD450 below is used as it stands.
    Read read = readFromBlock(block, 2);
    EXPECT_EQ(read.label, "Read 3");
    EXPECT_EQ(read.kind, "kinetic");
    EXPECT_EQ(read.values.size(), 6u);
    EXPECT_EQ(read.timeSeconds, 30);
    EXPECT_FALSE(read.wavelengthNm);
    block.label = "OD450";
    // The block's shape decides the kind of the read: "kinetic" carries over, while a "long" table
    // gives an endpoint read.
    block.shape = "long";
    EXPECT_EQ(readFromBlock(block, 0).label, "OD450");
    EXPECT_EQ(readFromBlock(block, 0).kind, "endpoint");
}

TEST(Records, CloneLayoutIsIndependent)
{
    Layout a;
    a.assignments[3] = WellSpec{"standard", "S1", 10.0, "ng/mL", {}, {}, false};
    Layout b = cloneLayout(a);
    // Changing the copy must leave the source at 10; a clone that shared its wells would show 20
    // in both.
    b.assignments[3].concentration = 20;
    EXPECT_EQ(a.assignments[3].concentration, 10);
}

// Builds the record that most tests below start from, with fixed ids and times so that its text is
// the same on each call. It holds values that are easy to lose on the way through text: a name
// outside ASCII, a line break inside a string, a missing reading and a very small number. The
// exclusion reason and the instrument results stay unset, because the tests for them compare
// against text without those members.
Workbook fullWorkbook()
{
    Workbook wb;
    wb.id = "wb-1";
    wb.name = "Assay µ";
    wb.createdAt = "2026-01-01T00:00:00.000Z";
    wb.updatedAt = "2026-01-02T00:00:00.000Z";
    wb.appVersion = "0.8.0";
    wb.isDemo = true;
    Plate p;
    p.id = "p-1";
    p.name = "Plate 1";
    p.format = 96;
    Read r;
    r.id = "r-1";
    r.label = "450 nm";
    r.kind = "kinetic";
    r.wavelengthNm = 450;
    r.timeSeconds = 60.5;
    r.temperatureC = 37;
    // Four values on a 96-well plate are valid: a list may be shorter than the plate, and only a
    // longer one is refused. The gap at index 1 belongs to the well that the first flag marks as
    // nonNumeric.
    r.values = {0.1, std::nullopt, 1e-7, 3};
    r.flags = {{1, "nonNumeric", "  n/a"}, {2, "saturated", "OVER"}};
    p.reads = {r};
    p.layout.assignments[0] = WellSpec{"standard", "S1", 100.0, "ng/mL", 2.0, "g", true};
    // Wells 0, 10 and 2 are assigned out of order. The text lists them by number, 0 then 2,
    // although "10" would sort before "2" as a string; FieldOrderOfTheTextForm relies on this.
    p.layout.assignments[10] = WellSpec{"unknown", {}, {}, {}, {}, {}, false};
    // A well explicitly marked empty is still an entry and is written out, unlike a well with no
    // assignment.
    p.layout.assignments[2] = WellSpec{"empty", {}, {}, {}, {}, {}, false};
    p.layout.templateId = "tpl";
    p.source = {"file.csv",    1234, std::string(64, 'a'), "2026-01-01T00:00:00.000Z", "generic", "1.0", "a,b\nc",
                {1, 9, 0, 12}, true};
    wb.plates = {p};
    Analysis a;
    a.id = "p-1-quant";
    a.plateId = "p-1";
    a.readIds = {"r-1"};
    a.config.modelId = "fourPL";
    a.config.primaryReadId = "r-1";
    a.config.displayUnit = "nM";
    a.config.molecularWeightGPerMol = 1500;
    a.engineVersion = "0.8.0";
    wb.analyses = {a};
    return wb;
}

TEST(Records, RoundTripThroughJsonText)
{
    Workbook full = fullWorkbook();
    std::string text = writeJson(toJson(full));
    // Equal records alone would not show a changed member order or number format, so the text is
    // written a second time and compared as well.
    EXPECT_EQ(workbookFromJson(parseJson(text)), full);
    EXPECT_EQ(writeJson(toJson(workbookFromJson(parseJson(text)))), text);

    // A workbook with hardly anything set must read back too. Its optional members are left out of
    // the text rather than written as null, which is what the three searches confirm.
    Workbook bare;
    bare.id = "x";
    bare.updatedAt = "t";
    Plate p;
    p.id = "p";
    p.format = 6;
    bare.plates = {p};
    text = writeJson(toJson(bare));
    EXPECT_EQ(workbookFromJson(parseJson(text)), bare);
    EXPECT_EQ(text.find("isDemo"), std::string::npos);
    EXPECT_EQ(text.find("templateId"), std::string::npos);
    EXPECT_EQ(text.find("wavelengthNm"), std::string::npos);
}

TEST(Records, AnExclusionReasonTravelsWithItsWellAndOnlyWithTheFlag)
{
    Workbook wb = fullWorkbook();
    // The reference points into wb, so the reason set through it is part of the record compared
    // below. Well 0 is already excluded in fullWorkbook(), and the reason is kept only together
    // with that flag.
    WellSpec& spec = wb.plates[0].layout.assignments[0];
    spec.exclusion = WellExclusion{"outlier", "2027-01-05T02:51:13.000Z"};
    const std::string text = writeJson(toJson(wb));
    const Json written = parseJson(text)["plates"][0]["layout"]["assignments"]["0"];
    EXPECT_EQ(written["exclusion"], (Json{{"reason", "outlier"}, {"at", "2027-01-05T02:51:13.000Z"}}));
    EXPECT_LT(text.find("\"excluded\""), text.find("\"exclusion\"")); // the flag first, as before
    EXPECT_EQ(workbookFromJson(parseJson(text)), wb);
    EXPECT_EQ(writeJson(toJson(workbookFromJson(parseJson(text)))), text);

    // A file without the member (every older one) reads as an exclusion
    // without a reason, and writes back byte for byte.
    const std::string old = writeJson(toJson(fullWorkbook()));
    EXPECT_EQ(old.find("exclusion"), std::string::npos);
    EXPECT_EQ(workbookFromJson(parseJson(old)).plates[0].layout.assignments.at(0).exclusion, std::nullopt);
    EXPECT_EQ(writeJson(toJson(workbookFromJson(parseJson(old)))), old);

    // A reason left on a well an older build has included again is stale:
    // it is dropped, not kept as an unknown member.
    Json json = toJson(wb);
    // Only the flag is changed; the reason stays in the JSON, which is what makes it stale.
    json["plates"][0]["layout"]["assignments"]["0"]["excluded"] = false;
    const WellSpec read = workbookFromJson(json).plates[0].layout.assignments.at(0);
    EXPECT_FALSE(read.excluded);
    EXPECT_EQ(read.exclusion, std::nullopt);
    // Members that are not recognised are collected in otherMembers and written back. A dropped
    // reason that landed there would return to the file with the next save.
    EXPECT_TRUE(read.otherMembers.is_null() || read.otherMembers.empty());

    // A malformed reason is not an error: the well stays excluded without one.
    json = toJson(wb);
    // The reason is a number and the time is absent, so no exclusion can be built from it.
    json["plates"][0]["layout"]["assignments"]["0"]["exclusion"] = {{"reason", 7}};
    const WellSpec malformed = workbookFromJson(json).plates[0].layout.assignments.at(0);
    EXPECT_TRUE(malformed.excluded);
    EXPECT_EQ(malformed.exclusion, std::nullopt);
}

TEST(Records, MembersOfANewerVersionAreKeptAtEveryLevel)
{
    // A member this version does not know, added after the known ones at
    // every level of the record, comes back in the same place.
    Json json = toJson(fullWorkbook());
    // Objects, numbers, strings, booleans and a null are added, since a kept member may hold any
    // JSON. The null under notes counts as a member that is present and must not vanish as if it
    // were unset.
    json["future"] = {{"nested", Json::array({1, "two"})}};
    Json& plate = json["plates"][0];
    plate["colour"] = "teal";
    plate["reads"][0]["gain"] = 100;
    plate["reads"][0]["flags"][0]["note"] = "wiped";
    plate["layout"]["locked"] = true;
    plate["layout"]["assignments"]["0"]["lot"] = "L-7";
    plate["source"]["instrument"] = "reader-3";
    plate["source"]["detectedRegion"]["sheet"] = "Plate 1";
    json["analyses"][0]["notes"] = nullptr;
    json["analyses"][0]["config"]["hookEffect"] = "guarded";
    const std::string text = writeJson(json);

    const Workbook read = workbookFromJson(parseJson(text));
    // Comparing the whole text proves the place of each added member as well as its value.
    EXPECT_EQ(writeJson(toJson(read)), text);

    // Index-like names are written first, at every depth; the members kept
    // are held in that order, so the record reads back equal from its text.
    Json shuffled = json;
    // Two index-like names at two depths: "26" is appended to the source, and inside it "7" comes
    // after role.
    shuffled["plates"][0]["source"]["26"] = {{"role", "standard"}, {"7", 1}};
    const Workbook fromShuffled = workbookFromJson(shuffled);
    // In the text "7" stands before role, though the JSON was built the other way round. If
    // reading kept the order it was given, the record read directly and the one read from its text
    // would differ in their kept members.
    EXPECT_EQ(workbookFromJson(parseJson(writeJson(toJson(fromShuffled)))), fromShuffled);
    EXPECT_EQ(read.plates[0].layout.assignments.at(0).otherMembers, Json({{"lot", "L-7"}}));
    EXPECT_EQ(read.analyses[0].otherConfigMembers, Json({{"hookEffect", "guarded"}}));
    // A well without unknown members holds null there, not an empty object.
    EXPECT_TRUE(read.plates[0].layout.assignments.at(2).otherMembers.is_null());

    // Known fields never come back from the kept members: a field cleared in
    // the record stays cleared.
    Workbook edited = read;
    // These are known members that were in the text just read. Had they also been copied into the
    // kept members, clearing the fields would not remove them from the output.
    edited.isDemo.reset();
    edited.plates[0].layout.templateId.reset();
    const std::string written = writeJson(toJson(edited));
    EXPECT_EQ(written.find("isDemo"), std::string::npos);
    EXPECT_EQ(written.find("templateId"), std::string::npos);
}

TEST(Records, InstrumentResultsAreAnOptionalMemberAfterTheSource)
{
    Workbook wb = fullWorkbook();
    // The text without instrument results is the baseline: it must come back exactly once they are
    // cleared again.
    const std::string without = writeJsonCompact(toJson(wb));
    EXPECT_EQ(without.find("instrumentResults"), std::string::npos);

    // Three values on a 96-well plate, one of them missing; the last braces leave the kept members
    // unset. The number of decimals is stored beside the values and does not round them: 2010.076
    // is written in full.
    wb.plates[0].instrumentResults = InstrumentResults{"[Concentration]", {2010.076, std::nullopt, 0.318}, 3, {}};
    const std::string text = writeJsonCompact(toJson(wb));
    // The fragment runs from the end of the source to the two closing braces, so it also fixes the
    // results as the last member of the plate.
    EXPECT_NE(
        text.find(
            R"("userCorrected":true},"instrumentResults":{"label":"[Concentration]","values":[2010.076,null,0.318],"decimals":3}})"),
        std::string::npos);
    const Workbook read = workbookFromJson(parseJson(text));
    EXPECT_EQ(read, wb);
    EXPECT_EQ(writeJsonCompact(toJson(read)), text);
    // Every other member is written exactly as before.
    Workbook cleared = read;
    cleared.plates[0].instrumentResults.reset();
    EXPECT_EQ(writeJsonCompact(toJson(cleared)), without);

    // A newer build's members inside it are kept; damage names the field.
    Json json = toJson(wb);
    json["plates"][0]["instrumentResults"]["model"] = "linear";
    EXPECT_EQ(workbookFromJson(json).plates[0].instrumentResults->otherMembers, Json({{"model", "linear"}}));
    json["plates"][0]["instrumentResults"]["values"][1] = "x";
    EXPECT_THROW_MSG(workbookFromJson(json), "plates[0].instrumentResults.values[1] is not a number or null.");
    // 97 values are one more than the plate's wells. The new list replaces the damaged one as a
    // whole, so its length is the only thing left to refuse.
    json["plates"][0]["instrumentResults"]["values"] = std::vector<double>(97, 1.0);
    EXPECT_THROW_MSG(workbookFromJson(json),
                     "plates[0].instrumentResults.values holds more values than the plate has wells.");
}

TEST(Records, FieldOrderOfTheTextForm)
{
    std::string text = writeJsonCompact(toJson(fullWorkbook()));
    // Finds the first place where the quoted key occurs. For id and name that is the workbook's
    // own member, because these are written before the plates, which have members of the same
    // names.
    auto pos = [&](const char* key) { return text.find(std::string("\"") + key + "\""); };
    const char* order[] = {"schemaVersion", "id", "name", "createdAt", "updatedAt", "appVersion", "plates"};
    for (size_t i = 1; i < std::size(order); ++i) {
        EXPECT_LT(pos(order[i - 1]), pos(order[i])) << order[i];
    }
    // Whole numbers are written without a fraction, 100.0 as 100, and the fragment ends at well 2
    // to show that it follows well 0 directly.
    EXPECT_NE(
        text.find(
            R"("assignments":{"0":{"role":"standard","sampleId":"S1","concentration":100,"unit":"ng/mL","dilutionFactor":2,"group":"g","excluded":true},"2":)"),
        std::string::npos);
    // The kind opens the config of an analysis, although toJson of a bare QuantConfig, checked
    // further up, does not write it.
    EXPECT_NE(text.find(R"("config":{"kind":"quant","modelId":"fourPL")"), std::string::npos);
    EXPECT_NE(text.find(R"("values":[0.1,null,1e-7,3])"), std::string::npos);
}

TEST(Records, DamagedRecordsFailWithTheFieldNamed)
{
    struct Case {
        const char* pointer;
        Json value;
        const char* message;
    };
    // Each case has one thing wrong, so the message can have only one cause: well 9999 has a valid
    // role, and well 5 has a valid number. An unknown model is quoted in the message when it is
    // short, like sixPL; the name of 41 characters is refused without being repeated.
    const Case cases[] = {
        {"/id", 5, "workbook.id is missing or not a string."},
        {"/plates/0/format", 95, "plates[0].format is not a plate format."},
        {"/plates/0/reads/0/values/2", "x", "plates[0].reads[0].values[2] is not a number or null."},
        {"/plates/0/reads/0/flags/0/well", 9999, "plates[0].reads[0].flags[0].well is not a well of the plate."},
        {"/plates/0/layout/assignments/9999", Json::parse(R"({"role":"blank"})"),
         "plates[0].layout.assignments[\"9999\"] is not a well of the plate."},
        {"/plates/0/layout/assignments/5", Json::parse(R"({"role":"wizard"})"),
         "plates[0].layout.assignments[\"5\"].role is not a well role."},
        {"/plates/0/source", Json::object(), "plates[0].source.fileName is missing or not a string."},
        {"/analyses", Json::object(), "workbook.analyses is missing or not a list."},
        // A setting this version cannot honour is refused, never replaced.
        {"/analyses/0/config/modelId", "sixPL",
         "analyses[0].config.modelId \"sixPL\" is not a model this version knows."},
        {"/analyses/0/config/modelId", 2, "analyses[0].config.modelId is not a text."},
        {"/analyses/0/config/weighting", "1/x3",
         "analyses[0].config.weighting \"1/x3\" is not a weighting this version knows."},
        {"/analyses/0/config/weighting", false, "analyses[0].config.weighting is not a text."},
        {"/analyses/0/config/modelId", std::string(41, 'm'),
         "analyses[0].config.modelId is not a model this version knows."},
        {"/plates/0/source/integrityFailure", 1, "plates[0].source.integrityFailure is not a string."},
        {"/integrityFailure", 1, "workbook.integrityFailure is not a string."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        // A fresh record for each case keeps the damage of one from hiding that of the next.
        Json j = toJson(fullWorkbook());
        // Indexing by pointer adds a member that is not there yet, so a case can put in a new well
        // or an integrityFailure as well as replace a value.
        j[Json::json_pointer(c.pointer)] = c.value;
        EXPECT_THROW_MSG(workbookFromJson(j), c.message);
    }
    // Plates and reads are found by id: a repeated one is refused.
    Json twice = toJson(fullWorkbook());
    twice["plates"].push_back(twice["plates"][0]);
    EXPECT_THROW_MSG(workbookFromJson(twice), "plates[1].id repeats the id of plates[0].");
    // With an id of its own the copied plate passes the first check, and the repeated read becomes
    // the failure. Both plates still hold a read r-1, yet the message names the two reads within
    // plates[1]: a read id has to be unique within its plate, not across plates.
    twice["plates"][1]["id"] = "another";
    twice["plates"][1]["reads"].push_back(twice["plates"][1]["reads"][0]);
    EXPECT_THROW_MSG(workbookFromJson(twice), "plates[1].reads[1].id repeats the id of plates[1].reads[0].");
    Json tooMany = toJson(fullWorkbook());
    tooMany["plates"][0]["reads"][0]["values"] = std::vector<double>(97, 1.0);
    EXPECT_THROW_MSG(workbookFromJson(tooMany),
                     "plates[0].reads[0].values holds more values than the plate has wells.");
}

TEST(Records, AnAnalysisOnTheLineInLogConcentrationLoadsAndKeepsItsModel)
{
    // logLinear has to be known in two places: to workbookFromJson, which refuses unknown models,
    // and to normalizeQuantConfig, which would quietly turn one into linear.
    Json j = toJson(fullWorkbook());
    j["analyses"][0]["config"]["modelId"] = "logLinear";
    const Workbook loaded = workbookFromJson(j);
    EXPECT_EQ(loaded.analyses[0].config.modelId, "logLinear");
    EXPECT_EQ(toJson(loaded)["analyses"][0]["config"]["modelId"], "logLinear");
    EXPECT_EQ(normalizeQuantConfig(Json::parse(R"({"modelId":"logLinear"})")).modelId, "logLinear");
}

TEST(ImportRecords, GridAccessAndOverlap)
{
    // Rows of different lengths, one of them empty. Any position outside them, negative ones
    // included, reads as an empty cell, so callers need no bounds check of their own.
    RawGrid g = {{"a", "b"}, {}, {"c"}};
    EXPECT_EQ(cellAt(g, 0, 1), "b");
    EXPECT_EQ(cellAt(g, 1, 0), "");
    EXPECT_EQ(cellAt(g, -1, 0), "");
    EXPECT_EQ(cellAt(g, 9, 9), "");
    EXPECT_EQ(widestRow(g), 2u);
    // Both ends of a range belong to the region: 0 to 2 and 2 to 3 share index 2 in both
    // directions, which makes one common cell. In the next check the second ranges are equal, but
    // 0 to 2 and 3 to 3 do not meet.
    EXPECT_TRUE(regionsOverlap({0, 2, 0, 2}, {2, 3, 2, 3}));
    EXPECT_FALSE(regionsOverlap({0, 2, 0, 2}, {3, 3, 0, 2}));
}

} // namespace
} // namespace kestrine
