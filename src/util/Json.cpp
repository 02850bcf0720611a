/*
 * Writes JSON in one fixed text form, parses it under a depth limit, and carries unknown record
 * members through a read and a write. Both public writers run the same recursive writeValue and
 * differ only in the indent. Member order is decided in orderedMembers alone, which the writer and
 * inWrittenOrder share, so copied members match the order of their own text.
 */
#include "util/Json.h"

#include "util/Error.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>
#include <vector>

namespace kestrine {

namespace {

// Characters that need no escape are not copied one by one: they collect in a run that is appended
// when an escape interrupts it. For a"b the quote flushes a, the escape is written, and the last
// flush adds b.
void writeString(std::string& out, const std::string& s)
{
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t run = 0; // start of the pending run of characters written as is
    auto flush = [&](size_t end) { out.append(s, run, end - run); };
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            continue;
        }
        if (c >= 0x80) {
            // Valid UTF-8 stays in the run; an invalid byte becomes U+FFFD so
            // the output is always valid JSON text.
            auto cp = text::decodeUtf8At(s, i);
            // A decoding failure has length 1, while a real U+FFFD in the text takes three bytes
            // and stays in the run.
            if (!(cp.value == 0xFFFD && cp.length == 1)) {
                // One less than the length, because the loop's own increment adds the last byte.
                i += cp.length - 1;
                continue;
            }
            flush(i);
            out += "\xEF\xBF\xBD";
            run = i + 1;
            continue;
        }
        // Flush first, then move the start past this character; otherwise the raw character would
        // appear next to its escape.
        flush(i);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    flush(s.size());
    out += '"';
}

// Accepts only the canonical decimal form of 0 to 4294967294: "0" and "17" pass, while "", "01"
// and "-1" are ordinary names. The index is set only on success.
bool isArrayIndexKey(const std::string& key, uint64_t& index)
{
    // At most ten digits means the 64-bit sum below cannot overflow.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) {
        return false;
    }
    uint64_t v = 0;
    for (char c : key) {
        if (!text::isDigit(c)) {
            return false;
        }
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    // 2^32 - 1 is excluded, since ECMAScript's largest array index is one less.
    if (v >= 4294967295ULL) {
        return false;
    }
    index = v;
    return true;
}

// Member order of an object as ECMAScript enumerates it.
std::vector<const Json::object_t::value_type*> orderedMembers(const Json& object)
{
    // Members b, 10, 2, a come out as 2, 10, b, a. The result points into the object, so it must
    // not outlive it or be used after the object is changed.
    std::vector<std::pair<uint64_t, const Json::object_t::value_type*>> indexed;
    std::vector<const Json::object_t::value_type*> named;
    for (const auto& member : object.get_ref<const Json::object_t&>()) {
        uint64_t index = 0;
        if (isArrayIndexKey(member.first, index)) {
            indexed.emplace_back(index, &member);
        } else {
            named.push_back(&member);
        }
    }
    std::stable_sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Json::object_t::value_type*> out;
    out.reserve(indexed.size() + named.size());
    for (auto& [index, member] : indexed) {
        out.push_back(member);
    }
    out.insert(out.end(), named.begin(), named.end());
    return out;
}

// The depth is the level of the value itself: its children are indented one level more, and its
// closing bracket returns to its own level. The caller has already written the indentation before
// the value.
void writeValue(std::string& out, const Json& v, int indent, int depth)
{
    // With indent 0 this writes nothing, which is what puts the compact form on one line.
    auto newline = [&](int level) {
        if (indent > 0) {
            out += '\n';
            out.append(static_cast<size_t>(indent) * static_cast<size_t>(level), ' ');
        }
    };
    switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    // Integers are not passed through double, so values beyond 2^53 keep all their digits.
    case Json::value_t::number_integer: out += std::to_string(v.get<int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); break;
    case Json::value_t::number_float: {
        double d = v.get<double>();
        // JSON has no NaN or infinity, so these become null and do not read back as numbers.
        if (std::isfinite(d)) {
            appendPlainNumber(out, d);
        } else {
            out += "null";
        }
        break;
    }
    case Json::value_t::string: writeString(out, v.get_ref<const std::string&>()); break;
    // Binary values have no JSON text either; their content is dropped.
    case Json::value_t::binary: out += "null"; break;
    case Json::value_t::array: {
        if (v.empty()) {
            out += "[]";
            break;
        }
        out += '[';
        bool first = true;
        for (const auto& element : v) {
            if (!first) {
                out += ',';
            }
            first = false;
            newline(depth + 1);
            writeValue(out, element, indent, depth + 1);
        }
        newline(depth);
        out += ']';
        break;
    }
    case Json::value_t::object: {
        if (v.empty()) {
            out += "{}";
            break;
        }
        out += '{';
        bool first = true;
        for (const auto* member : orderedMembers(v)) {
            if (!first) {
                out += ',';
            }
            first = false;
            newline(depth + 1);
            writeString(out, member->first);
            out += indent > 0 ? ": " : ":";
            writeValue(out, member->second, indent, depth + 1);
        }
        newline(depth);
        out += '}';
        break;
    }
    }
}

} // namespace

