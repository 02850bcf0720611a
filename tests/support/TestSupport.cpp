/*
 * Gives each test process one temporary base folder, created on first use and deleted at exit. The
 * data folder and the per-test folders both hang off root(), so removing the base removes them
 * too. The remaining helpers locate fixtures and move whole files as raw bytes.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace kestrine::test {

namespace fs = std::filesystem;

namespace {

fs::path& sessionRoot()
{
    static fs::path root;
    return root;
}

struct Cleanup {
    ~Cleanup()
    {
        // Taking an error_code keeps a failed removal from throwing out of a destructor, which
        // would end the process.
        std::error_code ec;
        if (!sessionRoot().empty()) {
            fs::remove_all(sessionRoot(), ec);
        }
    }
};

fs::path root()
{
    sessionRoot(); // constructed before the cleanup, so destroyed after it
    static Cleanup cleanup;
    if (sessionRoot().empty()) {
        std::random_device rd;
        fs::path dir = fs::temp_directory_path() / ("kestrine-test-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        sessionRoot() = dir;
    }
    return sessionRoot();
}

} // namespace

void useTemporaryDataDir()
{
    fs::path data = root() / "data";
    fs::create_directories(data);
    setenv("KESTRINE_DATA_DIR", data.c_str(), 1);
}

fs::path makeTempDir(const std::string& tag)
{
    // One counter serves all tags, so asking twice for "a" gives a-1 and then a-2.
    static int counter = 0;
    fs::path dir = root() / (tag + "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

fs::path fixturePath(const std::string& relative)
{
    return fs::path(KESTRINE_FIXTURES_DIR) / relative;
}

std::string readFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFileBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace kestrine::test
