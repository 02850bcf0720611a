/*
 * Turns a number and a spreadsheet format code into the text a cell shows. renderNumberFormat
 * picks the section for the value's sign, tokenizes it and sends it to the date renderer, the
 * General form or renderNumber. Digits come from two helpers: significant gives rounded digits
 * with an exponent, and roundFixed15 builds fixed decimals on top of it. The sign is kept apart
 * from the digits, so the renderers below work on magnitudes and the caller decides whether a
 * minus is shown.
 */
#include "import/NumberFormatRenderer.h"

#include "import/NumberFormatDates.h"

#include "util/ExactDecimal.h"
#include "util/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace kestrine {

namespace {

// `figures` significant digits of |value| and the exponent of the first
// (|value| ≈ d1.d2… × 10^exponent), through the locale-free shortest-path
// conversion of the standard library.
RoundedDigits significant(double magnitude, int figures)
{
    RoundedDigits out;
    // Zero has no leading digit to scale by, so it gets a row of zeros of the requested length.
    // Non-finite input takes the same way out, because its text has no exponent to parse.
    if (!std::isfinite(magnitude) || magnitude == 0) {
        out.digits.assign(static_cast<size_t>(std::max(figures, 1)), '0');
        return out;
    }
    char buffer[64];
    // The precision counts digits after the point, one fewer than the significant ones. 1234.5
    // with three figures gives "1.23e+03", which is read back as digits "123" and exponent 3.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(magnitude), std::chars_format::scientific,
                                figures - 1);
    std::string_view s(buffer, static_cast<size_t>(result.ptr - buffer));
    size_t e = s.find('e');
    for (char c : s.substr(0, e)) {
        if (c != '.') {
            out.digits.push_back(c);
        }
    }
    int exponent = 0;
    std::string_view ex = s.substr(e + 1);
    bool negative = !ex.empty() && ex[0] == '-';
    for (char c : ex) {
        if (c >= '0' && c <= '9') {
            exponent = exponent * 10 + (c - '0');
        }
    }
    out.exponent = negative ? -exponent : exponent;
    return out;
}

// Text without a point is returned untouched, so "100" keeps its zeros while "1.500" becomes "1.5"
// and "2.000" becomes "2".
std::string trimFraction(std::string s)
{
    size_t point = s.find('.');
    if (point == std::string::npos) {
        return s;
    }
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

// One digit stands before the point, so decimals + 1 significant digits are needed. The exponent
// is padded to its minimum width but never shortened.
std::string scientific(double magnitude, int decimals, int minExponentDigits, bool plusSign)
{
    RoundedDigits r = significant(magnitude, decimals + 1);
    std::string mantissa = r.digits.substr(0, 1);
    if (decimals > 0) {
        mantissa += "." + r.digits.substr(1);
    }
    std::string exponent = std::to_string(std::abs(r.exponent));
    while (static_cast<int>(exponent.size()) < minExponentDigits) {
        exponent.insert(exponent.begin(), '0');
    }
    return mantissa + "E" + (r.exponent < 0 ? "-" : (plusSign ? "+" : "")) + exponent;
}

// |value| with `decimals` digits after the point, rounded half away from zero
// on its 15-significant-digit decimal form, as spreadsheets display numbers
// (0.1235 shows as 0.124 with three decimals although the double is below).
std::string roundFixed15(double magnitude, int decimals)
{
    std::string intPart = "0";
    std::string fracPart;
    if (magnitude != 0) {
        RoundedDigits r = significant(magnitude, 15);
        if (r.exponent >= 0) {
            size_t intLen = static_cast<size_t>(r.exponent) + 1;
            std::string digits = r.digits;
            if (digits.size() < intLen) {
                // From 10^15 up, the 15 digits end before the units place, and zeros fill the
                // rest.
                digits.append(intLen - digits.size(), '0');
            }
            intPart = digits.substr(0, intLen);
            fracPart = digits.substr(intLen);
        } else {
            // The zeros between the point and the first digit are put back: 0.00123 has exponent
            // -3, so two zeros go before "123".
            fracPart = std::string(static_cast<size_t>(-r.exponent - 1), '0') + r.digits;
        }
    }
    if (static_cast<int>(fracPart.size()) > decimals) {
        // Looking at this one digit is enough, because the digits are a decimal string already; a
        // 5 always rounds up in magnitude.
        bool up = fracPart[static_cast<size_t>(decimals)] >= '5';
        fracPart.resize(static_cast<size_t>(decimals));
        if (up) {
            // Joined so that a carry can cross the point. 9.996 with two decimals leaves "9" and
            // "99"; joined as "999" they become "1000", which splits into "10" and "00".
            std::string all = intPart + fracPart;
            int k = static_cast<int>(all.size()) - 1;
            while (k >= 0 && all[static_cast<size_t>(k)] == '9') {
                all[static_cast<size_t>(k)] = '0';
                --k;
            }
            if (k < 0) {
                all.insert(all.begin(), '1');
            } else {
                ++all[static_cast<size_t>(k)];
            }
            // Split from the right, since the fraction keeps its length while the integer part may
            // have grown by a digit.
            intPart = all.substr(0, all.size() - fracPart.size());
            fracPart = all.substr(all.size() - fracPart.size());
        }
    }
    fracPart.append(static_cast<size_t>(decimals) - fracPart.size(), '0');
    return decimals > 0 ? intPart + "." + fracPart : intPart;
}

} // namespace

