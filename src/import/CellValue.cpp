/*
 * Turns the text of export cells into numbers, flags or times in seconds. A cell is trimmed,
 * sorted by classifyToken into saturated, underflow, non-numeric or candidate, and only a
 * candidate goes on to parseNumberText, which brings its separators to one form, checks the
 * grammar and converts. The decimal comma can't be told from one cell, so detectDecimalComma votes
 * over many, and that answer has to be settled before cells are parsed with the matching option.
 * Time labels take a separate path with their own, looser number rule. Nothing is kept between
 * calls.
 */
#include "import/CellValue.h"

#include "util/Text.h"

#include <charconv>
#include <cmath>

namespace kestrine {

namespace {

using text::isDigit;

bool equalsUpper(std::string_view s, std::string_view upperToken)
{
    return text::equalsIgnoreCase(s, upperToken);
}

// Switching on the length first means a cell is compared with two tokens at most. The match covers
// the whole text, so four hashes count and five do not.
bool isSaturationToken(std::string_view s)
{
    switch (s.size()) {
    case 3: return equalsUpper(s, "SAT");
    case 4: return equalsUpper(s, "OVER") || s == "####";
    case 5: return s == "*****";
    case 6: return equalsUpper(s, "OVRFLW");
    case 8: return equalsUpper(s, "OVERFLOW");
    default: return false;
    }
}

bool isNonNumericToken(std::string_view s)
{
    switch (s.size()) {
    // An empty cell counts as non-numeric here, which is how parseCellValue comes to flag a blank
    // cell instead of reading it as zero.
    case 0: return true;
    case 1: return s == "-";
    case 2: return equalsUpper(s, "NA");
    case 3: return equalsUpper(s, "N/A") || equalsUpper(s, "NAN");
    case 12: return equalsUpper(s, "UNDETERMINED");
    default: return false;
    }
}

// "^<sign>\s*[\d.]+$" on trimmed text.
bool matchesBound(std::string_view s, char sign)
{
    if (s.empty() || s[0] != sign) {
        return false;
    }
    size_t pos = 1;
    while (size_t n = text::spaceLengthAt(s, pos)) {
        pos += n;
    }
    if (pos >= s.size()) {
        return false;
    }
    for (; pos < s.size(); ++pos) {
        if (!isDigit(s[pos]) && s[pos] != '.') {
            return false;
        }
    }
    return true;
}

// "^[+-]?\d+(\.\d+)?([eE][+-]?\d+)?$"
bool matchesNumberGrammar(std::string_view s)
{
    size_t i = 0;
    const size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    size_t start = i;
    while (i < n && isDigit(s[i])) {
        ++i;
    }
    if (i == start) {
        return false;
    }
    if (i < n && s[i] == '.') {
        ++i;
        start = i;
        while (i < n && isDigit(s[i])) {
            ++i;
        }
        if (i == start) {
            return false;
        }
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        start = i;
        while (i < n && isDigit(s[i])) {
            ++i;
        }
        if (i == start) {
            return false;
        }
    }
    return i == n;
}

// Expects text that already has the shape of a decimal number; the range branch below relies on
// that when it takes mantissa and exponent apart.
std::optional<double> toDouble(std::string_view s)
{
    // from_chars takes no leading '+'.
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
    }
    bool negative = !s.empty() && s[0] == '-';
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large gives none; too small reads as zero, as a decimal
        // conversion rounds it. Tell them apart by the decimal magnitude.
        std::string_view digits = negative ? s.substr(1) : s;
        size_t e = digits.find_first_of("eE");
        std::string_view mantissa = digits.substr(0, e);
        long long exponent = 0;
        if (e != std::string_view::npos) {
            std::string_view ex = digits.substr(e + 1);
            bool exNegative = !ex.empty() && ex[0] == '-';
            for (char c : ex) {
                // The digits stop being added once the exponent reaches 100000000, so an absurdly
                // long exponent cannot overflow, while its size still decides between too large
                // and too small.
                if (isDigit(c) && exponent < 100000000) {
                    exponent = exponent * 10 + (c - '0');
                }
            }
            exponent = exNegative ? -exponent : exponent;
        }
        size_t point = mantissa.find('.');
        std::string_view integer = mantissa.substr(0, point);
        size_t firstNonZero = integer.find_first_not_of('0');
        // Magnitude is the count of integer digits after leading zeros or, for a pure fraction,
        // minus the zeros behind the point. "1e400" gives 1 + 400 = 401, too large, so none;
        // "0.001e-400" gives -2 - 400 = -402, so zero.
        long long magnitude = 0;
        if (firstNonZero != std::string_view::npos) {
            magnitude = static_cast<long long>(integer.size() - firstNonZero);
        } else if (point != std::string_view::npos) {
            std::string_view fraction = mantissa.substr(point + 1);
            size_t nz = fraction.find_first_not_of('0');
            magnitude = nz == std::string_view::npos ? 0 : -static_cast<long long>(nz);
        }
        if (magnitude + exponent > 0) {
            return std::nullopt;
        }
        return negative ? -0.0 : 0.0;
    }
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "[\d.]+" holding a well-formed decimal number (at most one point, a digit).
std::optional<double> decimalRun(std::string_view s)
{
    if (s.empty()) {
        return std::nullopt;
    }
    int points = 0;
    bool digit = false;
    for (char c : s) {
        if (c == '.') {
            ++points;
        } else if (isDigit(c)) {
            digit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit || points > 1) {
        return std::nullopt;
    }
    std::string buffer(s);
    if (buffer.front() == '.') {
        buffer.insert(buffer.begin(), '0');
    }
    if (buffer.back() == '.') {
        buffer.pop_back();
    }
    return toDouble(buffer);
}

} // namespace

// Expects trimmed text, since tokens are compared whole. Candidate means only that no special
// token matched: "abc" is a candidate too and fails later in parseNumberText.
TokenKind classifyToken(std::string_view s)
{
    if (isSaturationToken(s) || matchesBound(s, '>')) {
        return TokenKind::Saturated;
    }
    if (equalsUpper(s, "UNDER") || matchesBound(s, '<')) {
        return TokenKind::Underflow;
    }
    if (isNonNumericToken(s)) {
        return TokenKind::NonNumeric;
    }
    return TokenKind::Candidate;
}

// Does not trim, so surrounding white space makes the grammar check fail. The option changes the
// value and not just what is accepted: "1,5" reads as 1.5 with decimalComma and as 15 without it.
std::optional<double> parseNumberText(std::string_view s, CellParseOptions options)
{
    if (s.empty()) {
        return std::nullopt;
    }
    if (!options.decimalComma && s.find(',') == std::string_view::npos) {
        // Nothing to normalise: the common case, without a copy.
        return matchesNumberGrammar(s) ? toDouble(s) : std::nullopt;
    }
    std::string normalised;
    normalised.reserve(s.size());
    // Points are dropped as thousands separators and the first comma becomes the decimal point:
    // "1.234,5" → "1234.5". A second comma is kept on purpose, so that "1,2,3" becomes "1.2,3" and
    // the grammar rejects it.
    if (options.decimalComma) {
        bool replaced = false;
        for (char c : s) {
            if (c == '.') {
                continue;
            }
            if (c == ',' && !replaced) {
                normalised.push_back('.');
                replaced = true;
                continue;
            }
            normalised.push_back(c);
        }
    } else {
        for (char c : s) {
            if (c != ',') {
                normalised.push_back(c);
            }
        }
    }
    if (!matchesNumberGrammar(normalised)) {
        return std::nullopt;
    }
    return toDouble(normalised);
}

// The result holds either a value or a flag, never both. A candidate that is no number, or is too
// large for a double, ends up with the same "nonNumeric" flag as "NA".
ParsedCell parseCellValue(std::string_view textIn, CellParseOptions options)
{
    std::string_view s = text::trimView(textIn);
    switch (classifyToken(s)) {
    case TokenKind::Saturated: return {std::nullopt, "saturated"};
    case TokenKind::Underflow: return {std::nullopt, "underflow"};
    case TokenKind::NonNumeric: return {std::nullopt, "nonNumeric"};
    case TokenKind::Candidate: break;
    }
    if (auto value = parseNumberText(s, options)) {
        return {value, std::nullopt};
    }
    return {std::nullopt, "nonNumeric"};
}

// Asks whether a cell could stand among readings, not whether it has a value: blanks, "OVER" and
// "NA" pass although parseCellValue gives them no number. Only a candidate that fails to parse,
// such as a heading, is refused.
bool isValueCell(std::string_view textIn, CellParseOptions options)
{
    std::string_view s = text::trimView(textIn);
    if (s.empty() || classifyToken(s) != TokenKind::Candidate) {
        return true;
    }
    return parseNumberText(s, options).has_value();
}

namespace {

// True for empty text, so callers check the length themselves.
bool allDigits(std::string_view s)
{
    for (char c : s) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

template <typename Cells>
bool decimalCommaVote(const Cells& cells)
{
    bool commaSeen = false;
    int commaVotes = 0;
    int pointVotes = 0;
    for (const auto& cell : cells) {
        std::string_view s = text::trimView(cell);
        size_t lastComma = s.rfind(',');
        if (lastComma == std::string_view::npos) {
            continue;
        }
        commaSeen = true;
        size_t lastPoint = s.rfind('.');
        // With both separators present, the later one is the decimal mark: "1.234,5" votes comma,
        // "1,234.5" votes point.
        if (lastPoint != std::string_view::npos) {
            if (lastComma > lastPoint) {
                ++commaVotes;
            } else {
                ++pointVotes;
            }
            continue;
        }
        // The sign goes first, so that "-1,234" is measured as the group "1" and "234" like its
        // positive twin.
        if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
            s.remove_prefix(1);
        }
        size_t first = s.find(',');
        if (s.find(',', first + 1) != std::string_view::npos) {
            ++pointVotes; // 1,234,567
            continue;
        }
        std::string_view integer = s.substr(0, first);
        std::string_view fraction = s.substr(first + 1);
        // One comma before exactly three digits is ambiguous and is taken as a thousands
        // separator: "1,234" votes point. A leading zero or more than three digits in front rules
        // that out, so "0,234" and "1234,567" vote comma.
        bool thousandsGroup = !integer.empty() && integer.size() <= 3 && integer[0] != '0' && allDigits(integer)
                              && fraction.size() == 3 && allDigits(fraction);
        if (thousandsGroup) {
            ++pointVotes;
        } else if (!fraction.empty() && fraction.size() <= 4 && allDigits(fraction)) {
            ++commaVotes;
        }
    }
    // A tie, or cells without a comma, leaves the decimal point in force.
    return commaSeen && commaVotes > pointVotes;
}

} // namespace

bool detectDecimalComma(const std::vector<std::string_view>& cells)
{
    return decimalCommaVote(cells);
}

bool detectDecimalComma(const std::vector<std::string>& cells)
{
    return decimalCommaVote(cells);
}

// Tries three forms in turn and returns none if no form fits; a bare "30" is not a time. Clock
// parts are not held below 60, so "0:75" gives 75.
std::optional<double> parseTimeLabel(std::string_view textIn)
{
    std::string_view s = text::trimView(textIn);
    // 1. h:mm:ss or m:ss, one to three leading digits.
    {
        size_t i = 0;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
        }
        if (i >= 1 && i <= 3 && i < s.size() && s[i] == ':') {
            auto twoDigits = [&](size_t at) { return at + 2 <= s.size() && isDigit(s[at]) && isDigit(s[at + 1]); };
            auto number = [&](size_t from, size_t len) {
                double v = 0;
                for (size_t k = from; k < from + len; ++k) {
                    v = v * 10 + (s[k] - '0');
                }
                return v;
            };
            // Seconds may carry up to three decimals (Gen5's "0:01.890" for a
            // fast kinetic read).
            auto fraction = [&](size_t at) -> std::optional<double> {
                if (at == s.size()) {
                    return 0.0;
                }
                const size_t digits = s.size() - at - 1;
                if (s[at] != '.' || digits < 1 || digits > 3) {
                    return std::nullopt;
                }
                for (size_t k = at + 1; k < s.size(); ++k) {
                    if (!isDigit(s[k])) {
                        return std::nullopt;
                    }
                }
                // Scales by the number of decimals written: ".5" is 5/10, ".89" is 89/100, ".890"
                // is 890/1000.
                return number(at + 1, digits) / (digits == 1 ? 10.0 : digits == 2 ? 100.0 : 1000.0);
            };
            // Whole and fractional seconds summed in milliseconds, so that
            // "0:01.890" is 1.89 exactly as written.
            auto exact = [](double whole, double part) { return (whole * 1000 + std::round(part * 1000)) / 1000; };
            size_t lead = i;
            if (twoDigits(lead + 1)) {
                // m:ss is tried first. In "1:02:03" a colon follows the second pair, so fraction
                // gives none and the h:mm:ss branch takes over, giving 3600 + 120 + 3 = 3723;
                // "1:05" ends here with 65.
                if (auto f = fraction(lead + 3)) {
                    return exact(number(0, lead) * 60 + number(lead + 1, 2), *f);
                }
                if (lead + 6 <= s.size() && s[lead + 3] == ':' && twoDigits(lead + 4)) {
                    if (auto f = fraction(lead + 6)) {
                        return exact(number(0, lead) * 3600 + number(lead + 1, 2) * 60 + number(lead + 4, 2), *f);
                    }
                }
            }
        }
    }
    // 2. A decimal number, optional white space, then s, sec or seconds.
    {
        size_t i = 0;
        while (i < s.size() && (isDigit(s[i]) || s[i] == '.')) {
            ++i;
        }
        if (i > 0) {
            std::string_view number = s.substr(0, i);
            size_t j = i;
            while (size_t n = text::spaceLengthAt(s, j)) {
                j += n;
            }
            std::string_view unit = s.substr(j);
            if (text::equalsIgnoreCase(unit, "s") || text::equalsIgnoreCase(unit, "sec")
                || text::equalsIgnoreCase(unit, "seconds")) {
                return decimalRun(number);
            }
        }
    }
    // 3. "time", white space, a decimal number.
    if (s.size() > 4 && text::equalsIgnoreCase(s.substr(0, 4), "time")) {
        size_t j = 4;
        size_t spaces = 0;
        while (size_t n = text::spaceLengthAt(s, j)) {
            j += n;
            ++spaces;
        }
        // At least one space is required: "Time 30" gives 30, "Time30" gives none. A unit after
        // the number makes decimalRun fail.
        if (spaces > 0) {
            return decimalRun(s.substr(j));
        }
    }
    return std::nullopt;
}

// Kept apart from classifyToken, which treats these words as candidates: parseCellValue flags
// "Path?" as "nonNumeric", yet isValueCell refuses it unless the caller asks here as well. Expects
// trimmed text.
bool isReaderNoReadingToken(std::string_view s)
{
    switch (s.size()) {
    case 4: return text::equalsIgnoreCase(s, "n.a.") || text::equalsIgnoreCase(s, "none");
    // SoftMax Pro writes "Path?" where the path check failed and "Range?"
    // where the reading left the instrument's range.
    case 5: return s == "?????" || text::equalsIgnoreCase(s, "nofit") || text::equalsIgnoreCase(s, "path?");
    case 6: return text::equalsIgnoreCase(s, "missed") || text::equalsIgnoreCase(s, "range?");
    default: return false;
    }
}

} // namespace kestrine
