/*
 * Turns the raw bytes of a text file into UTF-8 with LF line ends. The import entry looks for a
 * UTF-16 byte-order mark first; bytes without one are taken as UTF-8 if they are strictly valid,
 * else as Mac Roman or windows-1252, depending on which byte stands where a degree sign would. The
 * order matters, because the two single-byte decoders accept any input and can never report a
 * wrong guess. The functions share no state and do not fail on malformed input: they replace it or
 * fall through to the next encoding.
 */
#include "import/TextDecoding.h"

#include "util/Text.h"

#include <algorithm>
#include <cstdint>

namespace kestrine {

// Walks the text one sequence at a time and refuses it at the first malformed one. Empty and pure
// ASCII texts pass.
bool isStrictUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // Fast path over ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            // Assembled by shifts rather than a cast, so neither the alignment of the data nor the
            // byte order of the machine matters.
            uint64_t chunk = 0;
            for (int k = 0; k < 8; ++k) {
                chunk |= static_cast<uint64_t>(p[i + k]) << (8 * k);
            }
            // A set top bit means a non-ASCII byte somewhere in the eight; the code below then
            // steps over the ASCII bytes before it singly.
            if (chunk & 0x8080808080808080ULL) {
                break;
            }
            i += 8;
        }
        if (i >= n) {
            break;
        }
        unsigned char b0 = p[i];
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        // Bounds for the second byte only, narrowed below for four lead bytes. E0 80 80 fails
        // because 80 is under A0, and ED A0 80, which would be U+D800, because A0 is over 9F.
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            if (b0 == 0xE0) lo = 0xA0; // overlong
            if (b0 == 0xED) hi = 0x9F; // surrogates
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            if (b0 == 0xF0) lo = 0x90; // overlong
            if (b0 == 0xF4) hi = 0x8F; // beyond U+10FFFF
        } else {
            // Reached by a continuation byte without a lead, by C0 and C1, which could only start
            // overlong forms, and by F5 and above.
            return false;
        }
        // A sequence cut off by the end of the text makes the whole text invalid; this also keeps
        // the reads below within bounds.
        if (i + len > n) {
            return false;
        }
        if (p[i + 1] < lo || p[i + 1] > hi) {
            return false;
        }
        for (size_t k = 2; k < len; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

// Only 80 to 9F need the table; from A0 on the byte equals its code point. The five bytes
// windows-1252 leaves undefined map to the control characters of the same value, so every byte
// decodes.
std::string decodeWindows1252(std::string_view bytes)
{
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
        } else if (b < 0xA0) {
            text::appendUtf8(out, high[b - 0x80]);
        } else {
            text::appendUtf8(out, b);
        }
    }
    return out;
}

// All the upper 128 bytes need the table here: A1, for one, is entry 33, U+00B0, the degree sign.
std::string decodeMacRoman(std::string_view bytes)
{
    static constexpr char16_t high[128] = {
        0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
        0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
        0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
        0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
        0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
        0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
        0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
        0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
        0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
        0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
        } else {
            text::appendUtf8(out, high[b - 0x80]);
        }
    }
    return out;
}

