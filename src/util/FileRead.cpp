/*
 * Reads a regular file into memory and hands the bytes back only if the file looks unchanged from
 * start to end. The status taken before the first read is compared with one taken after the last,
 * both through the same open descriptor, so replacing the path meanwhile cannot mix two files.
 */
#include "util/FileRead.h"

#include "util/Error.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrine {

namespace {

// Owns the descriptor and closes it on every way out, including when a failure is thrown. Copying
// is deleted because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::string readWholeFile(const std::filesystem::path& path, std::uintmax_t limit, const std::string& tooLarge,
                          const std::function<void()>& afterFirstChunk)
{
    const std::string name = path.filename().string();
    // The error number comes in as an argument, so errno is read before building the message can
    // overwrite it.
    auto failed = [&](int error) { fail("The file " + name + " could not be read (" + std::strerror(error) + ")."); };
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        failed(errno);
    }
    struct stat before {};
    if (::fstat(fd.get(), &before) != 0) {
        failed(errno);
    }
    if (!S_ISREG(before.st_mode)) {
        fail("The file " + name + " is not a regular file; cannot read it.");
    }
    // Checked before the reservation below, which is thus never larger than the limit.
    if (static_cast<std::uintmax_t>(before.st_size) > limit) {
        fail(tooLarge);
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(before.st_size));
    char buffer[1 << 16];
    bool first = true;
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        // A signal interrupted the read before any data arrived, so it is simply tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failed(errno);
        }
        if (n == 0) {
            break;
        }
        // The size was checked once already, but the file may have grown since; this bounds what
        // is kept in memory.
        if (bytes.size() + static_cast<size_t>(n) > limit) {
            fail(tooLarge);
        }
        bytes.append(buffer, static_cast<size_t>(n));
        // An empty file leaves the loop before this point, so the hook does not run for it.
        if (first && afterFirstChunk) {
            afterFirstChunk();
        }
        first = false;
    }
    // What was read is the file only when the file stood still meanwhile.
    struct stat after {};
    if (::fstat(fd.get(), &after) != 0) {
        failed(errno);
    }
    // An open descriptor stays readable after the last name is deleted, so only the link count
    // shows the removal.
    if (after.st_nlink == 0) {
        fail("The file " + name + " was removed while it was being read; nothing was read from it.");
    }
    // Tested before the general comparison below, which would also match a shortened file but give
    // a vaguer message.
    if (static_cast<std::uintmax_t>(after.st_size) < static_cast<std::uintmax_t>(before.st_size)
        || bytes.size() < static_cast<size_t>(before.st_size)) {
        fail("The file " + name + " was cut short while it was being read; nothing was read from it.");
    }
    // The modification time catches a rewrite in place that leaves the length the same.
    if (after.st_size != before.st_size || bytes.size() != static_cast<size_t>(before.st_size)
        || after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
        fail("The file " + name + " changed while it was being read; nothing was read from it.");
    }
    return bytes;
}

} // namespace kestrine
