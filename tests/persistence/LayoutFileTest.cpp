/*
 * Checks that readLayoutFile returns a regular file's bytes unchanged and refuses anything else
 * with an Error whose sentence names the file without its folder. The cases cover missing,
 * oversized and unopenable paths.
 */
#include "persistence/LayoutFile.h"

#include "layout/LayoutCsv.h"
#include "util/Error.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kestrine {
namespace {

TEST(LayoutFile, ReadsARegularFileAndNamesTheFileInEveryRefusal)
{
    const auto dir = test::makeTempDir("layout-file");
    const auto plain = dir / "plate.csv";
    std::ofstream(plain, std::ios::binary) << "Well,Role\nA1,blank\n";
    EXPECT_EQ(readLayoutFile(plain), "Well,Role\nA1,blank\n");

    const auto large = dir / "large.csv";
    std::ofstream(large, std::ios::binary).close();
    // One byte over the limit, made by setting the length, so no 8 MiB have to be written.
    std::filesystem::resize_file(large, kLayoutCsvMaxBytes + 1);
    std::filesystem::create_directory(dir / "folder.csv");
    // The two links point at each other, so following either never reaches a file and the system
    // reports a loop.
    std::filesystem::create_symlink("loop-b.csv", dir / "loop-a.csv");
    std::filesystem::create_symlink("loop-a.csv", dir / "loop-b.csv");

    struct Case {
        std::filesystem::path path;
        std::string sentence;
    } cases[] = {
        {dir / "missing.csv", "The file missing.csv could not be found."},
        {dir / "folder.csv", "folder.csv is not a regular file, so it cannot be read as a layout."},
        {large, "The file large.csv is too large for a layout file (at most 8 MiB)."},
        {dir / "loop-a.csv", "The file loop-a.csv could not be opened (Too many levels of symbolic links)."},
        {plain / "inside.csv", "The file inside.csv could not be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        try {
            readLayoutFile(c.path);
            // Reached only when the read succeeds; without it, a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "read without a refusal";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.sentence);
        }
    }
}

} // namespace
} // namespace kestrine
