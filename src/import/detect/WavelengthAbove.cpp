// The wavelength above a block, judged more strictly than the standard search
// does: a number after a colon is a wavelength only when no time unit follows
// it and its key names no delay, time, id or run number.

#include "import/detect/Rules.h"
#include "import/GridDetection.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace kestrine::detect {

namespace {

bool isWordChar(char c)
{
    return text::isDigit(c) || text::isAsciiLetter(c) || c == '_';
}

// A key before a colon that names something other than a wavelength.
bool keyNamesOtherThanWavelength(std::string_view key)
{
    static constexpr std::string_view words[] = {
        "delay", "integration", "time",  "run",  "number", "no.",    "serial",   "version",   "test", "cycle",
        "id",    "settl",       "flash", "gain", "height", "volume", "diameter", "thickness", "index"};
    for (std::string_view w : words) {
        size_t at = key.find(w);
        while (at != std::string_view::npos) {
            // "id" only as a word of its own ("Test ID", "ID1"), not inside one.
            bool ok = w != "id"
                      || ((at == 0 || !text::isAsciiLetter(key[at - 1]))
                          && (at + 2 >= key.size() || !text::isAsciiLetter(key[at + 2])));
            if (ok) {
                return true;
            }
            at = key.find(w, at + 1);
        }
    }
    return false;
}

bool followedByTimeUnit(std::string_view s, size_t pos)
{
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) {
        ++pos;
    }
    for (std::string_view unit : {"msec", "ms", "sec", "s", "min"}) {
        if (s.substr(pos, unit.size()) == unit
            && (pos + unit.size() >= s.size() || !isWordChar(s[pos + unit.size()]))) {
            return true;
        }
    }
    return false;
}

std::optional<double> wavelengthFromNote(const DetectedBlock& block)
{
    for (const auto& note : block.notes) {
        if (text::startsWith(note, wavelengthAboveNotePrefix)) {
            return std::strtod(note.c_str() + wavelengthAboveNotePrefix.size(), nullptr);
        }
    }
    return std::nullopt;
}

} // namespace

// Three digits in 200-1000: before "nm"; after a colon and any white space,
// not followed by a time unit and not under a key naming a delay, a time, an
// id or a run number; or in "Raw Data (450 ...)".
std::optional<WavelengthFind> wavelengthInRow(const std::string& joined)
{
    const std::string lower = text::toLower(joined);
    const size_t n = lower.size();
    auto threeDigitsAt = [&](size_t i) {
        return i + 3 <= n && text::isDigit(lower[i]) && text::isDigit(lower[i + 1]) && text::isDigit(lower[i + 2])
               && (i == 0 || !isWordChar(lower[i - 1])) && (i + 3 == n || !text::isDigit(lower[i + 3]));
    };
    auto valueAt = [&](size_t i) { return (lower[i] - '0') * 100 + (lower[i + 1] - '0') * 10 + (lower[i + 2] - '0'); };
    auto inRange = [](int v) { return v >= 200 && v <= 1000; };
    for (size_t i = 0; i + 3 <= n; ++i) {
        if (!threeDigitsAt(i)) {
            continue;
        }
        size_t j = i + 3;
        if (j < n && lower[j] == ' ') {
            ++j;
        }
        if (lower.compare(j, 2, "nm") == 0 && (j + 2 == n || !isWordChar(lower[j + 2])) && inRange(valueAt(i))) {
            return WavelengthFind{static_cast<double>(valueAt(i)), text::trim(joined.substr(i, j + 2 - i))};
        }
    }
    for (size_t colon = lower.find(':'); colon != std::string::npos; colon = lower.find(':', colon + 1)) {
        size_t i = colon + 1;
        while (i < n && (lower[i] == ' ' || lower[i] == '\t')) {
            ++i;
        }
        if (!threeDigitsAt(i) || (i + 3 < n && (isWordChar(lower[i + 3]) || lower[i + 3] == '.'))) {
            continue;
        }
        if (!inRange(valueAt(i)) || followedByTimeUnit(lower, i + 3)) {
            continue;
        }
        size_t keyStart = lower.find_last_of(":,;", colon == 0 ? 0 : colon - 1);
        keyStart = keyStart == std::string::npos || colon == 0 ? 0 : keyStart + 1;
        if (colon - keyStart > 40) {
            keyStart = colon - 40;
        }
        if (keyNamesOtherThanWavelength(std::string_view(lower).substr(keyStart, colon - keyStart))) {
            continue;
        }
        return WavelengthFind{static_cast<double>(valueAt(i)), text::trim(joined.substr(keyStart, i + 3 - keyStart))};
    }
    // "Raw Data (450 1)", "Raw Data  (450)": any white space before the bracket.
    static const std::string rawData = "raw data";
    size_t open = std::string::npos;
    const size_t at = lower.find(rawData);
    if (at != std::string::npos) {
        open = at + rawData.size();
        while (open < n && (lower[open] == ' ' || lower[open] == '\t')) {
            ++open;
        }
        open = open < n && lower[open] == '(' ? open + 1 : std::string::npos;
    }
    if (open != std::string::npos && threeDigitsAt(open) && inRange(valueAt(open))) {
        const size_t i = open;
        const size_t close = lower.find(')', i);
        const size_t end = close != std::string::npos && close - i < 40 ? close + 1 : i + 3;
        return WavelengthFind{static_cast<double>(valueAt(i)), text::trim(joined.substr(at, end - at))};
    }
    return std::nullopt;
}

