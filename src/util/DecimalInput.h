#pragma once
// What a number field makes of the text being typed into it: a finite
// decimal number ("-2.5e3", ".5", "7.") has a value; a text on its way to
// one ("", "-", "+", ".", "1e", "1e-") is acceptable without a value; any
// other text ("abc", "0x10", "Infinity", "1e999") is refused.

#include <optional>
#include <string_view>

namespace kestrine {

struct DecimalInputReading {
    bool acceptable = false;
    std::optional<double> value; ///< finite, only when acceptable
};

DecimalInputReading readDecimalInput(std::string_view text);

} // namespace kestrine
