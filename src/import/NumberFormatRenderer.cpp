/*
 * Renders a number as the text a spreadsheet format code would show. renderNumberFormat splits the
 * code into sections, picks one by the sign of the value, turns it into tokens and passes them to
 * renderDate or renderNumber, or falls back to formatGeneral. Decimal rounding is done on digit
 * strings: significant produces the digits and roundFixed15 places the point and carries. The sign
 * is handled outside renderNumber, which sees magnitudes and reports whether its digits came out
 * as zero. Nothing is kept between calls; the shared data are constant name tables.
 */
#include "import/NumberFormatRenderer.h"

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
    // These values have no usable leading digit, so a run of zeros of the requested length stands
    // in, and callers can still cut the string.
    if (!std::isfinite(magnitude) || magnitude == 0) {
        out.digits.assign(static_cast<size_t>(std::max(figures, 1)), '0');
        return out;
    }
    char buffer[64];
    // The precision counts digits after the first, hence the minus one. 1234.5 with 3 figures
    // gives "1.23e+03", from which the digits "123" and the exponent 3 are read.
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

std::string trimFraction(std::string s)
{
    // Text without a point is returned untouched, otherwise "100" would shrink to "1". With a
    // point, "1.500" becomes "1.5" and "2.000" becomes "2".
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

std::string scientific(double magnitude, int decimals, int minExponentDigits, bool plusSign)
{
    // One digit stands before the point, so the digit count is one more than the decimals: 123456
    // with 5 decimals and two exponent digits gives "1.23456E+05".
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
        // The exponent tells how many digits belong before the point: 1234.5 has exponent 3, so 4
        // digits form the integer part. Beyond 15 digits the number is filled up with zeros.
        if (r.exponent >= 0) {
            size_t intLen = static_cast<size_t>(r.exponent) + 1;
            std::string digits = r.digits;
            if (digits.size() < intLen) {
                digits.append(intLen - digits.size(), '0');
            }
            intPart = digits.substr(0, intLen);
            fracPart = digits.substr(intLen);
        } else {
            // Restores the zeros between the point and the first digit. 0.00123 has exponent -3,
            // so two zeros precede "123".
            fracPart = std::string(static_cast<size_t>(-r.exponent - 1), '0') + r.digits;
        }
    }
    if (static_cast<int>(fracPart.size()) > decimals) {
        // Looking at the first dropped digit is enough to round half away from zero. For 0.1235
        // with three decimals that digit is 5, which turns 123 into 124.
        bool up = fracPart[static_cast<size_t>(decimals)] >= '5';
        fracPart.resize(static_cast<size_t>(decimals));
        if (up) {
            // Both parts are joined so that a carry can cross the point. 9.996 with two decimals
            // is cut to "999", the nines turn to zeros and a 1 goes in front, giving "1000" and
            // then "10.00".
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
            // Split by the length counted from the end, since the carry may have made the joined
            // string one digit longer.
            intPart = all.substr(0, all.size() - fracPart.size());
            fracPart = all.substr(all.size() - fracPart.size());
        }
    }
    // The fraction has been cut to at most `decimals` digits by now, so the difference cannot go
    // below zero. For zero, all the decimals come from here.
    fracPart.append(static_cast<size_t>(decimals) - fracPart.size(), '0');
    return decimals > 0 ? intPart + "." + fracPart : intPart;
}

} // namespace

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
    // Because the exponent is taken after rounding, 99999999999.9 counts as 1E+11 and is written
    // in scientific form. At the small end 0.0001 stays decimal and 0.00001 becomes "1E-05".
    if (e >= 11 || e <= -5) {
        std::string sci = scientific(magnitude, 5, 2, true);
        size_t ePos = sci.find('E');
        body = trimFraction(sci.substr(0, ePos)) + sci.substr(ePos);
    } else if (e < 0) {
        // At most eleven characters: "0." and nine decimals.
        body = trimFraction(roundFixed15(magnitude, 9));
    } else {
        // Leaves ten digits in total until the integer part alone needs more: 1234.56789 has e = 3
        // and gets 6 decimals, and an 11-digit integer part gets none.
        body = trimFraction(roundFixed15(magnitude, std::max(0, 9 - e)));
    }
    if (body == "0") {
        return "0";
    }
    return sign + body;
}

