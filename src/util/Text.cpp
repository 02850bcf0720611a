/*
 * Handles UTF-8 text as plain bytes and decodes it only where white space or validity is at stake.
 * decodeUtf8At is the centre: isValidUtf8 walks a string with it, and the two space-length
 * functions use it to measure one white-space character from either side. The trim functions call
 * those repeatedly until they answer 0, so malformed bytes stop a trim instead of being removed.
 * Case changes and comparisons work byte by byte. No state is kept between calls.
 */
#include "util/Text.h"

namespace kestrine::text {

bool isSpaceCodePoint(char32_t cp)
{
    switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: return cp >= 0x2000 && cp <= 0x200A;
    }
}

std::string toLower(std::string_view s)
{
    std::string out(s);
    for (auto& c : out) {
        c = toLower(c);
    }
    return out;
}

std::string toUpper(std::string_view s)
{
    std::string out(s);
    for (auto& c : out) {
        c = toUpper(c);
    }
    return out;
}

// Bytes from 0x80 up must match exactly, because toLower changes only A to Z: "ABC" equals "abc",
// but "É" and "é" differ.
bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (toLower(a[i]) != toLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool containsIgnoreCase(std::string_view haystack, std::string_view needle)
{
    // An empty needle is found in any haystack, even an empty one.
    if (needle.empty()) {
        return true;
    }
    if (needle.size() > haystack.size()) {
        return false;
    }
    for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        if (equalsIgnoreCase(haystack.substr(i, needle.size()), needle)) {
            return true;
        }
    }
    return false;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    // substr cuts the count to what is there, so a text shorter than the prefix simply compares
    // unequal.
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    // The size test must come first: without it the subtraction would wrap around and substr would
    // throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Requires pos < s.size(), since the first byte is read unchecked.
CodePoint decodeUtf8At(std::string_view s, size_t pos)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        return {b0, 1};
    }
    size_t len = 0;
    char32_t cp = 0;
    // Smallest code point that needs this length; anything lower is an overlong form. C0 AF would
    // give 0x2F, below 0x80, and is rejected.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {0xFFFD, 1};
    }
    if (pos + len > s.size()) {
        return {0xFFFD, 1};
    }
    for (size_t i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            return {0xFFFD, 1};
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {0xFFFD, 1};
    }
    return {cp, len};
}

bool isValidUtf8(std::string_view s)
{
    size_t pos = 0;
    while (pos < s.size()) {
        auto cp = decodeUtf8At(s, pos);
        if (cp.value == 0xFFFD && cp.length == 1 && static_cast<unsigned char>(s[pos]) >= 0x80) {
            // A literal U+FFFD is three bytes; length 1 means invalid.
            return false;
        }
        pos += cp.length;
    }
    return true;
}

// Picks the shortest form, as decodeUtf8At demands: 0xA0 becomes C2 A0.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t spaceLengthAt(std::string_view s, size_t pos)
{
    if (pos >= s.size()) {
        return 0;
    }
    auto cp = decodeUtf8At(s, pos);
    if (cp.value == 0xFFFD && cp.length == 1) {
        return 0;
    }
    return isSpaceCodePoint(cp.value) ? cp.length : 0;
}

size_t spaceLengthBefore(std::string_view s, size_t end)
{
    if (end == 0) {
        return 0;
    }
    if (static_cast<unsigned char>(s[end - 1]) < 0x80) {
        return isSpaceCodePoint(static_cast<unsigned char>(s[end - 1])) ? 1 : 0;
    }
    // Walk back over continuation bytes to the lead byte (at most 3).
    size_t start = end - 1;
    // Stops at four bytes, the longest sequence, so a long run of continuation bytes is not
    // scanned to its start.
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
        --start;
    }
    auto cp = decodeUtf8At(s, start);
    // The character must end exactly at end. For C2 A0 80 with end 3, the decode at 0 covers two
    // bytes, so the stray 80 yields 0.
    if (start + cp.length != end) {
        return 0;
    }
    return isSpaceCodePoint(cp.value) ? cp.length : 0;
}

std::string_view trimStartView(std::string_view s)
{
    size_t pos = 0;
    while (size_t n = spaceLengthAt(s, pos)) {
        pos += n;
    }
    return s.substr(pos);
}

// The result points into the caller's text, which must outlive it.
std::string_view trimEndView(std::string_view s)
{
    size_t end = s.size();
    while (size_t n = spaceLengthBefore(s, end)) {
        end -= n;
    }
    return s.substr(0, end);
}

std::string_view trimView(std::string_view s)
{
    return trimEndView(trimStartView(s));
}

std::string trim(std::string_view s)
{
    return std::string(trimView(s));
}

std::vector<std::string> split(std::string_view s, char separator)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t next = s.find(separator, start);
        // The rest after the last separator is always added, even when empty: "a," gives "a" and
        // "", and an empty text gives one empty part.
        if (next == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, next - start));
        start = next + 1;
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += parts[i];
    }
    return out;
}

} // namespace kestrine::text
