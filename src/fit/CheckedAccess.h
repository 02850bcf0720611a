#pragma once
// Bounds-checked element access used by every read in the fitting engine, so
// that a malformed parameter vector or point list fails with a sentence
// instead of reading past the end.

#include <cstddef>

namespace kestrine {

/// Throws Error "Index {index} out of bounds (length {length})."
[[noreturn]] void failIndexOutOfBounds(std::size_t index, std::size_t length);

/// Element `index` of any sized container, or the out-of-bounds error.
template <class Container>
decltype(auto) checkedAt(Container& values, std::size_t index)
{
    if (index >= values.size()) {
        failIndexOutOfBounds(index, values.size());
    }
    return values[index];
}

} // namespace kestrine
