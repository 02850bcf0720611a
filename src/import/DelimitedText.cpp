#include "import/DelimitedText.h"

#include "util/Error.h"
#include "util/Text.h"

#include <algorithm>
#include <unordered_map>

namespace kestrine {

const char* const tableTooLargeMessage = "This table is too large to import: it spans more than 5,000,000 cells.";

namespace {

/// Appends `part` to `out` with every line ending made LF, as the text's
/// decoding does: a quoted field read straight from the file's bytes comes
/// out as it would from the decoded text.
void appendWithLf(std::string& out, std::string_view part)
{
    for (size_t cr = part.find('\r'); cr != std::string_view::npos; cr = part.find('\r')) {
        out.append(part.substr(0, cr));
        out.push_back('\n');
        part.remove_prefix(cr + 1);
        if (!part.empty() && part[0] == '\n') {
            part.remove_prefix(1);
        }
    }
    out.append(part);
}

/// Walks the fields of `text`; calls onField(cellText, end), `end` being
/// where the field stops in `text`, and onRowEnd(). An unquoted field is a
/// view into `text`, so nothing is copied before the caller keeps it.
template <typename OnField, typename OnRowEnd>
void scanDelimited(std::string_view text, char delimiter, OnField onField, OnRowEnd onRowEnd)
{
    const size_t n = text.size();
    size_t i = 0;
    std::string field;
    while (i < n) {
        // One row.
        while (true) {
            if (i < n && text[i] == '"') {
                field.clear();
                ++i;
                while (i < n) {
                    size_t quote = text.find('"', i);
                    if (quote == std::string_view::npos) {
                        appendWithLf(field, text.substr(i));
                        i = n;
                        break;
                    }
                    appendWithLf(field, text.substr(i, quote - i));
                    i = quote + 1;
                    if (i < n && text[i] == '"') {
                        field.push_back('"');
                        ++i;
                        continue;
                    }
                    break;
                }
                // Anything between the closing quote and the delimiter is kept.
                while (i < n && text[i] != delimiter && text[i] != '\n' && text[i] != '\r') {
                    field.push_back(text[i++]);
                }
                onField(std::string_view(field), i);
            } else {
                size_t end = i;
                while (end < n && text[end] != delimiter && text[end] != '\n' && text[end] != '\r') {
                    ++end;
                }
                onField(text.substr(i, end - i), end);
                i = end;
            }
            if (i < n && text[i] == delimiter) {
                ++i;
                continue;
            }
            break;
        }
        onRowEnd();
        if (i < n) {
            if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
                i += 2;
            } else {
                ++i; // LF or CR
            }
        }
    }
}

/// Delimiters from `from` to the end of the line: a wide row's width to
/// reserve, so a single line of millions of cells is not copied as its
/// vector doubles (a quoted delimiter only makes it an overestimate).
size_t delimitersToLineEnd(std::string_view text, size_t from, char delimiter)
{
    size_t count = 0;
    for (size_t i = from; i < text.size() && text[i] != '\n' && text[i] != '\r'; ++i) {
        count += text[i] == delimiter;
    }
    return count;
}

/// Rows this wide reserve the rest of their line at once.
constexpr size_t wideRowCells = 4096;

} // namespace

// Decided over a large sample rather than the first few lines: instrument
// exports open with metadata lines (dates, paths, "Read 1:450, 570") whose
// commas would outvote the tabs of the data that follows.
char detectDelimiter(std::string_view text)
{
    if (text.size() > delimiterSampleBytes) {
        size_t cut = text.find('\n', delimiterSampleBytes);
        text = text.substr(0, cut);
    }
    static constexpr char candidates[] = {',', '\t', ';', '|'};
    char best = ',';
    long long bestRows = 0;
    for (char delimiter : candidates) {
        if (text.find(delimiter) == std::string_view::npos) {
            continue;
        }
        std::unordered_map<long long, long long> rowsByCount;
        long long cells = 0;
        scanDelimited(
            text, delimiter, [&](std::string_view, size_t) { ++cells; },
            [&]() {
                if (cells >= 2) {
                    ++rowsByCount[cells];
                }
                cells = 0;
            });
        long long rows = 0;
        for (const auto& [count, n] : rowsByCount) {
            rows = std::max(rows, n);
        }
        if (rows > bestRows) {
            bestRows = rows;
            best = delimiter;
        }
    }
    return best;
}

RawGrid splitDelimited(std::string_view text, char delimiter)
{
    RawGrid grid;
    std::vector<std::string> row;
    size_t widest = 0;
    size_t lastWidth = 0;
    long long cells = 0;
    scanDelimited(
        text, delimiter,
        [&](std::string_view field, size_t end) {
            if (row.empty()) {
                row.reserve(lastWidth); // most rows are as wide as the one before
            } else if (row.size() == row.capacity() && row.size() >= wideRowCells) {
                row.reserve(row.size() + 1 + delimitersToLineEnd(text, end, delimiter));
            }
            row.emplace_back(field);
            if (++cells > maxGridCells) {
                fail(tableTooLargeMessage);
            }
        },
        [&]() {
            lastWidth = row.size();
            widest = std::max(widest, lastWidth);
            grid.push_back(std::move(row));
            row.clear();
            if (static_cast<long long>(grid.size()) * static_cast<long long>(widest) > maxGridCells) {
                fail(tableTooLargeMessage);
            }
        });
    return grid;
}

RawGrid splitDelimitedAuto(std::string_view text)
{
    return splitDelimited(text, detectDelimiter(text));
}

long long tableScore(const RawGrid& grid)
{
    std::unordered_map<size_t, long long> rowsByCount;
    for (const auto& row : grid) {
        bool allBlank = std::all_of(row.begin(), row.end(),
                                    [](const std::string& c) { return text::trimView(c).empty(); });
        if (!allBlank) {
            ++rowsByCount[row.size()];
        }
    }
    long long best = 0;
    for (const auto& [count, rows] : rowsByCount) {
        best = std::max(best, static_cast<long long>(count) * rows);
    }
    return best;
}

RawGrid parseDelimitedText(std::string_view text)
{
    // This split stands outside the try, so its size error reaches the caller.
    RawGrid a = splitDelimitedAuto(text);
    if (text.find(';') == std::string_view::npos) {
        return a;
    }
    RawGrid b;
    try {
        b = splitDelimited(text, ';');
    } catch (const Error&) {
        return a; // the semicolon split alone is too large: keep the one that fits
    }
    // A tie keeps the detected split. The moves are needed because a conditional expression would
    // otherwise copy the chosen grid.
    return tableScore(b) > tableScore(a) ? std::move(b) : std::move(a);
}

} // namespace kestrine
