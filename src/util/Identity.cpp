/*
 * Produces random identifiers, UTC time text and SHA-256 digests. Time requests go through one
 * replaceable clock held in a function-local static, so a ScopedClock changes both nowMilliseconds
 * and nowIsoTimestamp while it lives.
 */
#include "util/Identity.h"

#include "util/Error.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <ctime>
#include <random>

namespace kestrine {

namespace {

// An empty function here means that the system clock is used.
std::function<int64_t()>& clockOverride()
{
    static std::function<int64_t()> clock;
    return clock;
}

} // namespace

std::string newUuid()
{
    unsigned char bytes[16];
    // If OpenSSL's generator fails, the bytes come from std::random_device instead, so an
    // identifier is still produced.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device device;
        for (auto& b : bytes) {
            b = static_cast<unsigned char>(device());
        }
    }
    // The high four bits hold the version: 0xFF becomes 0x4F, which prints as "4f".
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits hold the variant 10: 0xFF becomes 0xBF, so this digit is 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes before these bytes give the groups 8-4-4-4-12, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0xF];
    }
    return out;
}

int64_t nowMilliseconds()
{
    if (auto& clock = clockOverride()) {
        return clock();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string isoTimestamp(int64_t ms)
{
    // Rounds down for times before the epoch too, so the milliseconds stay within 0 to 999: -1
    // gives second -1 and 999 ms, printed as 1969-12-31T23:59:59.999Z.
    int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int millis = static_cast<int>(ms - seconds * 1000);
    auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return buf;
}

std::string nowIsoTimestamp()
{
    return isoTimestamp(nowMilliseconds());
}

// The earlier clock is saved before the new one is set, so scopes can nest; they must end in
// reverse order for each to restore the right one.
ScopedClock::ScopedClock(std::function<int64_t()> now)
    : m_previous(std::move(clockOverride()))
{
    clockOverride() = std::move(now);
}

ScopedClock::~ScopedClock()
{
    clockOverride() = std::move(m_previous);
}

std::string sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        fail("sha256Hex: the digest could not be computed.");
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(size_t{length} * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

} // namespace kestrine
