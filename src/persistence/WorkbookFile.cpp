/*
 * Turns a workbook into the JSON text of a .kestrine file and back, and reads and writes such
 * files on disk. Saving builds the record, adds three digests (raw text, read values, the rest of
 * the record) and writes through a temporary file. Opening runs the other way: bytes become UTF-8
 * text, the text is bounded and parsed, the record is checked for structure, migrated and bounded
 * again, and then the workbook is built and its digests compared. A digest mismatch does not stop
 * the opening; it is stored in the workbook and shown as a warning, while structural faults end in
 * Error.
 */
#include "persistence/WorkbookFile.h"

#include "persistence/WorkbookBounds.h"
#include "util/Error.h"
#include "util/FileRead.h"
#include "util/Identity.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>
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

// Walks JSON text to the first number too large for a double, keeping the
// path of members and list positions that leads to it.
class OutOfRangeFinder : public nlohmann::json_sax<Json> {
public:
    // Stays unset when the parse fails for a reason other than number overflow, which is how
    // notJsonMessage tells the two apart. It is set but empty when the number is the whole
    // document.
    std::optional<std::string> path;
    std::string number;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& key) override
    {
        // A key event comes only inside an open object, so there is a frame to write to.
        m_frames.back().key = key;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    // The frames still open at the failure spell the path. For {"a":{"b":[1,1e999]}} they are key
    // a, key b and a list whose index is 1 after one finished element, which gives a.b[1].
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override
    {
        if (error.id == 406) { // number overflow
            std::string where;
            for (const Frame& frame : m_frames) {
                where += frame.list ? "[" + std::to_string(frame.index) + "]" : (where.empty() ? "" : ".") + frame.key;
            }
            path = where;
            // A number can be written with any count of digits, so the quoted part is cut after 24
            // bytes.
            number = token.size() <= 24 ? token : token.substr(0, 24) + "\xE2\x80\xA6";
        }
        return false;
    }

private:
    struct Frame {
        bool list = false;
        std::string key;
        std::size_t index = 0;
    };
    std::vector<Frame> m_frames;

    // Counts a finished element of a list, so the index is the position of the element read next.
    // In an object the key already tells the place and nothing is counted.
    bool value()
    {
        if (!m_frames.empty() && m_frames.back().list) {
            ++m_frames.back().index;
        }
        return true;
    }
    bool open(bool list)
    {
        m_frames.push_back({list, {}, 0});
        return true;
    }
    // The frame goes first, so that the closed object or list is then counted as one element of
    // the list around it.
    bool close()
    {
        m_frames.pop_back();
        return value();
    }
};

