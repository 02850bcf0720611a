// Peak memory of importing a text file of the largest size the import takes:
// the process's resident high-water mark (VmHWM), reset just before the parse,
// may grow above the resident size before the parse by at most four times the
// file's size plus a fixed allowance for code, stacks and the allocator's own
// bookkeeping. The file's bytes, held by the caller, count against the bound.

#include "import/DelimitedText.h"
#include "import/FileIntake.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace kestrine {
namespace {

constexpr long long allowanceKiB = 16 * 1024;

// A "Vm…:" line of /proc/self/status in KiB, -1 when it cannot be read.
long long statusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            std::istringstream in(line.substr(key.size() + 1));
            long long kib = -1;
            in >> kib;
            return kib;
        }
    }
    return -1;
}

// Sets VmHWM back to the present resident size.
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// One line holding one cell.
std::string singleCellLine(size_t size)
{
    std::string text;
    text.reserve(size);
    text.assign(size - 1, 'x');
    text.push_back('\n');
    return text;
}

// Eight rows of twelve four-decimal readings and the blank line after them,
// drawn from `seed`.
void appendPlateRows(std::string& section, unsigned& seed)
{
    for (char r = 'A'; r <= 'H'; ++r) {
        section += r;
        for (int c = 0; c < 12; ++c) {
            seed = seed * 1103515245u + 12345u;
            const unsigned v = (seed >> 8) % 30000;
            section += "\t" + std::to_string(v / 10000) + "." + std::to_string(10000 + v % 10000).substr(1);
        }
        section += "\r\n";
    }
    section += "\r\n";
}

// Plate sections as a reader writes them: four metadata lines, a column
// header and eight rows of twelve four-decimal readings, up to `size` bytes.
// At 64 MiB the table is past the cell limit and is refused.
std::string manyPlateExport(size_t size)
{
    std::string text;
    text.reserve(size);
    unsigned seed = 1;
    for (int plate = 1;; ++plate) {
        std::string section = "Software Version\t3.12\r\nPlate Number\tPlate " + std::to_string(plate)
                              + "\r\nRead 1:450\r\n\r\n";
        section += "\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\r\n";
        appendPlateRows(section, seed);
        if (text.size() + section.size() > size) {
            break;
        }
        text += section;
    }
    return text;
}

// The same plates, each under twenty long procedure lines: few enough cells
// for the table to be read whole.
std::string annotatedPlateExport(size_t size)
{
    std::string text;
    text.reserve(size);
    unsigned seed = 7;
    std::string step;
    for (int word = 0; word < 60; ++word) {
        step += word % 3 == 0 ? "shake orbital " : (word % 3 == 1 ? "gain delay " : "wavelength 450 ");
    }
    for (int plate = 1;; ++plate) {
        std::string section = "Plate Number\tPlate " + std::to_string(plate) + "\r\n";
        for (int line = 0; line < 20; ++line) {
            section += "Procedure step " + std::to_string(line) + ":\t" + step + "\r\n";
        }
        section += "Read 1:450\r\n\r\n\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\r\n";
        appendPlateRows(section, seed);
        if (text.size() + section.size() > size) {
            break;
        }
        text += section;
    }
    return text;
}

TEST(ImportMemory, TheLargestTextFilePeaksBelowFourTimesItsSize)
{
    if (test::timeFactor > 1) {
        GTEST_SKIP() << "the sanitizers hold freed memory back and shadow every byte";
    }
    if (statusKiB("VmHWM") < 0 || !resetPeak()) {
        GTEST_SKIP() << "the process's peak resident size cannot be read or reset here";
    }
    struct Case {
        std::string name;
        std::function<std::string(size_t)> make;
        bool refused;
    };
    const Case cases[] = {
        {"one line, one cell", singleCellLine, false},
        {"plate sections past the cell limit", manyPlateExport, true},
        {"plate sections under long procedure lines", annotatedPlateExport, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        malloc_trim(0);
        const long long before = statusKiB("VmRSS");
        ImportedFile file{"export.txt", 0, c.make(maxTextFileBytes)};
        const long long sizeKiB = static_cast<long long>(file.bytes.size()) / 1024;
        ASSERT_GT(sizeKiB, 63 * 1024);
        ASSERT_TRUE(resetPeak());
        if (c.refused) {
            EXPECT_THROW_MSG(parseFile(file), tableTooLargeMessage);
        } else {
            const ImportProposal proposal = parseFile(file);
            EXPECT_EQ(proposal.raw.empty(), false);
        }
        const long long peak = statusKiB("VmHWM");
        EXPECT_LE(peak - before, 4 * sizeKiB + allowanceKiB)
            << "peak " << peak / 1024 << " MiB above " << before / 1024 << " MiB for " << sizeKiB / 1024 << " MiB";
        std::cout << c.name << ": " << (peak - before) / 1024 << " MiB above the start for " << sizeKiB / 1024
                  << " MiB\n";
    }
}

} // namespace
} // namespace kestrine
