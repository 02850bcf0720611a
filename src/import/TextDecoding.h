#pragma once
// Bytes to text: strict UTF-8, else Mac Roman where the bytes show its degree
// sign, else windows-1252 (both never fail), then one leading byte-order mark
// removed and every line ending made LF.

#include <string>
#include <string_view>

namespace kestrine {

/// Strict UTF-8 validation: overlong forms, surrogates, code points past
/// U+10FFFF and truncated sequences are all invalid.
bool isStrictUtf8(std::string_view bytes);
/// windows-1252 to UTF-8 by the fixed table; the five unassigned bytes
/// (81, 8D, 8F, 90, 9D) map to the C1 controls of the same value.
std::string decodeWindows1252(std::string_view bytes);
/// Mac Roman to UTF-8 by the fixed table (0xDB is the euro sign).
std::string decodeMacRoman(std::string_view bytes);
/// Whether text that is not UTF-8 reads as Mac Roman: software from the Mac
/// (SoftMax Pro among it) writes the degree sign as 0xA1 (before "C" or "F"),
/// which windows-1252 shows as an inverted exclamation mark. Mac Roman when
/// some 0xA1 stands before a C or F that no letter follows, and no 0xB0 (the
/// degree sign of windows-1252 and Latin-1) does.
bool readsAsMacRoman(std::string_view bytes);
std::string decodeText(std::string_view bytes);
std::string normalizeText(std::string_view text);

/// UTF-16 without its byte-order mark to UTF-8; unpaired surrogates and an odd
/// last byte become U+FFFD.
std::string decodeUtf16(std::string_view bytes, bool bigEndian);
/// Bytes to text for import: UTF-16 with a byte-order mark (either order)
/// first, then the standard decoding (strict UTF-8, else windows-1252).
std::string decodeImportText(std::string_view bytes);

/// Whether the bytes open with a UTF-16 byte-order mark (either order).
bool hasUtf16Mark(std::string_view bytes);
/// The text without one leading UTF-8 byte-order mark.
std::string_view withoutUtf8Mark(std::string_view text);
/// The text with every line ending made LF (no mark removed), cut before
/// its first LF at or past offset `bytes`: the start of normalizeText's
/// result, taken without copying the rest of a large text.
std::string linesToLfUpTo(std::string_view text, size_t bytes);

} // namespace kestrine
