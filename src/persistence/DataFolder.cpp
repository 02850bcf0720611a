/*
 * Works out the per-user data folder and, on request, creates it with access for its owner only.
 * dataFolderPath() reads the environment afresh on each call, takes an empty variable as unset and
 * falls back on homeFolder(). ensureDataFolder() builds on that path and also tightens a folder
 * that already exists.
 */
#include "persistence/DataFolder.h"

#include "util/Error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrine {

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        return pw->pw_dir;
    }
    return fs::current_path();
}

} // namespace

fs::path dataFolderPath()
{
    if (std::string overridden = environment("KESTRINE_DATA_DIR"); !overridden.empty()) {
        return overridden;
    }
    std::string xdg = environment("XDG_DATA_HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    fs::path base = !xdg.empty() && fs::path(xdg).is_absolute() ? fs::path(xdg) : homeFolder() / ".local" / "share";
    return base / kDataFolderName;
}

fs::path ensureDataFolder()
{
    fs::path folder = dataFolderPath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder.parent_path(), ec);
        // EEXIST passes because another process may have created the folder since the check above;
        // the next check still rejects a plain file of that name. A failure to create the parents
        // surfaces here, as mkdir then fails too.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            fail("The data folder " + folder.string() + " could not be created (" + std::strerror(errno) + ").");
        }
        if (!fs::is_directory(folder, ec)) {
            fail("The data folder " + folder.string() + " is not a folder.");
        }
    }
    // The library holds the user's work: keep it private to the user.
    struct stat info {};
    // Only the owner may change the mode; 0755, for example, has group and other bits set and
    // becomes 0700.
    if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & 077) != 0 && info.st_uid == getuid()) {
        ::chmod(folder.c_str(), 0700);
    }
    return folder;
}

} // namespace kestrine
