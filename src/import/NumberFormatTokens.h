#pragma once
// The tokens of a spreadsheet number format code, shared by the renderer of
// numbers (NumberFormatRenderer.cpp) and of dates and times
// (NumberFormatDates.cpp).

#include <string>
#include <string_view>
#include <vector>

namespace kestrine::formatcode {

// One token of a format section.
struct Token {
    enum Kind {
        Literal,
        Placeholder,
        Point,
        Comma,
        Percent,
        Exponent,
        DatePart,
        AmPm,
        Elapsed,
        General,
        At,
        Slash
    } kind;
    std::string text; // literal text, placeholder char, date letters, exponent sign
};

/// The code's sections, split at the semicolons outside quotes, escapes and
/// brackets.
std::vector<std::string> splitSections(std::string_view code);
/// One section as tokens; adjacent literal text is joined into one token.
std::vector<Token> tokenize(std::string_view section);

} // namespace kestrine::formatcode
