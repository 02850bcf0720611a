#include "util/FileNameBytes.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

TEST(FileNameBytes, EveryNameTurnsBackIntoItsBytes)
{
    const std::string names[] = {
        "plate.csv",
        "Assay \xC2\xB5g \xE2\x80\x94 r\xC3\xA9sultats.kestrine", // valid UTF-8
        "\xF0\x9F\xA7\xAA tube.csv",                              // outside the BMP
        "pl\xFF"
        "ate.kestrine",                   // a stray byte
        "latin1 caf\xE9.csv",             // windows-1252
        "cut \xE2\x80.csv",               // a sequence cut short
        "\xED\xA0\x80 encoded surrogate", // not valid UTF-8 either
        "a real \xEF\xBF\xBD stays itself",
        "\x80\x81\xFE\xFF",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fileNameFromUtf16(fileNameToUtf16(name)), name);
    }
    EXPECT_EQ(fileNameToUtf16("caf\xE9"), (std::u16string{u'c', u'a', u'f', char16_t(0xDCE9)}));
    EXPECT_EQ(fileNameToUtf16("caf\xC3\xA9"), u"caf\u00E9");
    // A lone surrogate that stands for no byte cannot name one.
    EXPECT_EQ(fileNameFromUtf16(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD"
                                                                               "b");
    EXPECT_EQ(fileNameFromUtf16(std::u16string{char16_t(0xDC41)}), "\xEF\xBF\xBD");
}

} // namespace
} // namespace kestrine
