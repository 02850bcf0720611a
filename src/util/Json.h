#pragma once
// JSON values with member order kept, and the one text form the program
// writes: two-space indentation, a line feed after every member and element,
// [] and {} when empty, non-ASCII as is, numbers as plain number text, no
// final line feed. Members whose names are array indices ("0", "17") come
// first in ascending numeric order, the rest in insertion order.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace kestrine {

using Json = nlohmann::ordered_json;

/// The indented text form described above.
std::string writeJson(const Json& value);
/// The same rules on one line with no spaces (JSON.stringify without indent).
std::string writeJsonCompact(const Json& value);

/// Parses JSON text. Fails with Error when the text is not JSON or nests
/// deeper than maxDepth arrays and objects. `what` names the input in the
/// message ("JSON text" by default).
Json parseJson(std::string_view text, int maxDepth = 64);

/// Nesting depth of arrays and objects in JSON text (strings skipped), or
/// maxDepth + 1 as soon as it is exceeded.
int jsonNestingDepth(std::string_view text, int maxDepth);

/// Helpers for reading loosely typed records.
const Json* jsonMember(const Json& object, std::string_view key);

} // namespace kestrine
