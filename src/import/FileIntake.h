#pragma once
// From what the user hands over (a file's bytes or pasted text) to an import
// proposal: decoding or spreadsheet reading, splitting into a raw table,
// detection, the instrument profile, the suggested format and the issues.

#include "import/Spreadsheet.h"
#include "model/ImportRecords.h"
#include "model/PlateImport.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// Text files above this size are split row by row, without the semicolon
/// trial.
inline constexpr size_t largeFileBytes = 2'097'152;
/// Blocks below this confidence are reported as low-confidence.
inline constexpr double lowConfidence = 0.6;
/// Size limits of what is imported at all.
inline constexpr size_t maxTextFileBytes = 64u << 20;
inline constexpr size_t maxSpreadsheetBytes = 64u << 20;
inline constexpr size_t maxPastedTextBytes = 64u << 20;

inline constexpr const char* pastedFileName = "Pasted data.txt";

/// Whether the name ends in ".xlsx" or ".xls", in any letter case.
bool isSpreadsheetName(std::string_view name);
/// The name without its last extension ("plate.v2.csv" → "plate.v2").
std::string nameWithoutExtension(std::string_view name);

/// Reads a regular file for import, refusing anything else and anything
/// beyond the size limits.
ImportedFile readImportFile(const std::filesystem::path& path);

SpreadsheetContents readSpreadsheet(const ImportedFile& file);
ImportProposal parseFile(const ImportedFile& file);
ImportProposal parsePastedText(std::string_view text);
ImportProposal buildProposal(RawGrid grid);
std::vector<ImportIssue> collectIssues(const std::vector<DetectedBlock>& blocks);
PlateFormat suggestPlateFormat(const std::vector<DetectedBlock>& blocks);
/// The raw table with every reading replaced by "X"; cells joined with ","
/// and rows with LF, without quoting.
std::string redactGrid(const RawGrid& grid);

} // namespace kestrine
