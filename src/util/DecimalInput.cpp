#include "util/DecimalInput.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kestrine {

namespace {

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

DecimalInputReading readDecimalInput(std::string_view text)
{
    // [+-]? (digits [.] digits? | . digits) ([eE] [+-]? digits)?, where any
    // tail of it may still be missing.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    bool complete = mantissaDigits > 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        if (mantissaDigits == 0) {
            return {};
        }
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        complete = exponentDigits > 0;
    }
    if (i != text.size()) {
        return {};
    }
    if (!complete) {
        return {true, std::nullopt};
    }
    // from_chars reads no sign "+" and ignores the locale (Qt sets one).
    const std::string_view unsigned_ = text.front() == '+' ? text.substr(1) : text;
    double value = 0;
    const auto [end, ec] = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), value);
    if (ec != std::errc() || end != unsigned_.data() + unsigned_.size() || !std::isfinite(value)) {
        return {}; // "1e999": no keystroke may make a number that cannot be stored
    }
    return {true, value};
}

} // namespace kestrine
