#include "util/ExactDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrine {

namespace {

// Little-endian base-1e9 natural number, just enough to multiply by small
// factors and print.
class BigNat {
public:
    explicit BigNat(uint64_t v)
    {
        while (v > 0) {
            m_limbs.push_back(static_cast<uint32_t>(v % kBase));
            v /= kBase;
        }
    }
    void multiply(uint32_t factor)
    {
        uint64_t carry = 0;
        for (auto& limb : m_limbs) {
            uint64_t cur = static_cast<uint64_t>(limb) * factor + carry;
            limb = static_cast<uint32_t>(cur % kBase);
            carry = cur / kBase;
        }
        while (carry > 0) {
            m_limbs.push_back(static_cast<uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }
    std::string toString() const
    {
        if (m_limbs.empty()) {
            return "0";
        }
        std::string out = std::to_string(m_limbs.back());
        for (size_t i = m_limbs.size() - 1; i-- > 0;) {
            std::string part = std::to_string(m_limbs[i]);
            out.append(9 - part.size(), '0');
            out += part;
        }
        return out;
    }

private:
    static constexpr uint64_t kBase = 1000000000ULL;
    std::vector<uint32_t> m_limbs;
};

// Adds one unit in the last place of a digit string; returns true when the
// carry ran out of the front (all nines), in which case digits becomes "1"
// followed by zeros of the same length.
bool incrementDigits(char* digits, size_t count)
{
    for (size_t i = count; i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    if (count > 0) {
        digits[0] = '1';
    }
    return true;
}

bool incrementDigits(std::string& digits)
{
    return incrementDigits(digits.data(), digits.size());
}

// True when the digits from `from` on are at least half a unit of the
// previous place: first digit > 5, or 5 followed by anything (ties go up).
bool roundsUp(const std::string& digits, size_t from)
{
    return from < digits.size() && digits[from] >= '5';
}

// Correctly rounded digits from to_chars, a few places past the rounding
// position. The tail decides the rounding exactly unless it reads "500":
// rounding is monotonic, so a tail above it means the exact value lies above
// the tie and a tail below it means below. Only that one pattern needs the
// full expansion. Returns false when the fast path cannot decide.
constexpr int kGuardDigits = 3;

bool tailDecides(std::string_view tail, bool& up)
{
    if (tail.size() < static_cast<size_t>(kGuardDigits)) {
        return false;
    }
    if (tail == "500") {
        return false;
    }
    up = tail[0] >= '5';
    return true;
}

// The exponent after the 'e' of to_chars' scientific form.
int exponentOf(const char* begin, const char* end)
{
    begin += begin < end && *begin == '+' ? 1 : 0;
    int exponent = 0;
    std::from_chars(begin, end, exponent);
    return exponent;
}

} // namespace

ExactDecimal exactDecimal(double value)
{
    value = std::fabs(value);
    if (value == 0) {
        return {"0", 1};
    }
    int exp2 = 0;
    double frac = std::frexp(value, &exp2); // value = frac × 2^exp2, frac in [0.5, 1)
    auto mantissa = static_cast<uint64_t>(std::ldexp(frac, 53));
    exp2 -= 53;
    while (mantissa % 2 == 0) {
        mantissa /= 2;
        ++exp2;
    }
    BigNat n(mantissa);
    int decimalShift = 0;
    if (exp2 >= 0) {
        for (int i = 0; i < exp2; ++i) {
            n.multiply(2);
        }
    } else {
        // m / 2^k = m × 5^k / 10^k
        for (int i = 0; i < -exp2; ++i) {
            n.multiply(5);
        }
        decimalShift = -exp2;
    }
    ExactDecimal out;
    out.digits = n.toString();
    out.pointPosition = static_cast<int>(out.digits.size()) - decimalShift;
    while (out.digits.size() > 1 && out.digits.back() == '0') {
        out.digits.pop_back();
    }
    return out;
}

int roundSignificantInto(double value, int figures, char* digits)
{
    const auto count = static_cast<size_t>(figures);
    // The leading digits of |value| (zeros past `available`), rounded up
    // when `up`; the carry out of all nines moves the exponent.
    const auto rounded = [&](const char* leading, size_t available, int exponent, bool up) {
        const size_t kept = std::min(available, count);
        std::copy(leading, leading + kept, digits);
        std::fill(digits + kept, digits + count, '0');
        return up && incrementDigits(digits, count) ? exponent + 1 : exponent;
    };
    if (value == 0) {
        std::fill(digits, digits + count, '0');
        return 0;
    }
    // d.ddd…e±xx with figures + kGuardDigits digits in all.
    if (figures <= 60) {
        char buf[128];
        const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                       figures - 1 + kGuardDigits);
        const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
        const size_t ePos = count + kGuardDigits + 1;
        if (res.ec == std::errc() && text.size() > ePos && text[ePos] == 'e') {
            char mantissa[64 + kGuardDigits];
            mantissa[0] = text[0];
            text.copy(mantissa + 1, count + kGuardDigits - 1, 2);
            bool up = false;
            if (tailDecides(std::string_view(mantissa + figures, static_cast<size_t>(kGuardDigits)), up)) {
                return rounded(mantissa, count, exponentOf(buf + ePos + 1, res.ptr), up);
            }
        }
    }
    const ExactDecimal exact = exactDecimal(value);
    return rounded(exact.digits.data(), exact.digits.size(), exact.pointPosition - 1, roundsUp(exact.digits, count));
}

RoundedDigits roundSignificant(double value, int figures)
{
    RoundedDigits out;
    out.digits.assign(static_cast<size_t>(figures), '0');
    out.exponent = roundSignificantInto(value, figures, out.digits.data());
    return out;
}

std::string roundFixedMagnitude(double value, int decimals)
{
    if (value != 0 && std::fabs(value) < 1e17 && decimals <= 40) {
        char buf[128];
        auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed,
                                 decimals + kGuardDigits);
        std::string text(buf, res.ptr);
        bool up = false;
        if (res.ec == std::errc() && tailDecides(std::string_view(text).substr(text.size() - kGuardDigits), up)) {
            std::string kept = text.substr(0, text.size() - kGuardDigits);
            if (!kept.empty() && kept.back() == '.') {
                kept.pop_back();
            }
            std::string digitsOnly;
            for (char c : kept) {
                if (c != '.') {
                    digitsOnly += c;
                }
            }
            if (up && incrementDigits(digitsOnly)) {
                digitsOnly += '0'; // 99 → 100: the carry added a digit
            }
            // Lay the integer |value| × 10^decimals out with the point.
            while (digitsOnly.size() > 1 && digitsOnly[0] == '0'
                   && digitsOnly.size() > static_cast<size_t>(decimals) + 1) {
                digitsOnly.erase(digitsOnly.begin());
            }
            if (decimals == 0) {
                return digitsOnly;
            }
            size_t split = digitsOnly.size() - static_cast<size_t>(decimals);
            return digitsOnly.substr(0, split) + "." + digitsOnly.substr(split);
        }
    }
    ExactDecimal exact = exactDecimal(value);
    // Integer digits of the scaled value |value| × 10^decimals, plus the rest.
    int keep = exact.pointPosition + decimals; // digits kept from the front
    std::string kept;
    if (value == 0 || keep < 0) {
        kept = "0";
    } else {
        kept = exact.digits.substr(0, static_cast<size_t>(std::min<int>(keep, static_cast<int>(exact.digits.size()))));
        if (static_cast<int>(kept.size()) < keep) {
            kept.append(static_cast<size_t>(keep) - kept.size(), '0');
        }
        bool up = value != 0 && keep >= 0 && roundsUp(exact.digits, static_cast<size_t>(keep));
        if (kept.empty()) {
            kept = up ? "1" : "0";
        } else if (up && incrementDigits(kept)) {
            kept += '0'; // 99 → 100: the carry added a digit
        }
    }
    // kept is the integer |value| × 10^decimals; lay it out with the point.
    if (static_cast<int>(kept.size()) <= decimals) {
        kept.insert(kept.begin(), static_cast<size_t>(decimals + 1) - kept.size(), '0');
    }
    if (decimals == 0) {
        return kept;
    }
    size_t split = kept.size() - static_cast<size_t>(decimals);
    return kept.substr(0, split) + "." + kept.substr(split);
}

} // namespace kestrine
