#pragma once
// Sizes of the soak and crash tests: small enough for every CI run by
// default, raised by `make soak` through the environment.

#include <cstdlib>
#include <string>

namespace kestrine::test {

/// The positive integer in the environment variable, or `fallback`.
inline long soakSetting(const char* variable, long fallback)
{
    const char* text = std::getenv(variable);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (end && *end == '\0' && value > 0) ? value : fallback;
}

} // namespace kestrine::test
