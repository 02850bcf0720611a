#pragma once
// The .kestrine workbook file: {"schemaVersion": 1, "workbook": {...},
// "integrity": {"rawSha256": {plateId: hex}, "valuesSha256": {plateId: hex},
// "recordSha256": hex}}
// in the program's JSON text form, how it is read back and checked, and safe
// file reading and writing.

#include "model/IntegrityText.h"
#include "model/Workbook.h"
#include "util/Json.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

inline constexpr int kWorkbookFileVersion = 1;
inline constexpr int kMaxWorkbookFileDepth = 64;
inline constexpr std::uintmax_t kMaxWorkbookFileBytes = 256ull * 1024 * 1024;

/// File type used by the save and open dialogs.
struct FileType {
    std::string description;
    std::string mediaType;
    std::string extension;
};
inline const FileType kWorkbookFileType{"Kestrine workbook", "application/json", ".kestrine"};

/// The file's JSON text as parseJson reads it, built without copying its
/// strings or regrowing its objects: a file of hundreds of megabytes is held
/// about once more as a value. Fails on text that is not JSON.
Json parseWorkbookFileJson(std::string_view text);

/// A workbook read from a file, as found there (not normalised).
struct OpenedWorkbook {
    Workbook workbook;
    bool integrityOk = true;
    std::vector<std::string> warnings;
    /// What the check could not cover, a sentence each: a file written
    /// before the digests of read values or of the rest of the record.
    std::vector<std::string> notes;
};

/// SHA-256 of a plate's read values: the compact JSON list of each read's
/// value list, in read order.
std::string readValuesSha256(const Plate& plate);
/// The failure the file's integrity section shows for the plate, or none
/// when both digests match (a file without a valuesSha256 map, written
/// before it existed, is checked on its raw text only).
std::optional<std::string> integrityFailureOf(const Plate& plate, const Json& integrity);
/// SHA-256 of the workbook's record (its JSON form) apart from what the
/// other digests cover, each plate's `source.rawText` and each read's
/// `values`: layouts, analysis settings, names, flags, instrument results
/// and every other member, known or not. Written canonically (members in
/// byte order of their names, numbers in plain number text), so a file whose
/// members were reordered or reindented by hand still matches.
std::string workbookRecordSha256(const Json& workbookRecord);
/// The failure the file's integrity section shows for the workbook record,
/// or none when it matches or the file, written before that digest, has none.
std::optional<std::string> recordIntegrityFailureOf(const Json& workbookRecord, const Json& integrity);

/// The file record: format version, the workbook, for each plate, in plate
/// order, a SHA-256 of its raw text (`rawSha256`) and of its read values
/// (`valuesSha256`), and the digest of the rest of the record (`recordSha256`).
Json serializeWorkbookFile(const Workbook& workbook);
/// The file's text (two-space JSON, no final line feed).
std::string workbookFileText(const Workbook& workbook);

/// Reads the file's text: JSON, the three members, the format version
/// (migrating older ones), the record check and the raw-text hashes. Fails
/// with Error carrying the sentence to show.
OpenedWorkbook parseWorkbookFile(std::string_view text);
/// The same, releasing the text once it is parsed: a file of hundreds of
/// megabytes is not held as text while its workbook is built.
OpenedWorkbook parseWorkbookFile(std::string&& text);

/// Turns a file record of an older format version into one of a later version.
using WorkbookFileMigration = std::function<Json(Json)>;
/// The migrations by source version (none yet).
const std::map<int, WorkbookFileMigration>& workbookFileMigrations();
/// The record at the current format version, or Error.
Json migrateWorkbookFile(Json record);
Json migrateWorkbookFile(Json record, const std::map<int, WorkbookFileMigration>& migrations);

/// The workbook of a record when every field the views rely on is present and
/// well typed; otherwise Error with a sentence naming the first fault. Shared
/// by file open and the library listing.
Workbook checkedWorkbookRecord(const Json& record);

/// "Demo — BCA (protein)" → "Demo-BCA-protein.kestrine".
std::string suggestedWorkbookFileName(const Workbook& workbook);

/// A file's bytes as text: UTF-8 with a leading byte-order mark dropped and
/// invalid sequences replaced by U+FFFD.
std::string decodeFileText(std::string_view bytes);

/// The text of a .kestrine file on disk: regular files only, at most
/// kMaxWorkbookFileBytes. Fails with Error carrying a sentence.
std::string readWorkbookFileText(const std::filesystem::path& path);

/// Replaces the file's content all at once: the bytes go to a temporary file
/// in the same folder, are flushed to disk and renamed over the target, so a
/// crash or a full disk leaves either the old file or the new one. Fails with
/// Error; the target is then unchanged.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace kestrine