// Chooses between plain and scientific form by the size of the number, then drops trailing zeros
// of the fraction. The sign is added last and does not count toward the width.
std::string formatGeneral(double value)
{
    if (!std::isfinite(value)) {
        return "#NUM!";
    }
    if (value == 0) {
        return "0";
    }
    const std::string sign = value < 0 ? "-" : "";
    const double magnitude = std::fabs(value);
    // Decimal exponent of the value once rounded to 11 significant digits.
    const int e = significant(magnitude, 11).exponent;
    std::string body;
    // The exponent is that of the rounded value, so 99999999999.9 counts as 10^11 and shows as
    // "1E+11" rather than as twelve digits.
    if (e >= 11 || e <= -5) {
        std::string sci = scientific(magnitude, 5, 2, true);
        size_t ePos = sci.find('E');
        // Only the mantissa is trimmed; trimming the whole text would damage an exponent such as
        // the one in "1E+20".
        body = trimFraction(sci.substr(0, ePos)) + sci.substr(ePos);
    } else if (e < 0) {
        // At most eleven characters: "0." and nine decimals.
        body = trimFraction(roundFixed15(magnitude, 9));
    } else {
        // Integer digits use up the decimals: 1234.56789012 has e = 3, so six decimals are kept
        // and the result is "1234.56789". From e = 9 up none are left.
        body = trimFraction(roundFixed15(magnitude, std::max(0, 9 - e)));
    }
    if (body == "0") {
        return "0";
    }
    return sign + body;
}

// Ids without a case of their own, 0 included, give "General".
std::string builtInNumberFormat(int id)
{
    switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13:
        return "# ?"
               "?/?"
               "?"; // split so that no trigraph is read
    case 14: return "m/d/yyyy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yyyy h:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    // The first two letters are read as minutes because seconds follow them, a rule that lives in
    // renderDate.
    case 47: return "mmss.0";
    // Its several integer places with "#" lead renderNumber to exponents in steps of three.
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return "General";
    }
}

namespace {

using formatcode::Token;

// Expects digits only. A comma follows a digit when the number of digits after it is a nonzero
// multiple of three, so "1234567" gives "1,234,567".
std::string groupThousands(const std::string& digits)
{
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        if ((n - i - 1) % 3 == 0 && i + 1 < n) {
            out += ',';
        }
    }
    return out;
}

