#pragma once
// Rules for what plate readers actually write, on top of the standard
// detection. Each rule applies only where the standard rules find nothing or
// find something plainly wrong (a temperature taken for a wavelength, a
// matrix cut short by a word the reader wrote), and each leaves a note of its
// own on the blocks it shapes, so that the user sees why a block was found.

#include "import/ParserProfiles.h"
#include "import/Spreadsheet.h"
#include "model/ImportRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// Words readers write for a well without a reading, beyond the standard
/// token sets: MISSED, ?????, NoFit, n.a., None (any case). They read as
/// non-numeric wells.
bool isReaderNoReadingToken(std::string_view trimmed);

/// Bytes to text for import: UTF-16 with a byte-order mark (either order)
/// first, then the standard decoding (strict UTF-8, else windows-1252).
std::string decodeImportText(std::string_view bytes);
/// UTF-16 without its byte-order mark to UTF-8; unpaired surrogates and an odd
/// last byte become U+FFFD.
std::string decodeUtf16(std::string_view bytes, bool bigEndian);

/// One table from every sheet of a workbook: the first sheet's rows as they
/// are, then for each later sheet a blank row, a row naming the sheet and its
/// rows. Later sheets that would take the table past the cell cap are left
/// out. Taken by value: the first sheet's rows are moved, not copied.
RawGrid workbookGrid(SpreadsheetContents contents);
inline constexpr const char* sheetRowTitle = "Sheet";

/// The standard detection followed by the real-world rules.
std::vector<DetectedBlock> detectBlocksForImport(const RawGrid& grid);

/// The standard profile selection; when it finds only "generic", the
/// signatures real exports carry are tried as well (BMG's "Test name", the
/// Tecan i-control and Spark headers). The bonus and refinements are those of
/// the selected profile.
ProfiledBlocks applyParserProfileForImport(std::vector<DetectedBlock> blocks, const RawGrid& grid);

} // namespace kestrine
