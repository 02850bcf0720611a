// Damaged inputs: truncated, bit-flipped and random variants of real
// exports go through every reader and the detector. Each either gives a
// proposal or fails with a sentence; nothing crashes and memory stays small.

#include "import/DelimitedText.h"
#include "import/FileIntake.h"
#include "import/GridDetection.h"
#include "import/Spreadsheet.h"
#include "import/TextDecoding.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/resource.h>

namespace kestrine {
namespace {

// Damages count copies of original in three ways, in turn by i % 3, so a count of 90 gives 30 of
// each. The generator is shared by reference, so changing one source's count also changes the
// damage done to the sources after it.
std::vector<std::string> variants(const std::string& original, std::mt19937& rng, int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string v = original;
        switch (i % 3) {
        case 0: // truncated
            // The + 1 lets the cut range from an empty file to the whole original and keeps the
            // modulus above zero.
            v.resize(rng() % (original.size() + 1));
            break;
        case 1: // bit flips
            // One to twelve flips; the test for an empty v keeps the modulus below from being
            // zero.
            for (int k = 0, n = 1 + static_cast<int>(rng() % 12); k < n && !v.empty(); ++k) {
                v[rng() % v.size()] ^= static_cast<char>(1u << (rng() % 8));
            }
            break;
        default: // random bytes behind the original header
            // The first eight bytes stay, enough for the signature of a zip or an .xls file, so
            // the damage lies behind it. After them about one byte in 16 is replaced.
            for (size_t k = std::min<size_t>(8, v.size()); k < v.size(); ++k) {
                if (rng() % 16 == 0) {
                    v[k] = static_cast<char>(rng());
                }
            }
            break;
        }
        out.push_back(std::move(v));
    }
    return out;
}

TEST(Robustness, DamagedFilesThroughEveryReader)
{
    struct Source {
        const char* path;
        const char* name;
        int count;
    };
    const Source sources[] = {
        {"exports/clariostar/BMG Labtech format.CSV", "plate.csv", 90},
        {"exports/gen5/240411_172731_BNCH2345883_abs450_96well_non_numeric_values.txt", "plate.txt", 90},
        {"exports/skanit/skanit_data.xlsx", "plate.xlsx", 120},
        {"exports/generic/lac_promoters.xls", "plate.xls", 45},
    };
    // The fixed seed gives the same variants on each run, so a failure can be repeated.
    std::mt19937 rng(2026);
    int proposals = 0;
    int failures = 0;
    for (const auto& source : sources) {
        const std::string original = test::readFileBytes(test::fixturePath(source.path));
        for (const auto& bytes : variants(original, rng, source.count)) {
            try {
                ImportProposal p = parseFile({source.name, static_cast<double>(bytes.size()), bytes});
                EXPECT_FALSE(p.parserId.empty());
                for (const auto& block : p.blocks) {
                    ASSERT_EQ(block.values.size(), static_cast<size_t>(wellCount(block.format)));
                    for (const auto& flag : block.flags) {
                        ASSERT_LT(flag.well, wellCount(block.format));
                    }
                }
                ++proposals;
            } catch (const Error& e) {
                // Only Error counts as a refusal; an exception of another type leaves the loop and
                // fails the test.
                EXPECT_FALSE(std::string(e.what()).empty());
                ++failures;
            }
        }
    }
    // Both outcomes must occur, or the damage is too mild or too heavy to exercise both paths.
    EXPECT_GT(proposals, 0);
    EXPECT_GT(failures, 0);

    // Random text straight into the splitter and the detector.
    for (int i = 0; i < 60; ++i) {
        std::string text;
        const char alphabet[] = "0123456789.,;\t|\"\n ABHP-OVER<>:e";
        for (int k = 0, n = static_cast<int>(rng() % 4000); k < n; ++k) {
            text += alphabet[rng() % (sizeof alphabet - 1)];
        }
        // There is no try here, so an exception from random text fails the test, even an Error.
        RawGrid grid = parseDelimitedText(decodeText(text));
        for (const auto& block : detectBlocks(grid)) {
            ASSERT_EQ(block.values.size(), static_cast<size_t>(wellCount(block.format)));
        }
    }

    rusage usage{};
    // The peak is that of the whole process, so tests run earlier in it count as well.
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024); // kilobytes: under 1 GiB for the whole suite
}

} // namespace
} // namespace kestrine