void removeWavelengthNotes(DetectedBlock& block)
{
    block.notes.erase(
        std::remove_if(block.notes.begin(), block.notes.end(),
                       [](const std::string& n) { return text::startsWith(n, wavelengthAboveNotePrefix); }),
        block.notes.end());
}

void extendWavelengths(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    std::map<int, std::optional<WavelengthFind>> rowCache;
    auto rowFind = [&](int r) -> const std::optional<WavelengthFind>& {
        auto it = rowCache.find(r);
        if (it == rowCache.end()) {
            std::string joined = text::trim(cells.grid()[static_cast<size_t>(r)].joined(" "));
            it = rowCache.emplace(r, joined.empty() ? std::nullopt : wavelengthInRow(joined)).first;
        }
        return it->second;
    };
    for (auto& b : blocks) {
        // Spectra carry their own wavelengths (a number above is none of
        // theirs); whole kinetic tables were judged once above their first frame.
        if (b.shape == "spectrum") {
            if (const std::optional<double> above = wavelengthFromNote(b); above && above != b.wavelengthNm) {
                removeWavelengthNotes(b);
            }
            continue;
        }
        if (std::any_of(b.notes.begin(), b.notes.end(),
                        [](const std::string& n) { return text::startsWith(n, timeTemperatureNotePrefix); })) {
            continue;
        }
        const std::optional<double> fromAbove = wavelengthFromNote(b);
        // Only a wavelength the standard search put there (or none) is judged.
        if (b.wavelengthNm && b.wavelengthNm != fromAbove) {
            continue;
        }
        std::optional<WavelengthFind> found;
        for (int r = b.region.r0 - 1, seen = 0; r >= 0 && seen < lookBackRows && !found; --r, ++seen) {
            found = rowFind(r);
        }
        if (found && b.wavelengthNm == found->nm) {
            continue;
        }
        if (!found && !b.wavelengthNm) {
            continue;
        }
        removeWavelengthNotes(b);
        if (found) {
            b.wavelengthNm = found->nm;
            b.notes.push_back(std::string(wavelengthAboveNotePrefix) + plainNumber(found->nm) + " nm.");
            b.notes.push_back("Wavelength read from \"" + found->text + "\" above the block.");
        } else {
            b.notes.push_back(
                "The number " + plainNumber(*b.wavelengthNm)
                + " above the block is not taken as a wavelength: it is a time, an id or a run number, or "
                  "lies outside 200-1000 nm.");
            b.wavelengthNm.reset();
        }
    }
}

} // namespace kestrine::detect
