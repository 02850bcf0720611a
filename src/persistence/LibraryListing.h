#pragma once
// What the Library view lists: the stored workbooks newest first, each with
// its summary line ("1 plate · 96-well · updated 2026-01-01 · demo data").

#include "model/Workbook.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// The number of plates ("1 plate", "0 plates"), the first plate's format
/// ("—" without plates) with "-well", the date of `updatedAt`, then
/// " · demo data" for a demo and " · open now" when `openNow`.
std::string workbookSummaryLine(const Workbook& workbook, bool openNow = false);

struct LibraryEntry {
    std::string id;
    std::string name;
    std::string summary; ///< with " · open now" on the open workbook's entry
    bool operator==(const LibraryEntry&) const = default;
};

/// The records newest first by their `updatedAt` texts; records with equal
/// timestamps keep the order they came in (the library's ascending ids).
std::vector<LibraryEntry> libraryEntries(std::vector<Workbook> records, const std::optional<std::string>& openId);

/// What the Library says of the records a listing could not read (damaged,
/// or written by a later version), which stay stored as they are; none
/// when there are none.
std::optional<std::string> unlistedRecordsSentence(int unlisted);

} // namespace kestrine
