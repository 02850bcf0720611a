// Text that is not UTF-8: Mac Roman where the bytes show its degree sign,
// windows-1252 otherwise, checked on the bytes that decide and on a real
// SoftMax Pro export written on a Mac.

#include "import/TextDecoding.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

TEST(TextDecoding, MacRomanWhereItsDegreeSignStandsBeforeAUnit)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"degree Celsius in a header",
         "Temperature(\xA1"
         "C)\t1",
         "Temperature(\xC2\xB0"
         "C)\t1"},
        {"degree Fahrenheit at the end",
         "98.6\xA1"
         "F",
         "98.6\xC2\xB0"
         "F"},
        {"the rest of the text as Mac Roman",
         "\xA1"
         "C \xB5L \x8E \xD0",
         "\xC2\xB0"
         "C \xC2\xB5L \xC3\xA9 \xE2\x80\x93"},
        {"euro sign at DB",
         "\xA1"
         "C \xDB",
         "\xC2\xB0"
         "C \xE2\x82\xAC"},
        {"A1 before a word stays windows-1252",
         "\xA1"
         "Cuidado!",
         "\xC2\xA1"
         "Cuidado!"},
        {"A1 before another letter",
         "\xA1"
         "K)",
         "\xC2\xA1"
         "K)"},
        {"windows-1252 degree sign",
         "40\xB0"
         "C",
         "40\xC2\xB0"
         "C"},
        {"both degree signs: windows-1252",
         "40\xB0"
         "C (\xA1"
         "C)",
         "40\xC2\xB0"
         "C (\xC2\xA1"
         "C)"},
        {"B0 before no unit leaves Mac Roman",
         "\xB0 (\xA1"
         "C)",
         "\xE2\x88\x9E (\xC2\xB0"
         "C)"},
        {"A1 last byte", "x\xA1", "x\xC2\xA1"},
        {"UTF-8 inverted exclamation stays",
         "(\xC2\xA1"
         "C)",
         "(\xC2\xA1"
         "C)"},
        {"line endings still made LF",
         "\xA1"
         "C\r\n1\r",
         "\xC2\xB0"
         "C\n1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeText(c.bytes), c.text);
        EXPECT_EQ(decodeImportText(c.bytes), c.text);
    }
}

// SoftMax Pro on a Mac writes its temperature column's header in Mac Roman.
TEST(TextDecoding, ASoftMaxProExportFromAMacShowsItsDegreeSign)
{
    for (const char* path :
         {"exports/softmax/spectra_max_190.txt", "exports/softmax/spectramax340_kinetic_partial_plate.txt"}) {
        SCOPED_TRACE(path);
        const std::string text = decodeImportText(test::readFileBytes(test::fixturePath(path)));
        EXPECT_NE(text.find("\tTemperature(\xC2\xB0"
                            "C)\t"),
                  std::string::npos);
        EXPECT_EQ(text.find("\xC2\xA1"), std::string::npos);
    }
}

} // namespace
} // namespace kestrine
