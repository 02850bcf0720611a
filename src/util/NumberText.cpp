/*
 * Turns doubles into the shortest decimal text that reads back as the same value. Both routines
 * take their digits from std::to_chars; shortestDigits returns them with the position of the
 * point, while appendPlainNumber lays them out directly and works in stack buffers.
 */
#include "util/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kestrine {

// Expects a finite value and drops the sign. For 1500 the text 1.5e+03 gives digits "15" and point
// position 4, meaning 0.15 × 10^4.
ShortestDigits shortestDigits(double value)
{
    // to_chars in scientific form yields the shortest round-trip mantissa:
    // d[.ddd]e±XX
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string text(buf, res.ptr);
    auto ePos = text.find('e');
    std::string mantissa = text.substr(0, ePos);
    int exponent = std::atoi(text.c_str() + ePos + 1);
    ShortestDigits out;
    for (char c : mantissa) {
        if (c != '.') {
            out.digits.push_back(c);
        }
    }
    // The size test keeps the single "0" that stands for zero.
    while (out.digits.size() > 1 && out.digits.back() == '0') {
        out.digits.pop_back();
    }
    out.pointPosition = exponent + 1;
    return out;
}

void appendPlainNumber(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // Negative zero compares equal to 0 as well, so it is written without a sign.
    if (value == 0) {
        out += '0';
        return;
    }
    // Shortest round-trip mantissa and exponent: d[.ddd]e±XX.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    // A shortest round-trip double has at most 17 digits, so this is ample.
    char digits[32];
    int k = 0;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            digits[k++] = *p;
        }
    }
    while (k > 1 && digits[k - 1] == '0') {
        --k;
    }
    int exponent = 0;
    // from_chars rejects a leading plus, so that is skipped, while a minus is left for it to read.
    std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exponent); // to_chars writes no terminator
    const int n = exponent + 1;                                    // |value| = 0.d1d2…dk × 10^n
    if (value < 0) {
        out += '-';
    }
    // An integer, padded with zeros: 1500 has k = 2 and n = 4, giving "15" and "00". 1e20 (n = 21)
    // is still written out; 1e21 becomes 1e+21.
    if (k <= n && n <= 21) {
        out.append(digits, static_cast<size_t>(k));
        out.append(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 12.5 has digits 125 and n = 2.
        out.append(digits, static_cast<size_t>(n));
        out += '.';
        out.append(digits + n, static_cast<size_t>(k - n));
    } else if (-6 < n && n <= 0) {
        // 0.001 has n = -2, so two zeros precede the 1. The smallest power of ten written this way
        // is 0.000001; 1e-7 has n = -6 and takes the exponent form.
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out.append(digits, static_cast<size_t>(k));
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits + 1, static_cast<size_t>(k - 1));
        }
        out += 'e';
        // With one digit before the point the exponent is n - 1; its sign is always written, as in
        // 1.5e-7.
        out += (n - 1 >= 0) ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
}

std::string plainNumber(double value)
{
    std::string out;
    appendPlainNumber(out, value);
    return out;
}

} // namespace kestrine
