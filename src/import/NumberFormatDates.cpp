/*
 * Writes a serial day number as text by following the tokens of a date format. The serial is first
 * rounded to the smallest unit the format shows, then split into a day count and a time of day, so
 * that all fields agree after a carry. The day count becomes a calendar date and weekday under the
 * 1900 or 1904 system. A last pass over the tokens writes each field, looking at neighbouring
 * tokens where a letter has two meanings.
 */
#include "import/NumberFormatDates.h"

#include "util/Text.h"

#include <array>
#include <cmath>
#include <string>

namespace kestrine::formatcode {

namespace {

struct CivilDate {
    long long year;
    int month;
    int day;
};

// Proleptic Gregorian date by integer arithmetic. Years are counted from 1 March, so the leap day
// falls at the end of a year and needs no special case. Day 0 becomes 719468 after the shift,
// which gives era 4, year 369 of the era, day 306 of that year and month index 10, hence 1 January
// 1970.
CivilDate civilFromDays(long long z) // days since 1970-01-01
{
    z += 719468;
    // Division truncates toward zero, so negative values are moved down first to get the floor;
    // doe then stays within 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year that began before them, so they get one
    // year more.
    return {y + (m <= 2 ? 1 : 0), m, d};
}

const std::array<const char*, 12> monthNames{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
const std::array<const char*, 7> dayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Widens with leading zeros and never cuts: 7 at width 2 gives "07", and 123 at width 2 stays
// "123".
std::string pad(long long v, int width)
{
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) {
        s.insert(s.begin(), '0');
    }
    return s;
}

} // namespace

std::string renderDate(double serial, const std::vector<Token>& tokens, bool date1904)
{
    // Fractional-second digits requested after the seconds ("ss.0").
    int secondDecimals = 0;
    // This has to be known before anything is written, because it sets the unit the whole serial
    // is rounded to.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind == Token::DatePart && tokens[i].text[0] == 's' && tokens[i + 1].kind == Token::Point) {
            for (size_t k = i + 2; k < tokens.size() && tokens[k].kind == Token::Placeholder && tokens[k].text == "0";
                 ++k) {
                ++secondDecimals;
            }
            secondDecimals = std::min(secondDecimals, 3); // milliseconds at most, as spreadsheets show
        }
    }
    const double scale = std::pow(10.0, secondDecimals);
    // Rounding the whole serial once lets a carry reach every field. 0.999999 is 86399.91 seconds,
    // rounds to 86400 and shows as day 1 at 00:00:00, not as 23:59:60.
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

    // Stands for day 0 of the 1900 system, which no calendar date matches; a bare time such as 0.5
    // ends up here.
    CivilDate date{1900, 1, 0};
    int weekday = 0;
    if (date1904) {
        date = civilFromDays(days - 24107); // 1904-01-01 is day -24107
        weekday = static_cast<int>(((days - 24107) % 7 + 7 + 4) % 7);
    } else if (days == 60) {
        date = {1900, 2, 29}; // the 1900 leap-year day spreadsheets keep
        weekday = 3;
    } else if (days > 0) {
        // Serials before the extra leap day lie one day closer to 1970 than the plain offset says.
        // Serial 59 gives 28 February 1900 and serial 61 gives 1 March, with 60 handled above.
        long long unix = days - 25569 + (days < 60 ? 1 : 0);
        date = civilFromDays(unix);
        weekday = static_cast<int>((unix % 7 + 7 + 4) % 7);
    } else {
        weekday = 6; // day 0 shows as Saturday, 0 January 1900
    }

    bool twelveHour = false;
    for (const auto& t : tokens) {
        twelveHour = twelveHour || t.kind == Token::AmPm;
    }
    // Whether an "m" token at index i means minutes.
    auto minutesAt = [&](size_t i) {
        // The nearest date or elapsed token before decides first, and only an hour there means
        // minutes. Otherwise the nearest one after must be seconds. So "h:mm" and "mm:ss" show
        // minutes, while "m/d/yyyy" shows the month.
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
            // Counts from the whole serial, not the time of day: 1.5 shows 36 for elapsed hours
            // where a plain hour shows 12.
            const long long totalSeconds = units / static_cast<long long>(scale);
            long long v = t.text[0] == 'h' ? totalSeconds / 3600
                                           : (t.text[0] == 'm' ? totalSeconds / 60 : totalSeconds);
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
                // Only one or two letters can mean minutes; longer runs are month names in any
                // position.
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
        // Tests the 24-hour value, since the 12-hour one no longer tells morning from afternoon.
        case Token::AmPm: out += t.text == "AM/PM" ? (hour < 12 ? "AM" : "PM") : (hour < 12 ? "A" : "P"); break;
        case Token::Point:
            if (secondDecimals > 0 && i > 0 && tokens[i - 1].kind == Token::DatePart && tokens[i - 1].text[0] == 's') {
                out += "." + pad(fraction, secondDecimals);
                // The fraction is already written, so its placeholders are passed over, including
                // those beyond the three digits kept. Without this, "ss.00" would print its zeros
                // again after the fraction.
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

} // namespace kestrine::formatcode
