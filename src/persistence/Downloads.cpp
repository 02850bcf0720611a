/*
 * Turns a suggested file name into one that is valid on common systems and saves bytes under it
 * without replacing an existing file. writeDownload() cleans the name first, writes everything to
 * a hidden temporary file in the target folder, and only then links it to its final name. A partly
 * written download therefore never appears under that name, and the temporary name is removed on
 * success and failure alike.
 */
#include "persistence/Downloads.h"

#include "util/Error.h"
#include "util/Text.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrine {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameBytes = 200;

bool isReserved(char c)
{
    return std::strchr("/\\:*?\"<>|", c) != nullptr || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

bool isDeviceName(std::string_view stem)
{
    static const std::array<std::string_view, 6> plain{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    std::string upper = text::toUpper(stem);
    for (auto device : plain) {
        if (upper == device) {
            return true;
        }
    }
    return upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) && upper[3] >= '1'
           && upper[3] <= '9';
}

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string cutUtf8(std::string_view s, size_t limit)
{
    if (s.size() <= limit) {
        return std::string(s);
    }
    size_t end = limit;
    // s[end] is the first byte dropped. While it is a continuation byte the cut lies inside a
    // character, so it moves back to the lead byte: "a€" (4 bytes) cut to 3 gives "a".
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(s.substr(0, end));
}

std::string trimDotsAndSpaces(const std::string& s)
{
    size_t first = s.find_first_not_of(". ");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(". ") - first + 1);
}

std::pair<std::string, std::string> splitExtension(const std::string& name)
{
    size_t dot = name.rfind('.');
    // A name whose only dot comes first is all stem.
    if (dot == std::string::npos || dot == 0) {
        return {name, ""};
    }
    return {name.substr(0, dot), name.substr(dot)};
}

} // namespace

std::string safeDownloadName(std::string_view name)
{
    std::string cleaned;
    for (char c : name) {
        cleaned += isReserved(c) ? '_' : c;
    }
    cleaned = trimDotsAndSpaces(cleaned);
    if (cleaned.empty()) {
        return "download";
    }
    auto [stem, extension] = splitExtension(cleaned);
    // Device names count up to the first dot, not the last: "con.tar.gz" has the stem "con.tar",
    // is tested as "con" and becomes "_con.tar.gz".
    std::string deviceStem = stem.substr(0, stem.find('.'));
    if (isDeviceName(deviceStem)) {
        stem = "_" + stem;
    }
    if (extension.size() > kMaxNameBytes / 2) {
        extension = cutUtf8(extension, kMaxNameBytes / 2);
    }
    // The extension takes at most 100 bytes, so the stem keeps at least 100 and the subtraction
    // cannot wrap.
    return cutUtf8(stem, kMaxNameBytes - extension.size()) + extension;
}

fs::path writeDownload(const fs::path& folder, std::string_view fileName, std::string_view bytes)
{
    const std::string name = safeDownloadName(fileName);
    auto failWith = [&](int error) {
        fail("The download " + name + " could not be saved in " + folder.string() + " (" + std::strerror(error) + ").");
    };
    std::string pattern = (folder / ".download-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        failWith(errno);
    }
    int error = 0;
    // The mask can only be read by setting it, so it is put back at once. mkstemp creates the file
    // as 0600; with a mask of 022 it becomes 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) {
        error = errno;
    }
    for (std::string_view rest = bytes; error == 0 && !rest.empty();) {
        ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        rest.remove_prefix(static_cast<size_t>(n));
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    auto [stem, extension] = splitExtension(name);
    fs::path target;
    for (int n = 0; error == 0; ++n) {
        target = folder / (n == 0 ? name : stem + " (" + std::to_string(n) + ")" + extension);
        // link() never replaces an existing file: a taken name fails with EEXIST.
        if (::link(pattern.c_str(), target.c_str()) == 0) {
            break;
        }
        // A taken name moves on to "name (1).ext", "name (2).ext" and so on; any other error, or a
        // clash at 10000, ends the loop.
        if (errno != EEXIST || n >= 10000) {
            error = errno;
        }
    }
    ::unlink(pattern.c_str());
    if (error != 0) {
        failWith(error);
    }
    return target;
}

} // namespace kestrine