// Maps a built-in format id to a code that renderNumberFormat understands. Ids without a case, 0
// and 5 among them, give "General".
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
    case 13: return "# ?" "?/?" "?"; // split so that no trigraph is read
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
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return "General";
    }
}

namespace {

// One token of a format section.
struct Token {
    // Point and Comma are left undecided here, because their meaning depends on the neighbouring
    // tokens that renderNumber and renderDate look at. Elapsed stands for a bracketed run of h, m
    // or s.
    enum Kind { Literal, Placeholder, Point, Comma, Percent, Exponent, DatePart, AmPm, Elapsed, General, At, Slash } kind;
    std::string text; // literal text, placeholder char, date letters, exponent sign
};

// Cuts the code at semicolons that are not quoted, escaped or inside brackets. Quotes and
// backslashes stay in the text because tokenize interprets them later. The list starts with one
// section, so an empty code still gives the caller an entry to index.
std::vector<std::string> splitSections(std::string_view code)
{
    std::vector<std::string> sections(1);
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') {
            size_t end = code.find('"', i + 1);
            // An unclosed quote takes the rest of the code, including later semicolons.
            if (end == std::string_view::npos) end = code.size() - 1;
            sections.back() += code.substr(i, end - i + 1);
            i = end;
        } else if (c == '\\' && i + 1 < code.size()) {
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

bool isDateLetter(char c)
{
    c = text::toLower(c);
    return c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's';
}

std::vector<Token> tokenize(std::string_view s)
{
    std::vector<Token> tokens;
    auto literal = [&](std::string_view t) {
        // Neighbouring literals are merged into one token. Empty quotes still leave a token, so
        // such a section counts as literal text and not as an empty one.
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
            // Moves over the whole escaped character; the loop's own increment accounts for the
            // backslash.
            i += len;
        } else if (c == '_' && i + 1 < s.size()) {
            // An underscore reserves the width of the following character, which plain text shows
            // as one space.
            literal(" ");
            i += text::decodeUtf8At(s, i + 1).length;
        } else if (c == '*' && i + 1 < s.size()) {
            i += text::decodeUtf8At(s, i + 1).length; // fill character: no width here
        } else if (c == '[') {
            size_t end = s.find(']', i);
            if (end == std::string_view::npos) end = s.size();
            std::string inside = text::toLower(s.substr(i + 1, end - i - 1));
            // A bracket holding just one repeated letter, such as [h] or [mm], asks for elapsed
            // time. Other brackets that do not start with a dollar sign, such as [Red], leave no
            // token and so have no effect on the text.
            if (!inside.empty() && (inside.find_first_not_of('h') == std::string::npos ||
                                    inside.find_first_not_of('m') == std::string::npos ||
                                    inside.find_first_not_of('s') == std::string::npos)) {
                tokens.push_back({Token::Elapsed, inside});
            } else if (!inside.empty() && inside[0] == '$') {
                // Cut from the original text because `inside` was lowercased. The symbol ends at
                // the hyphen, so "[$€-407]" leaves "€"; without a hyphen all of it is used.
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
            // An E counts as an exponent only together with its sign; otherwise it falls through
            // to literal text.
            tokens.push_back({Token::Exponent, std::string(1, s[i + 1])});
            ++i;
        } else if (text::equalsIgnoreCase(s.substr(i, 7), "general")) {
            tokens.push_back({Token::General, ""});
            i += 6;
        } else if (text::equalsIgnoreCase(s.substr(i, 5), "am/pm")) {
            // Matched as a whole, because letter by letter the m would become a date part and the
            // slash would mark a fraction.
            tokens.push_back({Token::AmPm, "AM/PM"});
            i += 4;
        } else if (text::equalsIgnoreCase(s.substr(i, 3), "a/p")) {
            tokens.push_back({Token::AmPm, "A/P"});
            i += 2;
        } else if (isDateLetter(c)) {
            size_t end = i;
            // A run of one letter in any case makes one token, since its length selects the form:
            // "mmdd" becomes "mm" and "dd".
            while (end < s.size() && text::toLower(s[end]) == text::toLower(c)) {
                ++end;
            }
            tokens.push_back({Token::DatePart, text::toLower(s.substr(i, end - i))});
            i = end - 1;
        } else {
            literal(s.substr(i, 1));
        }
    }
    return tokens;
}

struct CivilDate {
    long long year;
    int month;
    int day;
};

// Converts a day count to a calendar date with years that begin in March, so that a leap day falls
// at the end of its year. Day 0 becomes 719468, which is era 4, year 369 of that era and day 306
// of the year; that is month 10 counted from March, or 1 January, and the year moves from 1969 to
// 1970.
CivilDate civilFromDays(long long z) // days since 1970-01-01
{
    z += 719468;
    // Integer division truncates toward zero, so the offset makes it round down for days before
    // the shifted start. 146097 is the number of days in 400 years.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five months in a row from there take 153 days. Values 10
    // and 11 are January and February, which belong to the next calendar year.
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {y + (m <= 2 ? 1 : 0), m, d};
}

const std::array<const char*, 12> monthNames{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
// Starts with Sunday to match the weekday formulas in renderDate, whose + 4 makes 1970-01-01 a
// Thursday.
const std::array<const char*, 7> dayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Fills with zeros up to the width and does not shorten: a longer number keeps all its digits.
std::string pad(long long v, int width)
{
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) {
        s.insert(s.begin(), '0');
    }
    return s;
}

std::string renderDate(double serial, const std::vector<Token>& tokens, bool date1904)
{
    // Fractional-second digits requested after the seconds ("ss.0").
    int secondDecimals = 0;
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        // The decimals have to be known before the time is rounded, so the tokens are scanned for
        // them first. "mm:ss.00" gives 2.
        if (tokens[i].kind == Token::DatePart && tokens[i].text[0] == 's' && tokens[i + 1].kind == Token::Point) {
            for (size_t k = i + 2; k < tokens.size() && tokens[k].kind == Token::Placeholder && tokens[k].text == "0"; ++k) {
                ++secondDecimals;
            }
            secondDecimals = std::min(secondDecimals, 3); // milliseconds at most, as spreadsheets show
        }
    }
    const double scale = std::pow(10.0, secondDecimals);
    // Rounding once on the whole value lets carries run through every unit. 1.999999 is
    // 172799.9136 seconds and rounds to 172800, shown as day 2 at 00:00:00 instead of second 60 of
    // day 1.
    const double totalUnits = std::round(serial * 86400.0 * scale); // in 10^-d seconds
    const long long units = static_cast<long long>(totalUnits);
    const long long unitsPerDay = static_cast<long long>(86400 * scale);
    long long days = units / unitsPerDay;
    long long dayUnits = units % unitsPerDay;
    const long long wholeSeconds = dayUnits / static_cast<long long>(scale);
    const long long fraction = dayUnits % static_cast<long long>(scale);
    const int hour = static_cast<int>(wholeSeconds / 3600);
    const int minute = static_cast<int>(wholeSeconds / 60 % 60);
    const int second = static_cast<int>(wholeSeconds % 60);

    CivilDate date{1900, 1, 0};
    int weekday = 0;
    if (date1904) {
        date = civilFromDays(days - 24107); // 1904-01-01 is day -24107
        // The remainder can be negative for days before 1970, so 7 is added before the final
        // modulo. Serial 0 gives -6 + 7 + 4 = 5, a Friday.
        weekday = static_cast<int>(((days - 24107) % 7 + 7 + 4) % 7);
    } else if (days == 60) {
        date = {1900, 2, 29}; // the 1900 leap-year day spreadsheets keep
        weekday = 3;
    } else if (days > 0) {
        // Serial 25569 is 1970-01-01. Serials below 60 lie before the extra leap day and need one
        // day more: serial 1 gives -25567, which is 1 January 1900, and serial 61 gives 1 March.
        long long unix = days - 25569 + (days < 60 ? 1 : 0);
        date = civilFromDays(unix);
        weekday = static_cast<int>((unix % 7 + 7 + 4) % 7);
    } else {
        weekday = 6; // day 0 shows as Saturday, 0 January 1900
    }

    bool twelveHour = false;
    for (const auto& t : tokens) {
        // Collected before rendering because the hour usually stands ahead of the AM/PM mark that
        // changes it.
        twelveHour = twelveHour || t.kind == Token::AmPm;
    }
    // Whether an "m" token at index i means minutes.
    auto minutesAt = [&](size_t i) {
        // The nearest date token before decides if it is an hour; otherwise the next one after has
        // to be seconds. The m is minutes in "h:mm" and "mm:ss" and the month in "m/d/yyyy".
        for (size_t k = i; k-- > 0;) {
            if (tokens[k].kind == Token::DatePart || tokens[k].kind == Token::Elapsed) {
                char c = tokens[k].text[0];
                if (c == 'h') return true;
                break;
            }
        }
        for (size_t k = i + 1; k < tokens.size(); ++k) {
            if (tokens[k].kind == Token::DatePart || tokens[k].kind == Token::Elapsed) {
                return tokens[k].text[0] == 's';
            }
        }
        return false;
    };

    std::string out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.kind) {
        case Token::Literal: out += t.text; break;
        case Token::Elapsed: {
            // Counts over the whole serial rather than within the day, so 1.5 shows as 36 under
            // [h].
            const long long totalSeconds = units / static_cast<long long>(scale);
            long long v = t.text[0] == 'h' ? totalSeconds / 3600 : (t.text[0] == 'm' ? totalSeconds / 60 : totalSeconds);
            out += pad(v, static_cast<int>(t.text.size()));
            break;
        }
        case Token::DatePart: {
            const std::string& p = t.text;
            const size_t n = p.size();
            switch (p[0]) {
            case 'y': out += n <= 2 ? pad(date.year % 100, 2) : pad(date.year, 4); break;
            case 'd':
                if (n <= 2) out += pad(date.day, static_cast<int>(n));
                else if (n == 3) out += std::string(dayNames[static_cast<size_t>(weekday)]).substr(0, 3);
                else out += dayNames[static_cast<size_t>(weekday)];
                break;
            case 'h': {
                int h = hour;
                if (twelveHour) {
                    // Hours 0 and 12 both show as 12, and 13 shows as 1.
                    h = hour % 12 == 0 ? 12 : hour % 12;
                }
                out += pad(h, std::min<int>(static_cast<int>(n), 2));
                break;
            }
            case 's': out += pad(second, std::min<int>(static_cast<int>(n), 2)); break;
            case 'm':
                // Only one or two letters can mean minutes; from three on, the token is a month
                // name, shortened to three letters or, with five, to the first.
                if (n <= 2 && minutesAt(i)) {
                    out += pad(minute, static_cast<int>(n));
                } else if (n <= 2) {
                    out += pad(date.month, static_cast<int>(n));
                } else if (n == 3) {
                    out += std::string(monthNames[static_cast<size_t>(date.month - 1)]).substr(0, 3);
                } else if (n == 5) {
                    out += std::string(monthNames[static_cast<size_t>(date.month - 1)]).substr(0, 1);
                } else {
                    out += monthNames[static_cast<size_t>(date.month - 1)];
                }
                break;
            default: break;
            }
            break;
        }
        case Token::AmPm:
            out += t.text == "AM/PM" ? (hour < 12 ? "AM" : "PM") : (hour < 12 ? "A" : "P");
            break;
        case Token::Point:
            if (secondDecimals > 0 && i > 0 && tokens[i - 1].kind == Token::DatePart && tokens[i - 1].text[0] == 's') {
                // Padding keeps the leading zeros, so 5 hundredths print as ".05". The
                // placeholders behind the point are then skipped, including those beyond the three
                // supported decimals, or they would be printed as characters.
                out += "." + pad(fraction, secondDecimals);
                while (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Placeholder) {
                    ++i;
                }
            } else {
                out += ".";
            }
            break;
        case Token::Placeholder: out += t.text; break;
        case Token::Comma: out += ","; break;
        case Token::Percent: out += "%"; break;
        case Token::Slash: out += "/"; break;
        default: break;
        }
    }
    return out;
}

