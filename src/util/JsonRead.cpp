/*
 * Reads typed fields out of loosely typed JSON. The strict helpers end in bad, which names the
 * failing member by its path, while stringOr and intOr quietly use a fallback. All look members up
 * through jsonMember, so an object of the wrong type behaves like one with the member absent.
 */
#include "util/JsonRead.h"

#include "util/Error.h"

#include <cmath>

namespace kestrine::jsonread {

void bad(const std::string& path, const char* what)
{
    fail(path + " " + what);
}

const Json& requireObject(const Json& json, const std::string& path)
{
    if (!json.is_object()) {
        bad(path, "is missing or not an object.");
    }
    return json;
}

// Returns a reference into the object, or to one shared constant null that lives as long as the
// program, so the result is usable even when the member is absent.
const Json& member(const Json& object, const char* key)
{
    static const Json null;
    const Json* v = jsonMember(object, key);
    return v ? *v : null;
}

std::string requireString(const Json& object, const std::string& path, const char* key)
{
    const Json& v = member(object, key);
    // An absent member arrives as null and fails this same test, hence the wording of the message.
    if (!v.is_string()) {
        bad(path + "." + key, "is missing or not a string.");
    }
    return v.get<std::string>();
}

std::string stringOr(const Json& object, const char* key, const std::string& fallback)
{
    const Json* v = jsonMember(object, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

std::optional<std::string> optionalString(const Json& object, const std::string& path, const char* key)
{
    const Json* v = jsonMember(object, key);
    // Only absence and null count as no value; a wrong type is an error, unlike in stringOr.
    if (!v || v->is_null()) {
        return std::nullopt;
    }
    if (!v->is_string()) {
        bad(path + "." + key, "is not a string.");
    }
    return v->get<std::string>();
}

std::optional<double> optionalNumber(const Json& object, const std::string& path, const char* key)
{
    const Json* v = jsonMember(object, key);
    if (!v || v->is_null()) {
        return std::nullopt;
    }
    if (!v->is_number() || !std::isfinite(v->get<double>())) {
        bad(path + "." + key, "is not a finite number.");
    }
    return v->get<double>();
}

// The list is not copied: the reference is valid only while the object lives unchanged.
const Json& requireArray(const Json& object, const std::string& path, const char* key)
{
    const Json& v = member(object, key);
    if (!v.is_array()) {
        bad(path + "." + key, "is missing or not a list.");
    }
    return v;
}

int intOr(const Json& object, const char* key, int fallback)
{
    const Json* v = jsonMember(object, key);
    if (v && v->is_number()) {
        double d = v->get<double>();
        // The range is tested before the cast, because converting an out-of-range double to int is
        // undefined. Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
        if (std::isfinite(d) && d >= -2147483648.0 && d <= 2147483647.0) {
            return static_cast<int>(d);
        }
    }
    return fallback;
}

std::string at(const std::string& path, size_t i)
{
    return path + "[" + std::to_string(i) + "]";
}

// Positions are kept: [1, null, 3] gives three entries with the middle one empty. The list should
// already be known to be an array, as requireArray ensures.
std::vector<std::optional<double>> numbersOrNull(const Json& list, const std::string& path)
{
    std::vector<std::optional<double>> out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& v = list[i];
        if (v.is_null()) {
            out.emplace_back(std::nullopt);
        } else if (v.is_number() && std::isfinite(v.get<double>())) {
            out.emplace_back(v.get<double>());
        } else {
            bad(at(path, i), "is not a number or null.");
        }
    }
    return out;
}

} // namespace kestrine::jsonread
