/*
 * Converts file names between bytes and UTF-16 so that bytes outside valid UTF-8 survive the round
 * trip. One direction parks such a byte in a lone low surrogate, the other turns that surrogate
 * back, so both must use the same offset, 0xDC00.
 */
#include "util/FileNameBytes.h"

#include "util/Text.h"

namespace kestrine {

std::u16string fileNameToUtf16(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const text::CodePoint cp = text::decodeUtf8At(bytes, i);
        // A name may really contain U+FFFD, encoded as EF BF BD; comparing the bytes keeps it from
        // being taken for a decoding failure.
        const bool stray = cp.value == 0xFFFD && bytes.substr(i, 3) != "\xEF\xBF\xBD";
        if (stray) {
            // Byte 0xE9 becomes U+DCE9. Only one byte is consumed, so decoding resumes at the next
            // one.
            out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
            i += 1;
            continue;
        }
        if (cp.value >= 0x10000) {
            const char32_t v = cp.value - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp.value);
        }
        i += cp.length;
    }
    return out;
}

std::string fileNameFromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Pairs are tested first, because their low half may also lie in U+DC80..U+DCFF.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            text::appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out += static_cast<char>(unit - 0xDC00);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += "\xEF\xBF\xBD";
        } else {
            text::appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace kestrine
