/*
 * Holds the throw behind fail(), which never returns to its caller.
 */
#include "util/Error.h"

namespace kestrine {

void fail(const std::string& message)
{
    throw Error(message);
}

} // namespace kestrine
