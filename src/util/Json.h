#pragma once
// JSON values with member order kept, and the one text form the program
// writes: two-space indentation, a line feed after every member and element,
// [] and {} when empty, non-ASCII as is, numbers as plain number text, no
// final line feed. Members whose names are array indices ("0", "17") come
// first in ascending numeric order, the rest in insertion order.

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

/// The members of `object` not named in `known`, in their order, or null when
/// there are none. A record keeps them so that writing it back loses nothing
/// a newer version of the program put there.
Json otherMembers(const Json& object, std::span<const std::string_view> known);
Json otherMembers(const Json& object, std::initializer_list<std::string_view> known);
/// Adds the members of `others` (an object, or null) that `out` lacks.
void putOtherMembers(Json& out, const Json& others);

/// Sets out[key] only when the value is present (optional record fields).
template <class T>
void putOptional(Json& out, const char* key, const std::optional<T>& value)
{
    if (value) {
        out[key] = *value;
    }
}

/// The value, or null when absent ("number or null" fields).
template <class T>
Json nullable(const std::optional<T>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

/// A list of values that may be absent, each written as itself or null.
template <class T>
Json nullableList(const std::vector<std::optional<T>>& values)
{
    Json out = Json::array();
    for (const auto& v : values) {
        out.push_back(nullable(v));
    }
    return out;
}

/// A list of records, each through its toJson.
template <class T>
Json recordList(const std::vector<T>& items)
{
    Json out = Json::array();
    for (const auto& item : items) {
        out.push_back(toJson(item));
    }
    return out;
}

} // namespace kestrine
