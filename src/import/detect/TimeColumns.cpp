// Time and temperature columns of kinetic tables, as the readers name and
// fill them.

#include "import/detect/Rules.h"
#include "import/CellValue.h"
#include "util/Text.h"

namespace kestrine::detect {

namespace {

// "1 h 3 min 20 s", "0 h", "45 min": numbers each followed by its unit.
std::optional<double> hoursMinutesSeconds(std::string_view s)
{
    double total = 0;
    bool any = false;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') {
            ++i;
        }
        if (i == s.size()) {
            break;
        }
        size_t j = i;
        // Only digits and points are taken, so a sign or a decimal comma ends the number here.
        while (j < s.size() && (text::isDigit(s[j]) || s[j] == '.')) {
            ++j;
        }
        auto number = parseNumberText(s.substr(i, j - i));
        if (!number) {
            return std::nullopt;
        }
        while (j < s.size() && s[j] == ' ') {
            ++j;
        }
        size_t k = j;
        while (k < s.size() && text::isAsciiLetter(s[k])) {
            ++k;
        }
        // The unit ends at the first character that is not a letter, so "1h3min" reads like "1 h 3
        // min". A bare "45" has an empty unit and is refused below, which leaves plain numbers to
        // the header rule in timeOfCell.
        const std::string unit = text::toLower(s.substr(j, k - j));
        if (unit == "h") {
            total += *number * 3600;
        } else if (unit == "min") {
            total += *number * 60;
        } else if (unit == "s" || unit == "sec") {
            total += *number;
        } else {
            return std::nullopt;
        }
        any = true;
        i = k;
    }
    // "1 h 3 min 20 s" gives 3600 + 180 + 20 = 3800, and "0 h" a real zero; blank text gives no
    // time rather than zero.
    return any ? std::optional<double>(total) : std::nullopt;
}

} // namespace

// The cast in the last test matters where char is signed: a byte of 0x80 or more would compare as
// negative. "Time" fails that test because its second character is ASCII.
bool mentionsTemperature(std::string_view header)
{
    const std::string lower = text::toLower(text::trimView(header));
    // "Temp. [°C]", "Temperature(°C)", and Gen5's "T° 450" in whatever
    // encoding the degree sign survived ("T∞ 600", "T\uFFFD 420").
    return lower.find("temp") != std::string::npos
           || lower.find("\xc2\xb0"
                         "c")
                  != std::string::npos
           || (lower.size() >= 2 && lower[0] == 't' && static_cast<unsigned char>(lower[1]) >= 0x80);
}

// Gives seconds, trying the forms that carry their own unit first, whatever the header says. A
// plain number counts only under a header starting with "time". No result ends the list of frames
// in readTimeTable.
std::optional<double> timeOfCell(const CellGrid& cells, int r, int c, std::string_view header)
{
    if (auto t = cells.seconds(r, c)) {
        return t;
    }
    if (auto t = hoursMinutesSeconds(cells.trimmed(r, c))) {
        return t;
    }
    const std::string lower = text::toLower(text::trimView(header));
    if (!text::startsWith(lower, "time")) {
        return std::nullopt;
    }
    auto v = cells.number(r, c);
    if (!v) {
        return std::nullopt;
    }
    // Without one of these bracketed units the number is taken as seconds; 1.5 under "Time [min]"
    // gives 90.
    double scale = 1;
    if (lower.find("[ms]") != std::string::npos) {
        scale = 0.001;
    } else if (lower.find("[min]") != std::string::npos) {
        scale = 60;
    } else if (lower.find("[h]") != std::string::npos) {
        scale = 3600;
    }
    return *v * scale;
}

} // namespace kestrine::detect
