#include "import/detect/BlockBuilder.h"
#include "import/detect/Detectors.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <re2/re2.h>

#include <algorithm>
#include <unordered_map>

namespace kestrine::detect {

namespace {

// The host's white space, as a character class over UTF-8 text.
#define KESTRINE_SPACE \
    "[\\t\\n\\v\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]"

struct LabelPatterns {
    // Compiled once; matched against ASCII-lower-cased text, so that letter
    // case folds for ASCII only.
    // Gen5 names a fluorescence read by both its wavelengths ("Read 1:450,490"),
    // and two reads of one excitation differ only in the second.
    RE2 read{"\\bread" KESTRINE_SPACE "*\\d*" KESTRINE_SPACE "*:" KESTRINE_SPACE "*\\d{3}(?:," KESTRINE_SPACE
             "*\\d{3})*\\b"};
    // BMG MARS heads each table with its data kind and filters: "Raw Data
    // (485/520)", "Raw Data  (450)", "Raw Data (No filter)".
    RE2 rawData{"\\braw" KESTRINE_SPACE "+data" KESTRINE_SPACE "*\\([^)]{1,40}\\)"};
    // Gen5 heads a spectral scan with the read's name: "Spectral_Scan_Test:Spectrum".
    RE2 spectrum{"^\\S[^:]{0,60}:spectrum$"};
    RE2 od{"\\bod\\d{3}\\b"};
    RE2 abs{"\\babs\\.?" KESTRINE_SPACE "*\\d{3}\\b"};
    RE2 absorbance{"\\babsorbance" KESTRINE_SPACE "*@?" KESTRINE_SPACE "*\\d{3}" KESTRINE_SPACE "*nm\\b"};
    RE2 nm{"\\b(\\d{3})" KESTRINE_SPACE "?nm\\b"};
    RE2 colon{":" KESTRINE_SPACE "?(\\d{3})\\b"};
};

const LabelPatterns& labelPatterns()
{
    static const LabelPatterns patterns;
    return patterns;
}

struct RowFinds {
    bool blank = true;
    std::optional<std::string> label;
    std::optional<double> wavelength;
};

// The text of a line holding a single cell, without a BMG MARS number in
// front ("3. Raw Data (448-10/482-10)"); whether it had one.
std::optional<std::pair<std::string, bool>> loneTitle(const RawRow& row, const std::string& joined)
{
    if (std::count_if(row.stored().begin(), row.stored().end(),
                      [](const auto& c) { return !text::trimView(c).empty(); })
        != 1) {
        return std::nullopt;
    }
    std::string_view title = joined;
    size_t digits = 0;
    while (digits < title.size() && text::isDigit(title[digits])) {
        ++digits;
    }
    const std::string_view rest = digits > 0 && digits + 2 < title.size() ? text::trimView(title.substr(digits + 1))
                                                                          : std::string_view();
    const bool numbered = !rest.empty() && title[digits] == '.' && title[digits + 1] == ' '
                          && text::isAsciiLetter(rest.front());
    if (numbered) {
        title = text::trimView(title.substr(digits + 1));
    }
    return std::pair{std::string(title), numbered};
}

RowFinds examineRowForLabels(const RawGrid& grid, int r)
{
    RowFinds finds;
    const auto& row = grid[static_cast<size_t>(r)];
    std::string joined = text::trim(row.joined(" "));
    if (joined.empty()) {
        return finds;
    }
    finds.blank = false;
    const std::string lower = text::toLower(joined);
    const auto& p = labelPatterns();
    for (const RE2* pattern : {&p.read, &p.rawData, &p.spectrum, &p.od, &p.abs, &p.absorbance}) {
        re2::StringPiece input(lower);
        re2::StringPiece whole;
        if (pattern->Match(input, 0, input.size(), RE2::UNANCHORED, &whole, 1)) {
            size_t offset = static_cast<size_t>(whole.data() - input.data());
            finds.label = text::trim(std::string_view(joined).substr(offset, whole.size()));
            // A BMG title says what was done to the raw data ("5. Blank
            // corrected based on Raw Data (480-14/520-30)"): the whole title
            // names the table.
            if (pattern == &p.rawData) {
                if (auto title = loneTitle(row, joined)) {
                    finds.label = title->first;
                }
            }
            break;
        }
    }
    std::string digits;
    if (RE2::PartialMatch(lower, p.nm, &digits) || RE2::PartialMatch(lower, p.colon, &digits)) {
        finds.wavelength = std::stod(digits);
    }
    return finds;
}
} // namespace

struct LabelRowCache::Rows {
    const RawGrid& grid;
    std::unordered_map<int, RowFinds> cache;

    const RowFinds& row(int r)
    {
        auto it = cache.find(r);
        if (it == cache.end()) {
            // References to elements of an unordered_map survive rehashing, so a returned row
            // stays valid when more rows are added.
            it = cache.emplace(r, examineRowForLabels(grid, r)).first;
        }
        return it->second;
    }
};

LabelRowCache::LabelRowCache(const RawGrid& grid)
    : rows_(new Rows{grid, {}})
{
}

// Defined here because unique_ptr needs the complete Rows type to delete it.
LabelRowCache::~LabelRowCache() = default;

void LabelRowCache::labelAbove(DetectedBlock& block)
{
    std::optional<std::string> label;
    std::optional<double> wavelength;
    // BMG MARS numbers the tables of a run right above each ("1. Rate of
    // Amyloid Formation ...", "2. Maxpoint"): such a title names its table.
    if (const int r = block.region.r0 - 1; r >= 0 && static_cast<size_t>(r) < rows_->grid.size()) {
        const RawRow& row = rows_->grid[static_cast<size_t>(r)];
        if (auto title = loneTitle(row, text::trim(row.joined(" "))); title && title->second) {
            label = title->first;
        }
    }
    for (int r = block.region.r0 - 1, seen = 0; r >= 0 && seen < lookBackRows && !(label && wavelength); --r, ++seen) {
        const RowFinds& finds = rows_->row(r);
        if (finds.blank) {
            continue;
        }
        if (!label && finds.label) {
            label = finds.label;
        }
        if (!wavelength && finds.wavelength) {
            wavelength = finds.wavelength;
        }
    }
    if (label) {
        if (!block.label) {
            block.label = label;
        }
        block.notes.push_back("Label found above the block: \"" + *label + "\".");
    }
    if (wavelength) {
        if (!block.wavelengthNm) {
            block.wavelengthNm = wavelength;
        }
        block.notes.push_back(std::string(wavelengthAboveNotePrefix) + plainNumber(*wavelength) + " nm.");
    }
}

} // namespace kestrine::detect
