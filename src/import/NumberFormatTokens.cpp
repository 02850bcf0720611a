/*
 * Turns a number format code into tokens in two passes. The first cuts the code at its semicolons
 * but copies quotes, escapes and brackets through unchanged, because the second pass needs them to
 * tell literal text from format symbols. The second scans one section from left to right and
 * resolves that markup, so its tokens carry plain text. Both work on bytes, share no state, and
 * accept unclosed quotes or brackets by running to the end of the input.
 */
#include "import/NumberFormatTokens.h"

#include "util/Text.h"

namespace kestrine::formatcode {

std::vector<std::string> splitSections(std::string_view code)
{
    // Starting with one section means an empty code yields one empty section, and "0;" yields "0"
    // and "".
    std::vector<std::string> sections(1);
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') {
            size_t end = code.find('"', i + 1);
            if (end == std::string_view::npos) end = code.size() - 1;
            sections.back() += code.substr(i, end - i + 1);
            i = end;
        } else if (c == '\\' && i + 1 < code.size()) {
            // Two bytes suffice even for a multi-byte character: its remaining bytes are above
            // ASCII, so they match no special case and are copied one by one.
            sections.back() += code.substr(i, 2);
            ++i;
        } else if (c == '[') {
            size_t end = code.find(']', i);
            if (end == std::string_view::npos) end = code.size() - 1;
            sections.back() += code.substr(i, end - i + 1);
            i = end;
        } else if (c == ';') {
            sections.emplace_back();
        } else {
            sections.back() += c;
        }
    }
    return sections;
}

namespace {

bool isDateLetter(char c)
{
    c = text::toLower(c);
    return c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's';
}

} // namespace

std::vector<Token> tokenize(std::string_view s)
{
    std::vector<Token> tokens;
    // Markup that yields no token, such as a fill or a colour, does not interrupt the joining.
    auto literal = [&](std::string_view t) {
        if (!tokens.empty() && tokens.back().kind == Token::Literal) {
            tokens.back().text += t;
        } else {
            tokens.push_back({Token::Literal, std::string(t)});
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos) end = s.size();
            literal(s.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\' && i + 1 < s.size()) {
            // One escaped character (possibly multi-byte).
            size_t len = text::decodeUtf8At(s, i + 1).length;
            literal(s.substr(i + 1, len));
            i += len;
        } else if (c == '_' && i + 1 < s.size()) {
            // The character after "_" only lends its width, shown as one space, so "_)" becomes "
            // ".
            literal(" ");
            i += text::decodeUtf8At(s, i + 1).length;
        } else if (c == '*' && i + 1 < s.size()) {
            i += text::decodeUtf8At(s, i + 1).length; // fill character: no width here
        } else if (c == '[') {
            size_t end = s.find(']', i);
            if (end == std::string_view::npos) end = s.size();
            std::string inside = text::toLower(s.substr(i + 1, end - i - 1));
            if (!inside.empty()
                && (inside.find_first_not_of('h') == std::string::npos
                    || inside.find_first_not_of('m') == std::string::npos
                    || inside.find_first_not_of('s') == std::string::npos)) {
                // The letter count is kept: "[hh]" gives "hh". Other brackets without "$", such as
                // "[Red]" or "[>100]", yield nothing.
                tokens.push_back({Token::Elapsed, inside});
            } else if (!inside.empty() && inside[0] == '$') {
                // Cut from the section itself because the lower-cased copy would spoil the symbol:
                // "[$USD-409]" gives "USD".
                std::string_view original = s.substr(i + 2, end - i - 2);
                literal(original.substr(0, original.find('-')));
            }
            i = end;
        } else if (c == '0' || c == '#' || c == '?') {
            tokens.push_back({Token::Placeholder, std::string(1, c)});
        } else if (c == '.') {
            tokens.push_back({Token::Point, "."});
        } else if (c == ',') {
            tokens.push_back({Token::Comma, ","});
        } else if (c == '%') {
            tokens.push_back({Token::Percent, "%"});
        } else if (c == '@') {
            tokens.push_back({Token::At, "@"});
        } else if (c == '/') {
            tokens.push_back({Token::Slash, "/"});
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            // The sign is consumed here, so "0E+00" gives a placeholder, an exponent "+" and two
            // placeholders.
            tokens.push_back({Token::Exponent, std::string(1, s[i + 1])});
            ++i;
        } else if (text::equalsIgnoreCase(s.substr(i, 7), "general")) {
            tokens.push_back({Token::General, ""});
            // One less than the word's length, as the loop adds the last step.
            i += 6;
        } else if (text::equalsIgnoreCase(s.substr(i, 5), "am/pm")) {
            tokens.push_back({Token::AmPm, "AM/PM"});
            i += 4;
        } else if (text::equalsIgnoreCase(s.substr(i, 3), "a/p")) {
            tokens.push_back({Token::AmPm, "A/P"});
            i += 2;
        } else if (isDateLetter(c)) {
            size_t end = i;
            // Case is ignored within a run, so "Hh" is one token "hh".
            while (end < s.size() && text::toLower(s[end]) == text::toLower(c)) {
                ++end;
            }
            tokens.push_back({Token::DatePart, text::toLower(s.substr(i, end - i))});
            i = end - 1;
        } else {
            // A multi-byte character arrives here byte by byte and is whole again once joined.
            literal(s.substr(i, 1));
        }
    }
    return tokens;
}

} // namespace kestrine::formatcode
