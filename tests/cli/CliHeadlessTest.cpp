#include "support/TestSupport.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// The dynamic loader's account of the libraries the command started (its
// standard error with LD_DEBUG=libs; the command's own output is dropped).
std::string loadedLibraries(const std::vector<std::string>& args)
{
    std::string command = "LD_DEBUG=libs " + quote(KESTRINE_CLI_PATH);
    for (const auto& a : args) {
        command += " " + quote(a);
    }
    command += " 2>&1 >/dev/null";
    std::string log;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        log.append(buf.data(), n);
    }
    pclose(pipe);
    return log;
}

// Every command but `report` runs without a graphics library: the report's
// painting lives in kestrine-cli-report, started only for that command.
TEST(CliHeadless, NoCommandButReportLoadsQt)
{
    const fs::path dir = test::makeTempDir("cli-headless");
    const std::string workbook = (dir / "elisa.kestrine").string();
    const std::string exportFile =
        test::fixturePath("exports/generic/absorbance_endpoint_single_plate_example_01.csv").string();
    test::writeFileBytes(dir / "layout.csv", "well,role,sample,concentration,unit,dilution\nA1,blank,,,,\n");
    const std::vector<std::vector<std::string>> commands = {
        {"demo", "elisa", "--out", workbook},
        {"analyze", workbook},
        {"analyze", workbook, "--format", "json"},
        {"detect", exportFile},
        {"import", exportFile, "--out", (dir / "imported.kestrine").string()},
        {"layout", (dir / "layout.csv").string()},
        {"verify", workbook},
        {"selftest"},
        {"report", "--help"},
        {"--help"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(testing::PrintToString(args));
        const std::string log = loadedLibraries(args);
        ASSERT_NE(log.find("calling init: "), std::string::npos) << "the loader wrote no account";
        EXPECT_EQ(log.find("libQt"), std::string::npos) << log;
    }
    // The report does start the helper, which paints with Qt.
    if (!fs::exists(fs::path(KESTRINE_CLI_PATH).parent_path() / "kestrine-cli-report")) {
        GTEST_SKIP() << "built without the interface";
    }
    const std::string report = loadedLibraries({"report", workbook, "--pdf", (dir / "elisa.pdf").string()});
    EXPECT_NE(report.find("libQt6Gui"), std::string::npos);
}

} // namespace
} // namespace kestrine
