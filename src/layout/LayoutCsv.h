#pragma once
// The layout file: a CSV table "well,role,sample,concentration,unit,dilution"
// that other tools can write and read. The reader never fails: it returns
// what it could take and one message per problem.

#include "model/Workbook.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

inline constexpr std::string_view kLayoutCsvHeader = "well,role,sample,concentration,unit,dilution";
/// Larger texts are refused as a whole (a full 1536-well layout is a few
/// hundred kilobytes at most).
inline constexpr std::size_t kLayoutCsvMaxBytes = std::size_t{8} * 1024 * 1024;
/// Messages kept per file; the rest are counted in one closing message.
inline constexpr std::size_t kLayoutCsvMaxMessages = 200;

/// The code a role is written as ("positive_control"), or the role itself
/// when it has none.
std::string_view layoutRoleCode(std::string_view role);
/// The role of a code or alias as the reader normalises it (lower case,
/// white space and hyphens as underscores; an empty code is "unknown"), or
/// none.
std::optional<std::string_view> roleFromLayoutCode(std::string_view normalisedCode);

/// Header plus one line per assigned well (role not "empty"), ascending,
/// lines joined by line feeds, no final line feed, no byte-order mark.
std::string layoutToCsv(const Layout& layout, PlateFormat format);

struct LayoutCsvParse {
    std::map<int, WellSpec> assignments;
    /// At most kLayoutCsvMaxMessages, then one line counting the rest.
    std::vector<std::string> errors;
    /// Lines with at least one problem, every one counted.
    std::size_t problemLines = 0;
};

/// Reads a layout file's text for a plate format (see the messages in the
/// implementation). Invalid UTF-8 is read with U+FFFD in place of each bad
/// byte.
LayoutCsvParse parseLayoutCsv(std::string_view text, PlateFormat format);

/// A finite number in plain decimal notation (optional sign, digits with an
/// optional decimal point, optional exponent), or none.
std::optional<double> parseDecimalNumber(std::string_view text);

} // namespace kestrine