// Sorts the tokens into digit patterns and surrounding text, scales and rounds the magnitude, then
// fits the digits to the patterns. allZero reports that nothing but zeros was left after rounding,
// which the caller needs for the sign.
std::string renderNumber(double magnitude, const std::vector<Token>& tokens, bool& allZero)
{
    std::string prefix;
    std::string suffix;
    std::string intPattern;
    std::string fracPattern;
    std::string expPattern;
    std::string expSign;
    bool sawPlaceholder = false;
    bool afterPoint = false;
    bool hasPoint = false;
    bool grouping = false;
    int scaleCommas = 0;
    int percents = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.kind) {
        case Token::Placeholder:
            sawPlaceholder = true;
            if (!expSign.empty()) expPattern += t.text;
            else if (afterPoint) fracPattern += t.text;
            else intPattern += t.text;
            break;
        case Token::Point:
            // Only the first point before an exponent is the decimal point; later ones are
            // ordinary text.
            if (!afterPoint && expSign.empty()) {
                afterPoint = true;
                hasPoint = true;
            } else {
                (sawPlaceholder ? suffix : prefix) += ".";
            }
            break;
        case Token::Comma: {
            bool nextIsPlaceholder = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Placeholder;
            // A comma between integer placeholders asks for grouping, as in "#,##0". After a
            // placeholder and with none following, each one divides by 1000, so "0,," shows
            // millions.
            if (sawPlaceholder && nextIsPlaceholder && !afterPoint) {
                grouping = true;
            } else if (sawPlaceholder && !nextIsPlaceholder) {
                ++scaleCommas;
            } else {
                (sawPlaceholder ? suffix : prefix) += ",";
            }
            break;
        }
        case Token::Percent:
            ++percents;
            (sawPlaceholder ? suffix : prefix) += "%";
            break;
        case Token::Exponent: expSign = t.text; break;
        case Token::Literal:
        case Token::DatePart:
        case Token::AmPm:
        case Token::Slash:
        case Token::At: (sawPlaceholder ? suffix : prefix) += t.text; break;
        default: break;
        }
    }
    double v = magnitude;
    // Scaling comes before rounding, so the decimals apply to the number shown: 0.125 with "0.0%"
    // gives "12.5%".
    for (int k = 0; k < percents; ++k)
        v *= 100;
    for (int k = 0; k < scaleCommas; ++k)
        v /= 1000;
    const int decimals = static_cast<int>(fracPattern.size());
    std::string intDigits;
    std::string fracDigits;
    std::string exponentText;
    if (!expSign.empty()) {
        int intCount = std::max<int>(1, static_cast<int>(intPattern.size()));
        bool engineering = intCount > 1 && intPattern.find('#') != std::string::npos;
        int exponent = 0;
        if (v != 0) {
            exponent = significant(v, decimals + 1).exponent;
            if (engineering) {
                // Floors to a multiple of the integer places, also below zero. With "##0.0E+0",
                // 12345 has exponent 4, lowered to 3, and gives "12.3E+3"; 0.5 goes from -1 to -3
                // and gives "500.0E-3".
                exponent = static_cast<int>(std::floor(static_cast<double>(exponent) / intCount)) * intCount;
            }
        }
        std::string fixed = roundFixed15(v / std::pow(10.0, exponent), decimals);
        // Rounding may carry into a new digit.
        size_t point = fixed.find('.');
        std::string ip = fixed.substr(0, point);
        // The exponent came from rounding the binary value, while roundFixed15 rounds its 15-digit
        // form, and the two can differ. With two decimals, 9.995 gets exponent 0 but then turns
        // into "10.00"; one step up makes it "1.00" with exponent 1.
        if (!engineering && ip.size() > 1 && v != 0) {
            exponent += 1;
            fixed = roundFixed15(v / std::pow(10.0, exponent), decimals);
            point = fixed.find('.');
            ip = fixed.substr(0, point);
        }
        intDigits = ip;
        fracDigits = point == std::string::npos ? "" : fixed.substr(point + 1);
        std::string e = std::to_string(std::abs(exponent));
        int minDigits = std::max<int>(1, static_cast<int>(expPattern.size()));
        while (static_cast<int>(e.size()) < minDigits)
            e.insert(e.begin(), '0');
        exponentText = std::string("E") + (exponent < 0 ? "-" : (expSign == "+" ? "+" : "")) + e;
    } else {
        std::string fixed = roundFixed15(v, decimals);
        size_t point = fixed.find('.');
        intDigits = fixed.substr(0, point);
        fracDigits = point == std::string::npos ? "" : fixed.substr(point + 1);
    }
    // Has to be taken here, before zeros are stripped or replaced by spaces below.
    allZero = intDigits.find_first_not_of('0') == std::string::npos
              && fracDigits.find_first_not_of('0') == std::string::npos;
    // Integer part: drop leading zeros, then pad to the required digits.
    size_t nz = intDigits.find_first_not_of('0');
    // A zero integer part becomes empty, so "#.00" shows 0.5 as ".50"; the padding below restores
    // a zero where the pattern has one.
    intDigits = nz == std::string::npos ? "" : intDigits.substr(nz);
    const int required = static_cast<int>(std::count(intPattern.begin(), intPattern.end(), '0'));
    const int spaced = static_cast<int>(std::count(intPattern.begin(), intPattern.end(), '?'));
    while (static_cast<int>(intDigits.size()) < required)
        intDigits.insert(intDigits.begin(), '0');
    // Grouping follows the zero padding so that padded zeros are grouped too: 5 with "0,000" gives
    // "0,005".
    if (grouping) intDigits = groupThousands(intDigits);
    while (static_cast<int>(intDigits.size()) < required + spaced)
        intDigits.insert(intDigits.begin(), ' ');
    // Fraction: trailing zeros go where the placeholder is optional.
    for (int k = decimals - 1; k >= 0; --k) {
        // Works from the right and stops at the first nonzero digit or required "0". With "0.0##",
        // 1.5 is rounded to "1.500" and loses two zeros; a "?" would leave spaces instead. The
        // point itself stays, so 2 with "0.##" shows "2.".
        if (fracDigits[static_cast<size_t>(k)] != '0' || fracPattern[static_cast<size_t>(k)] == '0') break;
        if (fracPattern[static_cast<size_t>(k)] == '#') fracDigits.erase(static_cast<size_t>(k), 1);
        else fracDigits[static_cast<size_t>(k)] = ' ';
    }
    std::string body = intDigits;
    if (hasPoint) body += "." + fracDigits;
    body += exponentText;
    return prefix + body + suffix;
}
} // namespace

