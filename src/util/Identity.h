#pragma once
// Identifiers, timestamps and digests: version-4 UUIDs from the operating
// system's random source, ISO-8601 UTC times with milliseconds, SHA-256.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrine {

/// A random version-4 UUID in lower case, e.g. "0b5e…-4…-a…".
std::string newUuid();

/// Milliseconds since the Unix epoch, from the current clock.
int64_t nowMilliseconds();
/// "2026-01-01T00:00:00.000Z" for the current clock.
std::string nowIsoTimestamp();
/// The ISO-8601 UTC text of a time in milliseconds since the epoch.
std::string isoTimestamp(int64_t millisecondsSinceEpoch);

/// Replaces the clock for the lifetime of the object (tests, benchmarks).
class ScopedClock {
public:
    explicit ScopedClock(std::function<int64_t()> now);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::function<int64_t()> m_previous;
};

/// Lower-case hexadecimal SHA-256 (64 digits) of the bytes given.
std::string sha256Hex(std::string_view bytes);

} // namespace kestrine
