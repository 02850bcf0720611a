#pragma once
// Text helpers with one fixed notion of white space, digits and case, used by
// every trim and every hand-written pattern in the core. White space is the
// ECMAScript set: TAB, LF, VT, FF, CR, SPACE, U+00A0, U+1680, U+2000–U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF (not U+0085).
// Digits are ASCII 0–9; case folding is ASCII only. Strings are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine::text {

bool isSpaceCodePoint(char32_t cp);
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline char toLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline char toUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool containsIgnoreCase(std::string_view haystack, std::string_view needle);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

/// Length in bytes of the white-space code point starting at s[pos], or 0.
size_t spaceLengthAt(std::string_view s, size_t pos);
/// Length in bytes of the white-space code point ending just before s[end], or 0.
size_t spaceLengthBefore(std::string_view s, size_t end);

std::string_view trimView(std::string_view s);
std::string trim(std::string_view s);
std::string_view trimStartView(std::string_view s);
std::string_view trimEndView(std::string_view s);

std::vector<std::string> split(std::string_view s, char separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

/// Decodes one UTF-8 code point at s[pos]; returns the code point and its
/// byte length, or {U+FFFD, 1} for an invalid sequence.
struct CodePoint {
    char32_t value;
    size_t length;
};
CodePoint decodeUtf8At(std::string_view s, size_t pos);
bool isValidUtf8(std::string_view s);
void appendUtf8(std::string& out, char32_t cp);

} // namespace kestrine::text