std::string writeJson(const Json& value)
{
    std::string out;
    writeValue(out, value, 2, 0);
    return out;
}

std::string writeJsonCompact(const Json& value)
{
    std::string out;
    writeValue(out, value, 0, 0);
    return out;
}

// A scan for brackets, not a validation: mismatched brackets are not reported, and the count may
// even drop below zero. Text such as [{"a":"["}] gives 2, since the bracket in the string is
// ignored.
int jsonNestingDepth(std::string_view text, int maxDepth)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > maxDepth) {
                return maxDepth + 1;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

Json parseJson(std::string_view text, int maxDepth)
{
    // Checked before parsing, so an overly deep text never becomes a value that writeValue and
    // inWrittenOrder would have to recurse through.
    if (jsonNestingDepth(text, maxDepth) > maxDepth) {
        fail("The JSON text nests deeper than " + std::to_string(maxDepth) + " levels.");
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        fail(std::string("The text is not valid JSON: ") + e.what());
    }
}

// Gives null both for a missing member and for a value that is not an object, so callers need no
// type check first. The pointer refers into the object and ends with it; adding members may
// invalidate it.
const Json* jsonMember(const Json& object, std::string_view key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

namespace {

// A copy whose objects hold their members in the order the writer puts
// them, so that a value reads back from its own text as an equal value.
Json inWrittenOrder(const Json& value)
{
    // Elements keep their places, but objects inside them still need reordering.
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& element : value) {
            out.push_back(inWrittenOrder(element));
        }
        return out;
    }
    if (!value.is_object()) {
        return value;
    }
    // Members are inserted in written order, which matters because ordered_json compares objects
    // member by member in sequence.
    Json out = Json::object();
    for (const auto* member : orderedMembers(value)) {
        out[member->first] = inWrittenOrder(member->second);
    }
    return out;
}

} // namespace

Json otherMembers(const Json& object, std::initializer_list<std::string_view> known)
{
    // The explicit span selects the other overload, which does the work.
    return otherMembers(object, std::span<const std::string_view>(known.begin(), known.size()));
}

Json otherMembers(const Json& object, std::span<const std::string_view> known)
{
    Json out; // null until a member is found
    if (!object.is_object()) {
        return out;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
            // The first assignment turns the null value into an object.
            out[it.key()] = it.value();
        }
    }
    return out.is_null() ? out : inWrittenOrder(out);
}

void putOtherMembers(Json& out, const Json& others)
{
    if (!others.is_object()) {
        return;
    }
    for (auto it = others.begin(); it != others.end(); ++it) {
        // Members already in the output win, so a kept old value cannot overwrite a field the
        // record has just written.
        if (!out.contains(it.key())) {
            out[it.key()] = it.value();
        }
    }
}

} // namespace kestrine