// Builds the same value as parseJson from the reader's events, for files of
// up to 256 MiB: each string is moved out of the reader instead of copied,
// and each object gathers its members before it is made, so no object grows
// by copying what it already holds (its members' keys are constant, so a
// growing object copies every member, a raw text of 100 MiB included).
class MovingJsonBuilder {
public:
    using Sax = nlohmann::json_sax<Json>;

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool v) { return add(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return add(Json(v)); }
    bool string(std::string& v) { return add(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return add(Json::binary(std::move(v))); }
    bool start_object(std::size_t)
    {
        m_frames.push_back({true, {}, {}, {}});
        return true;
    }
    bool key(std::string& k)
    {
        // The key waits in its object's frame until the value is complete. A nested object or list
        // gets a frame of its own, so it cannot overwrite the waiting key.
        m_frames.back().key = std::move(k);
        return true;
    }
    bool end_object()
    {
        // The frame must be off the stack before add runs, or the finished object would be added
        // to itself instead of to its parent.
        Frame frame = std::move(m_frames.back());
        m_frames.pop_back();
        Json object = Json::object();
        // Writes to the vector beneath the ordered map, so the map's own search for an existing
        // key is skipped. This relies on add having merged repeated members already.
        auto& members = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
        members.reserve(frame.members.size());
        for (auto& [k, v] : frame.members) {
            members.emplace_back(std::move(k), std::move(v));
        }
        return add(std::move(object));
    }
    bool start_array(std::size_t)
    {
        m_frames.push_back({false, {}, {}, {}});
        return true;
    }
    bool end_array()
    {
        Frame frame = std::move(m_frames.back());
        m_frames.pop_back();
        Json array = Json::array();
        array.get_ref<Json::array_t&>() = std::move(frame.elements);
        return add(std::move(array));
    }
    // Returning false ends the parse and makes sax_parse return false; parseWorkbookFileJson turns
    // that into an Error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // Moves the root out, so it is to be called once, after a parse that succeeded.
    Json take() { return std::move(m_root); }

private:
    // One object or list still being read: an object fills members and uses key, a list fills
    // elements.
    struct Frame {
        bool object;
        std::vector<std::pair<std::string, Json>> members;
        std::vector<Json> elements;
        std::string key;
    };

    // Hands a finished value to the innermost open object or list. With none open, the value is
    // the whole document and becomes the root.
    bool add(Json value)
    {
        if (m_frames.empty()) {
            m_root = std::move(value);
            return true;
        }
        Frame& frame = m_frames.back();
        if (!frame.object) {
            frame.elements.push_back(std::move(value));
            return true;
        }
        // A repeated member keeps its first place and takes the last value.
        for (auto& member : frame.members) {
            // For {"a":1,"b":2,"a":3} the third value finds a at the first place, so the result is
            // a = 3, then b = 2.
            if (member.first == frame.key) {
                member.second = std::move(value);
                return true;
            }
        }
        // The key is moved out and must not be read again before the next key event sets it.
        frame.members.emplace_back(std::move(frame.key), std::move(value));
        return true;
    }

    std::vector<Frame> m_frames;
    Json m_root;
};

/// The sentence for JSON text that did not parse: which member holds a number
/// out of range, when that is the fault, else the not-JSON sentence.
std::string notJsonMessage(std::string_view text)
{
    // Parses the text a second time, which costs time only for a file that is refused anyway. The
    // builder keeps no path, so the place of the number has to be found here.
    OutOfRangeFinder finder;
    Json::sax_parse(text.begin(), text.end(), &finder);
    // A number that is the whole document has no member to name, and a path over 200 bytes would
    // swamp the sentence; both fall back to the general one.
    if (finder.path && !finder.path->empty() && text::isValidUtf8(*finder.path) && finder.path->size() <= 200) {
        return "This file's member " + *finder.path + " holds the number " + finder.number
               + ", which is out of range; cannot open this file.";
    }
    return kNotJson;
}

// Lets a complete sentence stand inside the parentheses of another one.
std::string withoutFinalPeriod(std::string text)
{
    while (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

} // namespace

// Reads with the values 1 and missing, and with no values, give [[1,null],[]]. Stored digests
// depend on this text byte for byte, so a change to its form would make existing files fail their
// check.
std::string readValuesSha256(const Plate& plate)
{
    // The compact JSON text of the lists, written directly: opening a file
    // digests every value of every read.
    std::string text = "[";
    for (size_t r = 0; r < plate.reads.size(); ++r) {
        text += r == 0 ? "[" : ",[";
        const auto& values = plate.reads[r].values;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            // JSON has no NaN or infinity, so a value that is not finite is digested like a
            // missing one.
            if (values[i] && std::isfinite(*values[i])) {
                appendPlainNumber(text, *values[i]);
            } else {
                text += "null";
            }
        }
        text += ']';
    }
    text += ']';
    return sha256Hex(text);
}

namespace {

// Where the canonical writer is in the workbook record: the members the
// other digests cover are left out where they belong.
enum class RecordPart { Workbook, Plates, Plate, Source, Reads, Read, Other };

// Follows the path one member down, while appendCanonical makes the step from a list to its
// elements. Workbook, plates, plate, reads, read is thus recognised only in that order, and a
// member called values or rawText elsewhere is Other and stays in the digest.
RecordPart partOfMember(RecordPart part, const std::string& key)
{
    switch (part) {
    case RecordPart::Workbook: return key == "plates" ? RecordPart::Plates : RecordPart::Other;
    case RecordPart::Plate:
        return key == "source" ? RecordPart::Source : key == "reads" ? RecordPart::Reads : RecordPart::Other;
    default: return RecordPart::Other;
    }
}

// Must match what integrityFailureOf checks by itself: a member left out here without a digest of
// its own could change unnoticed.
bool isCoveredElsewhere(RecordPart part, const std::string& key)
{
    return (part == RecordPart::Source && key == "rawText") || (part == RecordPart::Read && key == "values");
}

// A JSON string as nlohmann's writer gives it, taken straight when nothing
// in it needs an escape.
void appendJsonString(std::string& out, const std::string& text)
{
    // The cast matters where char is signed: the bytes of a non-ASCII character would be negative
    // there and count as control characters.
    const bool plain = std::none_of(
        text.begin(), text.end(), [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
    if (plain && text::isValidUtf8(text)) {
        out += '"';
        out += text;
        out += '"';
    } else {
        // With the replace handler, invalid UTF-8 becomes U+FFFD in the output; the default
        // handler would throw.
        out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

void appendCanonical(std::string& out, const Json& value, RecordPart part)
{
    if (value.is_object()) {
        // Sorts pointers to the members, so no key or value is copied. They stay valid because the
        // record is not changed during the walk.
        std::vector<std::pair<const std::string*, const Json*>> members;
        members.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!isCoveredElsewhere(part, it.key())) {
                members.emplace_back(&it.key(), &it.value());
            }
        }
        // Makes the text independent of the order in the file: {"b":1,"a":2} and {"a":2,"b":1}
        // both come out as {"a":2,"b":1}.
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
        out += '{';
        for (size_t i = 0; i < members.size(); ++i) {
            // The members to leave out were dropped before, so the first one written is at index 0
            // and no stray comma appears.
            out += i == 0 ? "" : ",";
            appendJsonString(out, *members[i].first);
            out += ':';
            appendCanonical(out, *members[i].second, partOfMember(part, *members[i].first));
        }
        out += '}';
    } else if (value.is_array()) {
        const RecordPart element = part == RecordPart::Plates  ? RecordPart::Plate
                                   : part == RecordPart::Reads ? RecordPart::Read
                                                               : RecordPart::Other;
        out += '[';
        for (size_t i = 0; i < value.size(); ++i) {
            out += i == 0 ? "" : ",";
            appendCanonical(out, value[i], element);
        }
        out += ']';
    } else if (value.is_number()) {
        // One text per double, whether the file wrote 2 or 2.0.
        const double number = value.get<double>();
        if (std::isfinite(number)) {
            appendPlainNumber(out, number);
        } else {
            out += "null";
        }
    } else if (value.is_string()) {
        appendJsonString(out, value.get_ref<const std::string&>());
    } else {
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

} // namespace

std::string workbookRecordSha256(const Json& workbookRecord)
{
    std::string text;
    // The walk has to start at the workbook member, not at the whole file record: plates is
    // recognised only directly below the starting point.
    appendCanonical(text, workbookRecord, RecordPart::Workbook);
    return sha256Hex(text);
}

std::optional<std::string> recordIntegrityFailureOf(const Json& workbookRecord, const Json& integrity)
{
    const Json* stored = jsonMember(integrity, "recordSha256");
    if (!stored || stored->is_null()) {
        return std::nullopt; // written before the record digest
    }
    if (!stored->is_string()) {
        return std::string(kDigestMissing);
    }
    // The comparison is exact, so a digest in upper-case hex would count as a change if sha256Hex
    // writes lower case.
    if (stored->get_ref<const std::string&>() != workbookRecordSha256(workbookRecord)) {
        return std::string(kRecordChanged);
    }
    return std::nullopt;
}

std::optional<std::string> integrityFailureOf(const Plate& plate, const Json& integrity)
{
    // Has three results: empty when the map or the plate's entry is absent, false when the entry
    // differs or is not a string, true when it matches.
    auto matches = [&](const char* map, const std::string& actual) -> std::optional<bool> {
        const Json* digests = jsonMember(integrity, map);
        const Json* stored = digests ? jsonMember(*digests, plate.id) : nullptr;
        if (!stored) {
            return std::nullopt;
        }
        return stored->is_string() && stored->get_ref<const std::string&>() == actual;
    };
    // The raw text is checked first, so a plate with both digests wrong is reported for its raw
    // text.
    const std::optional<bool> raw = matches("rawSha256", sha256Hex(plate.source.rawText));
    if (!raw) {
        return std::string(kDigestMissing);
    }
    if (!*raw) {
        return std::string(kRawTextChanged);
    }
    // Files from before the values digest carry no valuesSha256 map at all;
    // a map without this plate's entry means the entry was taken out, and so
    // does a file with the later record digest but no values map.
    const Json* map = jsonMember(integrity, "valuesSha256");
    if (!map) {
        const Json* record = jsonMember(integrity, "recordSha256");
        if (record && !record->is_null()) {
            return std::string(kDigestMissing);
        }
    }
    if (map && map->is_object()) {
        const std::optional<bool> values = matches("valuesSha256", readValuesSha256(plate));
        if (!values) {
            return std::string(kDigestMissing);
        }
        if (!*values) {
            return std::string(kValuesChanged);
        }
    } else if (map && !map->is_null()) {
        return std::string(kDigestMissing);
    }
    return std::nullopt;
}

Json serializeWorkbookFile(const Workbook& workbook)
{
    Json file = Json::object();
    file["schemaVersion"] = kWorkbookFileVersion;
    file["workbook"] = toJson(workbook);
    Json hashes = Json::object();
    Json valueHashes = Json::object();
    for (const auto& plate : workbook.plates) {
        // Keyed by plate id, which is how integrityFailureOf looks the entry up again.
        hashes[plate.id] = sha256Hex(plate.source.rawText);
        valueHashes[plate.id] = readValuesSha256(plate);
    }
    Json integrity = Json::object();
    integrity["rawSha256"] = std::move(hashes);
    integrity["valuesSha256"] = std::move(valueHashes);
    // Digests the very JSON that goes into the file, so the workbook member must be complete
    // before this line.
    integrity["recordSha256"] = workbookRecordSha256(file["workbook"]);
    file["integrity"] = std::move(integrity);
    return file;
}

std::string workbookFileText(const Workbook& workbook)
{
    return writeJson(serializeWorkbookFile(workbook));
}

const std::map<int, WorkbookFileMigration>& workbookFileMigrations()
{
    // Lives as long as the program, so callers may keep the reference.
    static const std::map<int, WorkbookFileMigration> migrations;
    return migrations;
}

Json migrateWorkbookFile(Json record)
{
    return migrateWorkbookFile(std::move(record), workbookFileMigrations());
}

// Applies one migration after another until the record is at the current version. With version 1
// current and an empty table, a record of version 1 comes back as it is, while versions 0 and 2
// both fail.
Json migrateWorkbookFile(Json record, const std::map<int, WorkbookFileMigration>& migrations)
{
    // Reads the version afresh at each call, since a migration replaces the record. A migration
    // that drops the member or gives it another type fails here.
    auto version = [&] {
        const Json* v = jsonMember(record, "schemaVersion");
        if (!v || !v->is_number()) {
            fail(kMissingStructure);
        }
        return v->get<double>();
    };
    while (version() < kWorkbookFileVersion) {
        const double v = version();
        // Versions are whole numbers from 0: others have no migration (and may not fit an int).
        auto it = v == std::floor(v) && v >= 0 ? migrations.find(static_cast<int>(v)) : migrations.end();
        if (it == migrations.end()) {
            fail("No migration from schema version " + plainNumber(v) + "; cannot open this file.");
        }
        record = it->second(std::move(record));
        // Each step must raise the version, or the loop would not end.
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
        // Puts the reader's own sentence in parentheses, so the user learns which field is at
        // fault.
        fail("This file's workbook record is incomplete or damaged (" + withoutFinalPeriod(e.what())
             + "); cannot open this file.");
    }
}

Json parseWorkbookFileJson(std::string_view text)
{
    // Checked before parsing because later work recurses: appendCanonical, for one, calls itself
    // once per level.
    if (jsonNestingDepth(text, kMaxWorkbookFileDepth) > kMaxWorkbookFileDepth) {
        fail("The JSON text nests deeper than " + std::to_string(kMaxWorkbookFileDepth) + " levels.");
    }
    MovingJsonBuilder builder;
    bool parsed = false;
    try {
        // A syntax error comes back as false through the builder's parse_error; a Json exception
        // thrown on the way is turned into the same failure below.
        parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Json::exception&) {
        parsed = false;
    }
    if (!parsed) {
        fail("The text is not valid JSON.");
    }
    return builder.take();
}

namespace {

// The file's record, checked for its structure and bounds and migrated.
Json workbookFileRecord(std::string_view text)
{
    if (text.size() > kMaxWorkbookFileBytes) {
        fail("This file is larger than 256 MiB, more than a .kestrine file may hold; cannot open this file.");
    }
    // parseWorkbookFileJson has this check too, but its Error would be replaced below by the
    // not-JSON sentence. Checking here first gives deep nesting a sentence of its own.
    if (jsonNestingDepth(text, kMaxWorkbookFileDepth) > kMaxWorkbookFileDepth) {
        fail("This file nests its data deeper than 64 levels; cannot open this file.");
    }
    Json record;
    try {
        record = parseWorkbookFileJson(text);
    } catch (const Error&) {
        fail(notJsonMessage(text));
    }
    // These pointers lead into record and must not be used once it is moved into the migration.
    const Json* version = jsonMember(record, "schemaVersion");
    const Json* workbook = jsonMember(record, "workbook");
    const Json* integrity = jsonMember(record, "integrity");
    if (!version || !version->is_number() || !workbook || !workbook->is_object() || !integrity
        || !integrity->is_object()) {
        fail(kMissingStructure);
    }
    record = migrateWorkbookFile(std::move(record));
    // Comes after the migration, so the bounds apply to the form that the workbook is then built
    // from.
    checkWorkbookBounds(record["workbook"]);
    return record;
}

OpenedWorkbook openedWorkbook(const Json& record)
{
    OpenedWorkbook opened;
    // Indexing a const Json requires the member to exist, so a migration has to keep the workbook
    // and integrity members found by the structure check.
    opened.workbook = checkedWorkbookRecord(record["workbook"]);
    const Json& section = record["integrity"];
    const Json* hashes = jsonMember(section, "rawSha256");
    // A workbook without plates has nothing to look up, so it may come without the map.
    if (!opened.workbook.plates.empty() && (!hashes || !hashes->is_object())) {
        fail("This file's integrity section has no rawSha256 map; cannot open this file.");
    }
    // A failure recorded when the workbook was opened before stands: saving
    // writes fresh digests, which must not turn a failed check into a pass.
    if (!opened.workbook.integrityFailure) {
        opened.workbook.integrityFailure = recordIntegrityFailureOf(record["workbook"], section);
    }
    for (auto& plate : opened.workbook.plates) {
        if (!plate.source.integrityFailure) {
            plate.source.integrityFailure = integrityFailureOf(plate, section);
        }
    }
    // Must follow both checks above, since the warnings are drawn from the failures they leave in
    // the workbook.
    opened.warnings = integrityWarnings(opened.workbook);
    opened.integrityOk = opened.warnings.empty();
    const auto absent = [&](const char* digest) {
        const Json* member = jsonMember(section, digest);
        return !member || member->is_null();
    };
    // An absent digest is a gap in what could be checked, not a failure, so it becomes a note and
    // leaves integrityOk alone. With both digests absent only the raw data was covered; with just
    // the record digest absent, the read values were too.
    if (!opened.workbook.plates.empty() && absent("recordSha256")) {
        opened.notes.push_back(absent("valuesSha256")
                                   ? "This file was written before Kestrine recorded digests of read values, layouts "
                                     "and settings, so only its raw data could be checked."
                                   : "This file was written before Kestrine recorded a digest of layouts and "
                                     "settings, so only its raw data and read values could be checked.");
    }
    return opened;
}

} // namespace

OpenedWorkbook parseWorkbookFile(std::string_view text)
{
    return openedWorkbook(workbookFileRecord(text));
}

OpenedWorkbook parseWorkbookFile(std::string&& text)
{
    const Json record = workbookFileRecord(text);
    // Swapping with an empty string gives the buffer back, which clear() need not do. The record
    // owns its strings, so nothing points into the text any more.
    std::string().swap(text); // the text is not needed while the workbook is built
    return openedWorkbook(record);
}

std::string suggestedWorkbookFileName(const Workbook& workbook)
{
    std::string out;
    bool inRun = false;
    // Goes byte by byte, so the bytes of a non-ASCII character fall into one run with the spaces
    // around it and leave a single hyphen. Hyphens in the name itself are kept one for one: "a -
    // b" gives a---b.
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
    // A name with nothing but replaced characters and hyphens leaves no usable text, and the file
    // is then called workbook.kestrine.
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
    // Valid text is copied in one piece; the loop below is needed only when something has to be
    // replaced.
    if (text::isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        auto cp = text::decodeUtf8At(bytes, i);
        // A length of 1 marks an invalid byte, since a genuine U+FFFD takes three bytes in UTF-8
        // and is copied as it stands. The bytes 41 FF 42 become A, U+FFFD, B.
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
    // A link that loops or a folder that may not be entered is there, but
    // cannot be opened: only a missing file is "not found".
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        fail("The file " + path.filename().string() + " could not be opened (" + ec.message() + ").");
    }
    if (ec || !fs::exists(status)) {
        fail("The file " + path.filename().string() + " could not be found.");
    }
    // The status follows links, so a link to a regular file is accepted. Folders, devices and
    // pipes are refused before reading, which on a pipe could wait without end.
    if (!fs::is_regular_file(status)) {
        fail("The file " + path.filename().string() + " is not a regular file; cannot open it.");
    }
    // The size has to be asked before ec is looked at. On failure file_size returns the largest
    // value, which exceeds the limit, and !ec keeps that from being reported as a file too large.
    if (fs::file_size(path, ec) > kMaxWorkbookFileBytes && !ec) {
        fail("This file is larger than 256 MiB, more than a .kestrine file may hold; cannot open this file.");
    }
    // The limit is passed on as well because the file can grow after its size was asked.
    const std::string bytes =
        readWholeFile(path, kMaxWorkbookFileBytes,
                      "This file is larger than 256 MiB, more than a .kestrine file may hold; cannot open this file.");
    return decodeFileText(bytes);
}

namespace {

// A single write may take fewer bytes than offered: if 4 of 10 go out, the loop goes on with the
// other 6. A call interrupted by a signal is repeated.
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

// mkstemp makes its file readable by the owner alone, so the mode has to be set by hand. An
// existing target passes on its own mode; a new file gets the usual one, such as 0644 under a
// umask of 022.
mode_t newFileMode(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return info.st_mode & 07777;
    }
    // umask gives the old mask only in exchange for a new one, so the old one is put back at once.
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
    // The temporary file goes in the target's own folder because rename cannot move a file across
    // file systems.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // mkstemp overwrites the six X in place, so after the call this string is the name of the real
    // file.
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
    // The flush has to succeed before the rename; otherwise a crash could leave the target's name
    // on content that never reached the disk.
    if (::fchmod(fd, newFileMode(path)) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) {
        // The error must not be 0 here, or the rename would go ahead; EIO stands in when errno is
        // 0.
        error = errno ? errno : EIO;
    }
    // Closing can report a late write failure, so it counts too, but an earlier error is kept as
    // the cause.
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    // The rename replaces the target in one step, so a reader finds either the old content or the
    // new. Up to here the target has not been touched.
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        // Reports the saved error, since the unlink may have changed errno.
        failWith(error);
    }
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so a folder that cannot be opened or flushed is not
    // reported as a failed write.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace kestrine
