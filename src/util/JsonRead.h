#pragma once
// Reading records back from JSON: each helper takes the record's path
// ("plates[0].reads[1]") and fails with Error naming the member that is
// missing or ill typed ("plates[0].reads[1].id is missing or not a string.").

#include "util/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine::jsonread {

/// Fails with "<path> <what>".
[[noreturn]] void bad(const std::string& path, const char* what);

/// `json` itself, or Error when it is not an object.
const Json& requireObject(const Json& json, const std::string& path);
/// The member, or null when absent.
const Json& member(const Json& object, const char* key);
std::string requireString(const Json& object, const std::string& path, const char* key);
/// The member's text, or `fallback` when it is absent or not a string.
std::string stringOr(const Json& object, const char* key, const std::string& fallback);
/// Absent or null gives none; anything but a string fails.
std::optional<std::string> optionalString(const Json& object, const std::string& path, const char* key);
/// Absent or null gives none; anything but a finite number fails.
std::optional<double> optionalNumber(const Json& object, const std::string& path, const char* key);
const Json& requireArray(const Json& object, const std::string& path, const char* key);
/// The member as an int, or `fallback` when it is absent, not a number or out of range.
int intOr(const Json& object, const char* key, int fallback);
/// "<path>[i]".
std::string at(const std::string& path, size_t i);
/// A list whose elements are finite numbers or null; `path` names the list.
std::vector<std::optional<double>> numbersOrNull(const Json& list, const std::string& path);

} // namespace kestrine::jsonread
