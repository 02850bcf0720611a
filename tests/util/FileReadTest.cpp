/*
 * Runs readWholeFile on one file while a callback changes that file on disk, and checks that the
 * caller gets either the whole content or an exception with an exact message. Calls without a
 * callback cover the size limit, a missing path and a directory.
 */
#include "util/FileRead.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

TEST(ReadWholeFile, RefusesAFileThatChangesWhileItIsRead)
{
    const fs::path dir = test::makeTempDir("read-whole-file");
    const fs::path file = dir / "export.csv";
    const std::string content(300 * 1024, 'x'); // several reads
    const std::string tooLarge = "Too large.";
    struct Case {
        const char* name;
        // Left empty in the untouched case and passed on as it is, so a callback without a target
        // has to be accepted.
        std::function<void()> change;
        std::string message; // empty: read whole
    } cases[] = {
        {"untouched", {}, ""},
        {"cut short", [&] { fs::resize_file(file, 100 * 1024); },
         "The file export.csv was cut short while it was being read; nothing was read from it."},
        {"emptied", [&] { fs::resize_file(file, 0); },
         "The file export.csv was cut short while it was being read; nothing was read from it."},
        {"grown", [&] { std::ofstream(file, std::ios::app) << "more"; },
         "The file export.csv changed while it was being read; nothing was read from it."},
        {"removed", [&] { fs::remove(file); },
         "The file export.csv was removed while it was being read; nothing was read from it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the full file again, because the one before may have shortened,
        // lengthened or removed it.
        test::writeFileBytes(file, content);
        if (c.message.empty()) {
            // A limit equal to the file's size still admits it; one byte less is refused further
            // down.
            EXPECT_EQ(readWholeFile(file, content.size(), tooLarge, c.change), content);
        } else {
            // The ten spare bytes leave room for the four that the grown case appends, so the
            // change is reported and not the size limit.
            EXPECT_THROW_MSG(readWholeFile(file, content.size() + 10, tooLarge, c.change), c.message);
        }
    }
    // The last case removed the file, so it has to be written again.
    test::writeFileBytes(file, content);
    EXPECT_THROW_MSG(readWholeFile(file, content.size() - 1, tooLarge), tooLarge);
    EXPECT_THROW_MSG(readWholeFile(dir / "missing.csv", 10, tooLarge),
                     "The file missing.csv could not be read (No such file or directory).");
    EXPECT_THROW_MSG(readWholeFile(dir, 10, tooLarge),
                     "The file " + dir.filename().string() + " is not a regular file; cannot read it.");
    // A file growing past the limit while it is read stops at the limit.
    EXPECT_THROW_MSG(readWholeFile(file, content.size() + 10, tooLarge,
                                   [&] { std::ofstream(file, std::ios::app) << std::string(200 * 1024, 'y'); }),
                     tooLarge);
}

} // namespace
} // namespace kestrine
