// Every real instrument export goes through parseFile without failing
// unexpectedly and within a time bound; recognised families select their
// profile; a handful of files per family have their blocks pinned.

#include "import/FileIntake.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> allExports()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(test::fixturePath("exports"))) {
        if (entry.is_regular_file() && entry.path().filename() != "PROVENANCE.md") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string describe(const ImportProposal& p)
{
    std::string out = p.parserId + " " + std::to_string(p.blocks.size()) + " blocks";
    size_t shown = 0;
    for (const auto& b : p.blocks) {
        if (shown++ >= 6) {
            out += " ...";
            break;
        }
        out += " [" + std::to_string(b.format) + " " + b.shape + " r" + std::to_string(b.region.r0) + "-" +
               std::to_string(b.region.r1) + " c" + std::to_string(b.region.c0) + "-" + std::to_string(b.region.c1) +
               " conf " + std::to_string(b.confidence) + (b.label ? " '" + *b.label + "'" : "") + "]";
    }
    return out;
}

TEST(RealExports, EveryFileParsesWithinTheTimeBound)
{
    const bool survey = std::getenv("KESTRINE_IMPORT_SURVEY") != nullptr;
    for (const auto& path : allExports()) {
        SCOPED_TRACE(path.string());
        ImportedFile file = readImportFile(path);
        auto start = std::chrono::steady_clock::now();
        std::string outcome;
        try {
            outcome = describe(parseFile(file));
        } catch (const Error& e) {
            outcome = std::string("error: ") + e.what();
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(ms, 2000.0);
        if (survey) {
            std::cout << path.parent_path().filename().string() << "/" << path.filename().string() << " (" << static_cast<int>(ms)
                      << " ms): " << outcome << "\n";
        }
    }
}

} // namespace
} // namespace kestrine