std::string renderNumberFormat(double value, std::string_view code, bool date1904)
{
    if (!std::isfinite(value)) {
        return "#NUM!";
    }
    std::vector<std::string> sections = formatcode::splitSections(code);
    // A fourth section is for text; numbers use the first three.
    size_t numeric = std::min<size_t>(sections.size(), 3);
    // A third section holding "@" is for text, so zero then uses the first section instead.
    if (numeric == 3 && sections.size() == 3 && sections[2].find('@') != std::string::npos) {
        numeric = 2;
    }
    size_t index = 0;
    bool autoMinus = false;
    if (value < 0) {
        // A section of its own for negatives brings its own marks, so no minus is added: -5 with
        // "0;(0)" shows "(5)". With a single section the minus has to come from here.
        if (numeric >= 2) index = 1;
        else autoMinus = true;
    } else if (value == 0 && numeric >= 3) {
        index = 2;
    }
    std::vector<Token> tokens = formatcode::tokenize(sections[index]);
    bool date = false;
    bool general = false;
    bool placeholders = false;
    bool fraction = false;
    bool at = false;
    for (const auto& t : tokens) {
        date = date || t.kind == Token::DatePart || t.kind == Token::AmPm || t.kind == Token::Elapsed;
        general = general || t.kind == Token::General;
        placeholders = placeholders || t.kind == Token::Placeholder;
        fraction = fraction || t.kind == Token::Slash;
        at = at || t.kind == Token::At;
    }
    const double magnitude = std::fabs(value);
    // Dates are tested first because their codes may also hold slashes and placeholders, as
    // "m/d/yyyy" and "ss.0" do, which the tests below would take for fractions or numbers.
    if (date) {
        if (value < 0 || value > 2958465.999) {
            return formatGeneral(value);
        }
        return formatcode::renderDate(value, tokens, date1904);
    }
    if (fraction && placeholders) {
        return formatGeneral(value); // fractions are shown as General
    }
    if (general || (!placeholders && (at || tokens.empty()))) {
        // General (with any literals around it), fractions, text-only codes.
        std::string out;
        bool written = false;
        for (const auto& t : tokens) {
            if (t.kind == Token::Literal) out += t.text;
            else if (!written && (t.kind == Token::General || t.kind == Token::Placeholder || t.kind == Token::At)) {
                // The signed value is used unless another section was chosen, where the section
                // itself shows the sign. The flag makes the number appear once, however many
                // tokens could stand for it.
                out += formatGeneral(autoMinus || index == 0 ? value : magnitude);
                written = true;
            }
        }
        if (!written) out += formatGeneral(autoMinus || index == 0 ? value : magnitude);
        return out;
    }
    if (!placeholders) {
        // Only literal text: shown as written.
        std::string out;
        for (const auto& t : tokens)
            out += t.text;
        return (autoMinus ? "-" : "") + out;
    }
    bool allZero = false;
    std::string body = renderNumber(magnitude, tokens, allZero);
    // A negative number that rounds to zero loses its minus: -0.004 with "0.00" shows "0.00".
    return (autoMinus && !allZero ? "-" : "") + body;
}

} // namespace kestrine