std::string groupThousands(const std::string& digits)
{
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        // A comma goes in where the number of digits still to come is a multiple of three, except
        // after the last: "1234567" gives "1,234,567".
        if ((n - i - 1) % 3 == 0 && i + 1 < n) {
            out += ',';
        }
    }
    return out;
}

// Works in two passes: the tokens are first sorted into patterns and surrounding text, then the
// scaled value is rounded and fitted to the patterns. It takes a magnitude and leaves the sign to
// the caller, which uses `allZero` to decide whether a minus may be shown.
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
            // The first point starts the fraction. A further one, or one after the exponent, is
            // treated as plain text.
            if (!afterPoint && expSign.empty()) {
                afterPoint = true;
                hasPoint = true;
            } else {
                (sawPlaceholder ? suffix : prefix) += ".";
            }
            break;
        case Token::Comma: {
            bool nextIsPlaceholder = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Placeholder;
            // A comma between integer placeholders turns on grouping, as in "#,##0". One with no
            // placeholder right after it divides by 1000, so 12345 under "0.0," shows 12.3.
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
            // The sign is printed and also scales the value: 0.125 under "0.0%" shows 12.5%.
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
    for (int k = 0; k < percents; ++k) v *= 100;
    for (int k = 0; k < scaleCommas; ++k) v /= 1000;
    const int decimals = static_cast<int>(fracPattern.size());
    std::string intDigits;
    std::string fracDigits;
    std::string exponentText;
    if (!expSign.empty()) {
        int intCount = std::max<int>(1, static_cast<int>(intPattern.size()));
        // With several integer places and a '#', the exponent moves in steps of that width. Under
        // "##0.0E+0" the step is 3, so 12345 has its exponent lowered from 4 to 3 and shows as
        // 12.3E+3.
        bool engineering = intCount > 1 && intPattern.find('#') != std::string::npos;
        int exponent = 0;
        if (v != 0) {
            exponent = significant(v, decimals + 1).exponent;
            if (engineering) {
                // Rounds down for negative exponents too: 0.00012 has exponent -4, which becomes
                // -6, and the mantissa is 120. Truncating would give -3 and a mantissa below 1.
                exponent = static_cast<int>(std::floor(static_cast<double>(exponent) / intCount)) * intCount;
            }
        }
        std::string fixed = roundFixed15(v / std::pow(10.0, exponent), decimals);
        // Rounding may carry into a new digit.
        size_t point = fixed.find('.');
        std::string ip = fixed.substr(0, point);
        // significant rounds the exact double while roundFixed15 rounds its 15-digit form, so they
        // can disagree at a half. 9.995 under "0.00E+00" is stored slightly low and gets exponent
        // 0, then rounds to 10.00; the exponent is raised and the mantissa becomes 1.00.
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
        while (static_cast<int>(e.size()) < minDigits) e.insert(e.begin(), '0');
        exponentText = std::string("E") + (exponent < 0 ? "-" : (expSign == "+" ? "+" : "")) + e;
    } else {
        std::string fixed = roundFixed15(v, decimals);
        size_t point = fixed.find('.');
        intDigits = fixed.substr(0, point);
        fracDigits = point == std::string::npos ? "" : fixed.substr(point + 1);
    }
    // Tested before zeros are dropped or replaced by spaces, while both parts still hold plain
    // digits.
    allZero = intDigits.find_first_not_of('0') == std::string::npos && fracDigits.find_first_not_of('0') == std::string::npos;
    // Integer part: drop leading zeros, then pad to the required digits.
    size_t nz = intDigits.find_first_not_of('0');
    // Removes the zero in front of the point as well, so 0.5 shows as ".5" under "#.##". Under
    // "0.##" the padding below puts it back.
    intDigits = nz == std::string::npos ? "" : intDigits.substr(nz);
    const int required = static_cast<int>(std::count(intPattern.begin(), intPattern.end(), '0'));
    const int spaced = static_cast<int>(std::count(intPattern.begin(), intPattern.end(), '?'));
    while (static_cast<int>(intDigits.size()) < required) intDigits.insert(intDigits.begin(), '0');
    // Grouping comes after the zeros, which take part in it, and before the spaces, which do not:
    // 12 under "0,000" becomes "0012" and then "0,012".
    if (grouping) intDigits = groupThousands(intDigits);
    while (static_cast<int>(intDigits.size()) < required + spaced) intDigits.insert(intDigits.begin(), ' ');
    // Fraction: trailing zeros go where the placeholder is optional.
    for (int k = decimals - 1; k >= 0; --k) {
        // Stops at the first digit from the right that is not zero or that the pattern requires.
        // 1.5 under "0.0##" loses two zeros and shows "1.5", while '?' places turn into spaces to
        // keep the width.
        if (fracDigits[static_cast<size_t>(k)] != '0' || fracPattern[static_cast<size_t>(k)] == '0') break;
        if (fracPattern[static_cast<size_t>(k)] == '#') fracDigits.erase(static_cast<size_t>(k), 1);
        else fracDigits[static_cast<size_t>(k)] = ' ';
    }
    std::string body = intDigits;
    // The point is kept even when all fraction digits were dropped, so 2 under "0.##" shows as
    // "2.".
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
    std::vector<std::string> sections = splitSections(code);
    // A fourth section is for text; numbers use the first three.
    size_t numeric = std::min<size_t>(sections.size(), 3);
    // A third section with an @ is for text as well, so zero then uses the first section, as in
    // "0;-0;@".
    if (numeric == 3 && sections.size() == 3 && sections[2].find('@') != std::string::npos) {
        numeric = 2;
    }
    size_t index = 0;
    bool autoMinus = false;
    if (value < 0) {
        // A separate negative section brings its own sign or brackets and gets the magnitude: -5
        // under "0;(0)" shows "(5)". With one section, a minus is put in front instead.
        if (numeric >= 2) index = 1;
        else autoMinus = true;
    } else if (value == 0 && numeric >= 3) {
        index = 2;
    }
    std::vector<Token> tokens = tokenize(sections[index]);
    bool date = false;
    bool general = false;
    bool placeholders = false;
    bool fraction = false;
    bool at = false;
    for (const auto& t : tokens) {
        // The kinds found decide the path, and the order of the tests below matters: date parts
        // win over all else, then fractions, General or text codes, literal text, and finally
        // numbers.
        date = date || t.kind == Token::DatePart || t.kind == Token::AmPm || t.kind == Token::Elapsed;
        general = general || t.kind == Token::General;
        placeholders = placeholders || t.kind == Token::Placeholder;
        fraction = fraction || t.kind == Token::Slash;
        at = at || t.kind == Token::At;
    }
    const double magnitude = std::fabs(value);
    if (date) {
        // Dates exist from serial 0 to the end of 31 December 9999, serial 2958465 in the 1900
        // system. Values outside are shown as plain numbers.
        if (value < 0 || value > 2958465.999) {
            return formatGeneral(value);
        }
        return renderDate(value, tokens, date1904);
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
                // The signed value is used unless a later section was chosen, since that one
                // writes its own sign: -5 under "General;-General" gives "-5" and not "--5".
                // `written` keeps a second slot from repeating the number.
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
        for (const auto& t : tokens) out += t.text;
        return (autoMinus ? "-" : "") + out;
    }
    bool allZero = false;
    std::string body = renderNumber(magnitude, tokens, allZero);
    // A value that rounds to zero loses its minus: -0.001 under "0.00" shows "0.00".
    return (autoMinus && !allZero ? "-" : "") + body;
}

} // namespace kestrine
