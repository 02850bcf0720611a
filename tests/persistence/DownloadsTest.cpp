/*
 * Checks how a download gets its file name and its place on disk: safeDownloadName turns any text
 * into a usable name, and writeDownload saves under a free name in a folder that must already
 * exist.
 */
#include "persistence/Downloads.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

TEST(Downloads, SafeNames)
{
    // The long cases show a limit of 200 bytes that spares the extension: 191 + 9 for .kestrine.
    // With µ the name would be 195 + 2 + 4 = 201 bytes, so the whole letter goes and 199 remain.
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"Plate 1-layout.csv", "Plate 1-layout.csv"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"C:\\temp\\a.txt", "C__temp_a.txt"},
        {"a\nb\tc?.txt", "a_b_c_.txt"},
        {"  ..hidden. ", "hidden"},
        {"CON.txt", "_CON.txt"},
        {"com1", "_com1"},
        {"console.txt", "console.txt"},
        {"...", "download"},
        {"", "download"},
        {std::string(300, 'x') + ".kestrine", std::string(191, 'x') + ".kestrine"},
        {std::string(195, 'x') + "\xC2\xB5.csv", std::string(195, 'x') + ".csv"}, // µ is not split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(safeDownloadName(c.name), c.expected);
    }
}

TEST(Downloads, NeverOverwrite)
{
    auto dir = test::makeTempDir("downloads");
    EXPECT_EQ(writeDownload(dir, "a.redacted.txt", "one"), dir / "a.redacted.txt");
    // The number goes before the last extension only, and counts up until a name is free.
    EXPECT_EQ(writeDownload(dir, "a.redacted.txt", "two"), dir / "a.redacted (1).txt");
    EXPECT_EQ(writeDownload(dir, "a.redacted.txt", "three"), dir / "a.redacted (2).txt");
    EXPECT_EQ(test::readFileBytes(dir / "a.redacted.txt"), "one");
    EXPECT_EQ(test::readFileBytes(dir / "a.redacted (2).txt"), "three");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) {
        ++entries;
    }
    EXPECT_EQ(entries, 3);
    // A missing folder is reported, not created.
    EXPECT_THROW_MSG(writeDownload(dir / "missing", "a.txt", "x"), "The download a.txt could not be saved in "
                                                                       + (dir / "missing").string()
                                                                       + " (No such file or directory).");
}

} // namespace
} // namespace kestrine
