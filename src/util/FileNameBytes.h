#pragma once
// File names are bytes, not always UTF-8. Text for one keeps every byte that
// is not part of valid UTF-8 as a lone surrogate U+DC80..U+DCFF, so that the
// name turns back into the very bytes it came from; a valid UTF-8 name reads
// as its usual text.

#include <string>
#include <string_view>

namespace kestrine {

/// UTF-16 for a file name's bytes, stray bytes kept as U+DC80..U+DCFF.
std::u16string fileNameToUtf16(std::string_view bytes);
/// The bytes of a file name given as UTF-16: U+DC80..U+DCFF become the bytes
/// they stand for, any other lone surrogate U+FFFD, the rest UTF-8.
std::string fileNameFromUtf16(std::u16string_view text);

} // namespace kestrine
