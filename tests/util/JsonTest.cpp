/*
 * Pins the exact text of the two JSON writers, the depth limit of the parser, the form of
 * identifiers, timestamps and digests, and the white space and UTF-8 rules of the text helpers.
 * The tests are independent of each other, and the one that needs a known current time replaces
 * the clock for a single block.
 */
#include "support/TestSupport.h"
#include "util/Identity.h"
#include "util/Json.h"
#include "util/Text.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

TEST(Json, WritesTheTwoSpaceTextForm)
{
    Json v = Json::object();
    v["name"] = "µg/mL";
    v["list"] = Json::array({1, 2.5, 1e-7});
    v["empty"] = Json::array();
    v["obj"] = Json::object();
    v["flag"] = true;
    v["none"] = nullptr;
    EXPECT_EQ(writeJson(v), "{\n"
                            "  \"name\": \"µg/mL\",\n"
                            "  \"list\": [\n"
                            "    1,\n"
                            "    2.5,\n"
                            "    1e-7\n"
                            "  ],\n"
                            "  \"empty\": [],\n"
                            "  \"obj\": {},\n"
                            "  \"flag\": true,\n"
                            "  \"none\": null\n"
                            "}");
    EXPECT_EQ(writeJsonCompact(v),
              R"({"name":"µg/mL","list":[1,2.5,1e-7],"empty":[],"obj":{},"flag":true,"none":null})");
}

TEST(Json, IndexKeysComeFirstInNumericOrder)
{
    // "2" and "10" are plain index numbers and sort by value ahead of the rest. "01" has a leading
    // zero, so it counts as an ordinary key and keeps its insertion place after "b".
    Json v = Json::object();
    v["b"] = 1;
    v["10"] = 2;
    v["2"] = 3;
    v["01"] = 4;
    EXPECT_EQ(writeJsonCompact(v), R"({"2":3,"10":2,"b":1,"01":4})");
}

TEST(Json, EscapesControlCharactersAndRoundTrips)
{
    Json v = std::string("a\"b\\c\n\t\x01");
    EXPECT_EQ(writeJson(v), R"("a\"b\\c\n\t\u0001")");
    EXPECT_EQ(parseJson(writeJson(v)), v);
}

TEST(Json, RefusesDeepNestingAndBadText)
{
    // 65 open arrays are one level too many; the same text with 64 must parse.
    std::string deep(65, '[');
    deep += std::string(65, ']');
    EXPECT_THROW_MSG(parseJson(deep), "The JSON text nests deeper than 64 levels.");
    EXPECT_THROW(parseJson("{\"a\":"), Error);
    std::string ok(64, '[');
    ok += std::string(64, ']');
    EXPECT_NO_THROW(parseJson(ok));
}

TEST(Identity, UuidTimestampAndDigest)
{
    std::string id = newUuid();
    ASSERT_EQ(id.size(), 36u);
    // In the 36-character form, index 14 holds the version digit and index 19 the variant, whose
    // top two bits 10 allow just 8, 9, a and b.
    EXPECT_EQ(id[14], '4');
    EXPECT_TRUE(id[19] == '8' || id[19] == '9' || id[19] == 'a' || id[19] == 'b');
    EXPECT_NE(id, newUuid());
    EXPECT_EQ(isoTimestamp(0), "1970-01-01T00:00:00.000Z");
    // The argument counts milliseconds since 1970, so the last three digits, 123, become the
    // fraction.
    EXPECT_EQ(isoTimestamp(1767225600123), "2026-01-01T00:00:00.123Z");
    {
        ScopedClock clock([] { return int64_t{1767225600000}; });
        EXPECT_EQ(nowIsoTimestamp(), "2026-01-01T00:00:00.000Z");
    }
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Text, TrimsTheHostWhiteSpaceSet)
{
    EXPECT_EQ(text::trim("\xEF\xBB\xBFwell \t"), "well"); // BOM is white space
    EXPECT_EQ(text::trim("\xC2\xA0"
                         "A1"
                         "\xE3\x80\x80"),
              "A1"); // NBSP, ideographic space
    EXPECT_EQ(text::trim("\xC2\x85"
                         "x"),
              "\xC2\x85"
              "x"); // NEL is not
    EXPECT_EQ(text::trim("   "), "");
    EXPECT_TRUE(text::equalsIgnoreCase("Gen5", "gEN5"));
    // 0xC3 announces a two-byte character, but 0x28 is not a continuation byte.
    EXPECT_FALSE(text::isValidUtf8("\xC3\x28"));
    // U+FFFD written out in the input is a valid character, not a sign of damage.
    EXPECT_TRUE(text::isValidUtf8("µ\xEF\xBF\xBD"));
}

} // namespace
} // namespace kestrine
