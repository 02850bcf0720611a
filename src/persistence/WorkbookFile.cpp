#include "persistence/WorkbookFile.h"

#include "persistence/WorkbookBounds.h"
#include "util/Error.h"
#include "util/Identity.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrine {

namespace fs = std::filesystem;

namespace {

const char* const kNotJson = "This file is not valid JSON \xE2\x80\x94 it may be corrupted or not a .kestrine file.";
const char* const kMissingStructure =
    "This file is missing the expected .kestrine structure (schemaVersion, workbook, integrity).";

std::string withoutFinalPeriod(std::string text)
{
    while (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

} // namespace

Json serializeWorkbookFile(const Workbook& workbook)
{
    Json file = Json::object();
    file["schemaVersion"] = kWorkbookFileVersion;
    file["workbook"] = toJson(workbook);
    Json hashes = Json::object();
    for (const auto& plate : workbook.plates) {
        hashes[plate.id] = sha256Hex(plate.source.rawText);
    }
    Json integrity = Json::object();
    integrity["rawSha256"] = std::move(hashes);
    file["integrity"] = std::move(integrity);
    return file;
}

std::string workbookFileText(const Workbook& workbook)
{
    return writeJson(serializeWorkbookFile(workbook));
}

const std::map<int, WorkbookFileMigration>& workbookFileMigrations()
{
    static const std::map<int, WorkbookFileMigration> migrations;
    return migrations;
}

Json migrateWorkbookFile(Json record)
{
    return migrateWorkbookFile(std::move(record), workbookFileMigrations());
}

Json migrateWorkbookFile(Json record, const std::map<int, WorkbookFileMigration>& migrations)
{
    auto version = [&] {
        const Json* v = jsonMember(record, "schemaVersion");
        if (!v || !v->is_number()) {
            fail(kMissingStructure);
        }
        return v->get<double>();
    };
    while (version() < kWorkbookFileVersion) {
        const double v = version();
        auto it = v == std::floor(v) ? migrations.find(static_cast<int>(v)) : migrations.end();
        if (it == migrations.end()) {
            fail("No migration from schema version " + plainNumber(v) + "; cannot open this file.");
        }
        record = it->second(std::move(record));
        if (version() <= v) {
            fail("No migration from schema version " + plainNumber(v) + "; cannot open this file.");
        }
    }
    if (version() > kWorkbookFileVersion) {
        fail("This file is schema version " + plainNumber(version()) + ", newer than this app supports ("
             + std::to_string(kWorkbookFileVersion) + "). Update Kestrine.");
    }
    return record;
}

Workbook checkedWorkbookRecord(const Json& record)
{
    try {
        return workbookFromJson(record);
    } catch (const Error& e) {
        fail("This file's workbook record is incomplete or damaged (" + withoutFinalPeriod(e.what())
             + "); cannot open this file.");
    }
}

OpenedWorkbook parseWorkbookFile(std::string_view text)
{
    if (text.size() > kMaxWorkbookFileBytes) {
        fail("This file is larger than 256 MiB, more than a .kestrine file may hold; cannot open this file.");
    }
    if (jsonNestingDepth(text, kMaxWorkbookFileDepth) > kMaxWorkbookFileDepth) {
        fail("This file nests its data deeper than 64 levels; cannot open this file.");
    }
    Json record;
    try {
        record = parseJson(text, kMaxWorkbookFileDepth);
    } catch (const Error&) {
        fail(kNotJson);
    }
    const Json* version = jsonMember(record, "schemaVersion");
    const Json* workbook = jsonMember(record, "workbook");
    const Json* integrity = jsonMember(record, "integrity");
    if (!version || !version->is_number() || !workbook || !workbook->is_object() || !integrity
        || !integrity->is_object()) {
        fail(kMissingStructure);
    }
    record = migrateWorkbookFile(std::move(record));
    checkWorkbookBounds(record["workbook"]);

    OpenedWorkbook opened;
    opened.workbook = checkedWorkbookRecord(record["workbook"]);
    const Json* hashes = jsonMember(record["integrity"], "rawSha256");
    if (!opened.workbook.plates.empty() && (!hashes || !hashes->is_object())) {
        fail("This file's integrity section has no rawSha256 map; cannot open this file.");
    }
    for (const auto& plate : opened.workbook.plates) {
        const Json* stored = jsonMember(*hashes, plate.id);
        if (!stored) {
            continue; // a plate without a hash is not checked
        }
        if (!stored->is_string() || stored->get_ref<const std::string&>() != sha256Hex(plate.source.rawText)) {
            opened.integrityOk = false;
            opened.warnings.push_back("Integrity check failed for plate \"" + plate.name
                                      + "\" \xE2\x80\x94 the embedded raw data may have been edited.");
        }
    }
    return opened;
}

std::string suggestedWorkbookFileName(const Workbook& workbook)
{
    std::string out;
    bool inRun = false;
    for (char c : workbook.name) {
        bool kept = text::isAsciiLetter(c) || text::isDigit(c) || c == '_' || c == '.' || c == '-';
        if (kept) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += '-';
            inRun = true;
        }
    }
    size_t first = out.find_first_not_of('-');
    if (first == std::string::npos) {
        out.clear();
    } else {
        out = out.substr(first, out.find_last_not_of('-') - first + 1);
    }
    return (out.empty() ? std::string("workbook") : out) + ".kestrine";
}

std::string decodeFileText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    if (text::isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        auto cp = text::decodeUtf8At(bytes, i);
        if (cp.value == 0xFFFD && cp.length == 1) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(bytes.substr(i, cp.length));
        }
        i += cp.length;
    }
    return out;
}

std::string readWorkbookFileText(const fs::path& path)
{
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        fail("The file " + path.filename().string() + " could not be found.");
    }
    if (!fs::is_regular_file(status)) {
        fail("The file " + path.filename().string() + " is not a regular file; cannot open it.");
    }
    if (fs::file_size(path, ec) > kMaxWorkbookFileBytes && !ec) {
        fail("This file is larger than 256 MiB, more than a .kestrine file may hold; cannot open this file.");
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail("The file " + path.filename().string() + " could not be read (" + std::strerror(errno) + ").");
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            int error = errno;
            ::close(fd);
            fail("The file " + path.filename().string() + " could not be read (" + std::strerror(error) + ").");
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + static_cast<size_t>(n) > kMaxWorkbookFileBytes) {
            ::close(fd);
            fail("This file is larger than 256 MiB, more than a .kestrine file may hold; cannot open this file.");
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return decodeFileText(bytes);
}

namespace {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

mode_t newFileMode(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return info.st_mode & 07777;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void writeFileAtomically(const fs::path& target, std::string_view bytes)
{
    // Writing through a link replaces the file it points to, not the link.
    std::error_code ec;
    const fs::path path = fs::is_symlink(target, ec) ? fs::weakly_canonical(target, ec) : target;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    auto failWith = [&](int error) {
        fail("The file " + path.filename().string() + " could not be written (" + std::strerror(error) + ").");
    };
    if (fd < 0) {
        failWith(errno);
    }
    const fs::path temporary = pattern;
    int error = 0;
    if (::fchmod(fd, newFileMode(path)) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) {
        error = errno ? errno : EIO;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        failWith(error);
    }
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace kestrine
