/*
 * Keeps the message building out of the checkedAt template, and throws through fail.
 */
#include "fit/CheckedAccess.h"

#include "util/Error.h"

#include <string>

namespace kestrine {

void failIndexOutOfBounds(std::size_t index, std::size_t length)
{
    fail("Index " + std::to_string(index) + " out of bounds (length " + std::to_string(length) + ").");
}

} // namespace kestrine
