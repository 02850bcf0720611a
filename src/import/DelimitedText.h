#pragma once
// A small RFC 4180 reader: quoted fields with doubled quotes, every line a
// row (empty lines kept), no conversion of values, and delimiter detection
// among comma, tab, semicolon and pipe.

#include "model/ImportRecords.h"

#include <string_view>

namespace kestrine {

/// Largest table the import accepts, counted as rows × widest row (the
/// rectangle every detector scans).
inline constexpr long long maxGridCells = 5'000'000;

/// Detection reads this much of the text (cut at a line end), far more than
/// the metadata lines at the top of an instrument export.
inline constexpr size_t delimiterSampleBytes = 1 << 20;

/// The delimiter that gives the most rows sharing the most common cell
/// count of two or more; comma on a tie or when nothing splits.
char detectDelimiter(std::string_view text);

/// Splits `text` into rows with `delimiter`. A field that opens with a quote
/// runs to its closing quote ("" inside stands for one quote); an unclosed
/// quote keeps everything read. A final line end does not start a new row.
/// CR, CRLF and LF all end a row, and a line end inside quotes is kept as LF,
/// so text straight from a file splits as its decoded text does.
/// Fails when the table would exceed maxGridCells.
RawGrid splitDelimited(std::string_view text, char delimiter);
/// splitDelimited with the detected delimiter (the one-pass path for large
/// files).
RawGrid splitDelimitedAuto(std::string_view text);

/// Rows that are not all blank, grouped by cell count: the largest product
/// of cell count and number of rows.
long long tableScore(const RawGrid& grid);

/// The auto-detected split, or the semicolon split when it scores higher.
RawGrid parseDelimitedText(std::string_view text);

/// The failure message for a table beyond maxGridCells.
extern const char* const tableTooLargeMessage;

} // namespace kestrine