namespace {

/// Whether the byte at `at` stands before a temperature unit: "C" or "F"
/// not followed by a letter, as in "(°C)" or "37 °F ".
bool beforeTemperatureUnit(std::string_view bytes, size_t at)
{
    if (at + 1 >= bytes.size() || (bytes[at + 1] != 'C' && bytes[at + 1] != 'F')) {
        return false;
    }
    // A unit that ends the text counts, as nothing follows that could make it a word.
    if (at + 2 >= bytes.size()) {
        return true;
    }
    const char next = bytes[at + 2];
    return !((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z'));
}

/// Whether any byte `degree` of the text stands before a temperature unit.
bool hasDegreeSign(std::string_view bytes, char degree)
{
    for (size_t at = bytes.find(degree); at != std::string_view::npos; at = bytes.find(degree, at + 1)) {
        if (beforeTemperatureUnit(bytes, at)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The degree sign is A1 in Mac Roman and B0 in windows-1252. A text with both before a unit, or
// with neither, is not taken for Mac Roman, so windows-1252 stays the default.
bool readsAsMacRoman(std::string_view bytes)
{
    return hasDegreeSign(bytes, '\xA1') && !hasDegreeSign(bytes, '\xB0');
}

// Drops a leading byte-order mark and makes both CR LF and a lone CR one LF: "a\r\nb\rc" becomes
// "a\nb\nc".
std::string normalizeText(std::string_view text)
{
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom) {
        text.remove_prefix(bom.size());
    }
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', start)) {
        out.append(text.substr(start, cr - start));
        out.push_back('\n');
        start = cr + 1;
        // Skips the LF of a CR LF pair, which would otherwise leave an empty line after each line.
        if (start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    out.append(text.substr(start));
    return out;
}

namespace {

// normalizeText over a text of its own, in its own buffer: decoding a file
// of tens of megabytes holds one copy of the text at a time.
std::string normalizedInPlace(std::string text)
{
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (std::string_view(text).substr(0, bom.size()) == bom) {
        text.erase(0, bom.size());
    }
    // Everything before the first CR is already in place, so a text without one is returned
    // unchanged.
    size_t out = text.find('\r');
    if (out == std::string::npos) {
        return text;
    }
    // The write position never passes the read position, since each step writes one byte and reads
    // one or two; no unread byte is overwritten.
    for (size_t in = out; in < text.size(); ++in) {
        if (text[in] == '\r') {
            text[out++] = '\n';
            if (in + 1 < text.size() && text[in + 1] == '\n') {
                ++in;
            }
        } else {
            text[out++] = text[in];
        }
    }
    text.resize(out);
    return text;
}

} // namespace

// Copies whole lines until at least the given number of bytes is held, so the result may be longer
// than asked but never ends within a line. From "ab\r\ncd\r\nef" with 3 bytes it gives "ab\ncd":
// at the first line end only 2 bytes are held, at the second 5.
std::string linesToLfUpTo(std::string_view text, size_t bytes)
{
    std::string out;
    out.reserve(std::min(text.size(), bytes + 4096));
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            c = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        }
        // Tested before the LF is appended, so the line end at which the copy stops is not part of
        // the result.
        if (c == '\n' && out.size() >= bytes) {
            break;
        }
        out.push_back(c);
    }
    return out;
}

std::string decodeText(std::string_view bytes)
{
    // Comes first because text in a single-byte encoding with accented letters or signs seldom
    // forms valid UTF-8, while valid UTF-8 would decode as either of the others without complaint.
    if (isStrictUtf8(bytes)) {
        return normalizeText(bytes);
    }
    if (readsAsMacRoman(bytes)) {
        return normalizeText(decodeMacRoman(bytes));
    }
    return normalizeText(decodeWindows1252(bytes));
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    auto unitAt = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t u = unitAt(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // The low half needs two more whole bytes; a high surrogate at the end of the text
            // falls through to U+FFFD.
            if (i + 3 < bytes.size()) {
                char32_t low = unitAt(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // U+1F600.
                    text::appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    // Steps over the low half; the loop's own step covers the high one.
                    i += 2;
                    continue;
                }
            }
            // Only the high surrogate is replaced. The unit after it is not consumed and decodes
            // by itself in the next round.
            text::appendUtf8(out, 0xFFFD);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            text::appendUtf8(out, 0xFFFD);
        } else {
            text::appendUtf8(out, u);
        }
    }
    if (i < bytes.size()) {
        text::appendUtf8(out, 0xFFFD);
    }
    return out;
}

// FF FE marks little-endian and FE FF big-endian text; neither byte can occur in valid UTF-8.
bool hasUtf16Mark(std::string_view bytes)
{
    if (bytes.size() < 2) {
        return false;
    }
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
}

// Returns a view into the caller's text, which must outlive it.
std::string_view withoutUtf8Mark(std::string_view text)
{
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    return text.substr(0, bom.size()) == bom ? text.substr(bom.size()) : text;
}

std::string decodeImportText(std::string_view bytes)
{
    if (hasUtf16Mark(bytes)) {
        // The mark check guarantees two bytes, so reading the first and cutting both is in range.
        // A first byte of FE means big-endian.
        return normalizedInPlace(decodeUtf16(bytes.substr(2), static_cast<unsigned char>(bytes[0]) == 0xFE));
    }
    return decodeText(bytes);
}

} // namespace kestrine
