/*
 * Turns stored workbooks into the lines a library view shows. libraryEntries() orders the records
 * and has workbookSummaryLine() describe each one, marking the one whose id is the open
 * workbook's. The count of records that could not be read gets a sentence of its own.
 */
#include "persistence/LibraryListing.h"

#include <algorithm>

namespace kestrine {

namespace {

constexpr const char* kSeparator = " \xC2\xB7 "; // " · "

/// The first `count` characters of a UTF-8 text (never a partial character).
std::string firstCharacters(const std::string& text, size_t count)
{
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++seen) {
        if (seen == count) {
            break;
        }
        ++end;
        // Bytes of the form 10xxxxxx continue a character, so they are taken along with its first
        // byte: "é" is C3 A9 and counts as one.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    return text.substr(0, end);
}

} // namespace

std::string workbookSummaryLine(const Workbook& workbook, bool openNow)
{
    const size_t plates = workbook.plates.size();
    std::string line = std::to_string(plates) + (plates == 1 ? " plate" : " plates");
    line += kSeparator;
    // front() needs at least one plate, so a workbook without plates shows a dash in place of the
    // format.
    line += workbook.plates.empty() ? std::string("\xE2\x80\x94") : std::to_string(workbook.plates.front().format);
    line += "-well";
    line += kSeparator;
    line += "updated " + firstCharacters(workbook.updatedAt, 10);
    if (workbook.isDemo.value_or(false)) {
        line += kSeparator;
        line += "demo data";
    }
    if (openNow) {
        line += kSeparator;
        line += "open now";
    }
    return line;
}

std::vector<LibraryEntry> libraryEntries(std::vector<Workbook> records, const std::optional<std::string>& openId)
{
    // The texts are compared as they are, which gives newest first for timestamps in one fixed ISO
    // form: "2026-01-02" comes before "2026-01-01".
    std::stable_sort(records.begin(), records.end(),
                     [](const Workbook& a, const Workbook& b) { return a.updatedAt > b.updatedAt; });
    std::vector<LibraryEntry> entries;
    entries.reserve(records.size());
    for (const Workbook& record : records) {
        entries.push_back({record.id, record.name, workbookSummaryLine(record, openId && *openId == record.id)});
    }
    return entries;
}

std::optional<std::string> unlistedRecordsSentence(int unlisted)
{
    if (unlisted <= 0) {
        return std::nullopt;
    }
    if (unlisted == 1) {
        return "1 workbook kept on this computer could not be read and is not listed; it is kept as it is.";
    }
    return std::to_string(unlisted)
           + " workbooks kept on this computer could not be read and are not listed; they are kept as they are.";
}

} // namespace kestrine
