/*
 * Turns a plate layout into CSV text and reads such text back into well assignments. Writing looks
 * up the code of each role and quotes the sample id where needed. Reading limits the size, repairs
 * the encoding, then cuts the text into lines; each line is split into six fields that are checked
 * one after another. Nothing here reports bad input by throwing: helpers answer with an empty
 * optional, and the reader turns that into a numbered message while the other lines go on being
 * read. Roles pass through one table in both directions, so a new role belongs there.
 */
#include "layout/LayoutCsv.h"

#include "layout/LayoutRoles.h"

#include "model/Units.h"
#include "util/Error.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kestrine {

namespace {

// Quotes only when a comma, quote or line feed demands it, and doubles inner quotes: a"b becomes
// "a""b", while plain text stays as it is.
std::string csvField(std::string_view value)
{
    if (value.find_first_of("\",\n") == std::string_view::npos) {
        return std::string(value);
    }
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

// No value gives an empty field, which the reader takes as not set rather than as zero.
std::string numberField(const std::optional<double>& value)
{
    return value ? plainNumber(*value) : std::string();
}

// A text quoted inside a message, shortened when it is long so that a
// hostile file cannot make one message huge.
std::string shownText(std::string_view value)
{
    constexpr size_t kMaxQuoted = 80;
    if (value.size() <= kMaxQuoted) {
        return std::string(value);
    }
    // value[cut] is the first byte left out. While it is a UTF-8 continuation byte the cut moves
    // back, so no character is split: with a three-byte character at bytes 79 to 81, the cut goes
    // from 80 to 79 and the whole character is dropped.
    size_t cut = kMaxQuoted;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(value.substr(0, cut)) + "\u2026";
}

// Each byte that is not part of valid UTF-8 becomes U+FFFD.
std::string repairUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    size_t pos = 0;
    while (pos < text.size()) {
        auto cp = text::decodeUtf8At(text, pos);
        // The length tells a bad byte from a real U+FFFD in the text, which takes three bytes and
        // is copied like any other character.
        if (cp.value == 0xFFFD && cp.length == 1) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(pos, cp.length));
        }
        pos += cp.length;
    }
    return out;
}

// Up to six fields of one line, split at commas outside double quotes and
// trimmed. A quote may open anywhere; "" inside quotes is one quote.
std::array<std::string, 6> splitFields(std::string_view line)
{
    std::array<std::string, 6> fields;
    size_t index = 0;
    std::string current;
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    current += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                current += c;
            }
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == ',') {
            fields[index] = text::trim(current);
            current.clear();
            // Returning at the sixth comma keeps index below six, so the store after the loop
            // stays inside the array. Fields the line lacks remain empty strings.
            if (++index == fields.size()) {
                return fields; // further fields are ignored
            }
        } else {
            current += c;
        }
    }
    // The last field has no comma after it and is stored here. If a quote was never closed, it
    // holds the rest of the line, commas included.
    fields[index] = text::trim(current);
    return fields;
}

// Brings a typed role to the form that roleFromLayoutCode compares with: lower case, with each
// white space character or hyphen as one underscore. "Ab-C d" becomes "ab_c_d"; two spaces give
// two underscores.
std::string normaliseRoleCode(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    size_t pos = 0;
    while (pos < field.size()) {
        if (size_t n = text::spaceLengthAt(field, pos)) {
            out += '_';
            pos += n;
            continue;
        }
        char c = field[pos++];
        out += c == '-' ? '_' : text::toLower(c);
    }
    return out;
}

// The well of a label exactly as labelToIndex reads it, without the cost
// of an exception for every bad line of a hostile file.
std::optional<int> wellOfLabel(std::string_view label, PlateFormat format)
{
    std::string_view s = text::trimView(label);
    size_t pos = 0;
    // Row and number are collected as doubles because a label may hold any count of letters or
    // digits. An int would overflow, while a double grows towards infinity and then fails the
    // range check.
    double row = 0;
    while (pos < s.size() && text::isAsciiLetter(s[pos])) {
        // Letters count in base 26 without a zero: A is 1, Z is 26, AA is 1 * 26 + 1 = 27.
        row = row * 26 + (text::toUpper(s[pos]) - 'A' + 1);
        ++pos;
    }
    if (pos == 0) {
        return std::nullopt;
    }
    while (size_t n = text::spaceLengthAt(s, pos)) {
        pos += n;
    }
    const size_t digitsStart = pos;
    double number = 0;
    while (pos < s.size() && text::isDigit(s[pos])) {
        number = number * 10 + (s[pos] - '0');
        ++pos;
    }
    // At least one digit is required and nothing may follow the digits, so "A" and "A1x" are both
    // refused.
    if (pos == digitsStart || pos != s.size()) {
        return std::nullopt;
    }
    const auto dims = plateDimensions(format);
    row -= 1;
    const double col = number - 1;
    // The casts below rely on this check. "A0" gives column -1 and is refused here.
    if (!(row >= 0) || row >= dims.rows || !(col >= 0) || col >= dims.cols) {
        return std::nullopt;
    }
    // Wells are numbered row by row from zero: with 12 columns, B3 is 1 * 12 + 2 = 14.
    return static_cast<int>(row) * dims.cols + static_cast<int>(col);
}

// Keeps the first kLayoutCsvMaxMessages messages and merely counts the rest, so memory stays
// bounded however many lines are bad.
class MessageList {
public:
    void add(std::string message)
    {
        if (m_messages.size() < kLayoutCsvMaxMessages) {
            m_messages.push_back(std::move(message));
        } else {
            ++m_dropped;
        }
    }
    /// Every message added, listed or not.
    size_t count() const { return m_messages.size() + m_dropped; }
    // Call once, at the end: the list is moved out. The closing line about dropped messages comes
    // on top of the limit.
    std::vector<std::string> take()
    {
        if (m_dropped > 0) {
            m_messages.push_back(m_dropped == 1 ? std::string("1 more problem is not listed.")
                                                : std::to_string(m_dropped) + " more problems are not listed.");
        }
        return std::move(m_messages);
    }

private:
    std::vector<std::string> m_messages;
    size_t m_dropped = 0;
};

} // namespace

// A role missing from the table is returned unchanged, so the result may view the caller's own
// text and must not outlive it.
std::string_view layoutRoleCode(std::string_view role)
{
    const LayoutRoleInfo* info = findLayoutRole(role);
    return info ? info->code : role;
}

// Expects text already put through normaliseRoleCode. All codes are tried before any alias, so a
// code wins over the same word used as another role's alias.
std::optional<std::string_view> roleFromLayoutCode(std::string_view normalisedCode)
{
    if (normalisedCode.empty()) {
        return "unknown";
    }
    for (const auto& info : layoutRoles) {
        if (info.code == normalisedCode) {
            return info.role;
        }
    }
    for (const auto& info : layoutRoles) {
        for (std::string_view alias : info.aliases) {
            if (!alias.empty() && alias == normalisedCode) {
                return info.role;
            }
        }
    }
    return std::nullopt;
}

// The scan checks the whole text first, so words such as "inf" or "nan", which from_chars would
// accept, are refused. "5.", ".5" and "+1e3" pass; "." and "1e" do not.
std::optional<double> parseDecimalNumber(std::string_view s)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        negative = s[pos] == '-';
        ++pos;
    }
    const size_t mantissaStart = pos;
    size_t intDigits = 0;
    size_t fracDigits = 0;
    bool nonZero = false;
    long long leadingExponent = 0; // decimal exponent of the first non-zero digit, roughly
    bool seenNonZero = false;
    while (pos < s.size() && text::isDigit(s[pos])) {
        if (s[pos] != '0') {
            nonZero = true;
            seenNonZero = true;
        }
        if (seenNonZero) {
            ++leadingExponent;
        }
        ++intDigits;
        ++pos;
    }
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        while (pos < s.size() && text::isDigit(s[pos])) {
            if (s[pos] != '0') {
                nonZero = true;
                seenNonZero = true;
            }
            if (!seenNonZero) {
                --leadingExponent;
            }
            ++fracDigits;
            ++pos;
        }
    }
    if (intDigits + fracDigits == 0) {
        return std::nullopt;
    }
    long long exponent = 0;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        bool expNegative = false;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
            expNegative = s[pos] == '-';
            ++pos;
        }
        const size_t expStart = pos;
        while (pos < s.size() && text::isDigit(s[pos])) {
            // The cap keeps a long run of exponent digits from overflowing.
            exponent = std::min<long long>(exponent * 10 + (s[pos] - '0'), 1'000'000'000LL);
            ++pos;
        }
        if (pos == expStart) {
            return std::nullopt;
        }
        if (expNegative) {
            exponent = -exponent;
        }
    }
    if (pos != s.size()) {
        return std::nullopt;
    }
    const double zero = negative ? -0.0 : 0.0;
    if (!nonZero) {
        return zero;
    }
    double value = 0;
    // Starts after the sign, since from_chars takes no leading plus; the sign is put back at the
    // end.
    auto [ptr, ec] = std::from_chars(s.data() + mantissaStart, s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large is not a finite number; too small reads as zero.
        if (leadingExponent + exponent > 0) {
            return std::nullopt;
        }
        return zero;
    }
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string layoutToCsv(const Layout& layout, PlateFormat format)
{
    std::string out(kLayoutCsvHeader);
    for (const auto& [well, spec] : layout.assignments) {
        if (spec.role == "empty") {
            continue;
        }
        // The line feed comes before each row, so the text ends without one.
        out += '\n';
        out += indexToLabel(well, format);
        out += ',';
        out += layoutRoleCode(spec.role);
        out += ',';
        if (spec.sampleId) {
            out += csvField(*spec.sampleId);
        }
        out += ',';
        out += numberField(spec.concentration);
        out += ',';
        if (spec.unit) {
            out += *spec.unit;
        }
        out += ',';
        out += numberField(spec.dilutionFactor);
    }
    return out;
}

LayoutCsvParse parseLayoutCsv(std::string_view input, PlateFormat format)
{
    LayoutCsvParse result;
    if (input.size() > kLayoutCsvMaxBytes) {
        result.errors.push_back("The file is too large to be a layout file (more than "
                                + std::to_string(kLayoutCsvMaxBytes / 1024 / 1024) + " MB); nothing was imported.");
        return result;
    }
    // Declared out here because text, and every line cut from it, may point into this string.
    std::string repaired;
    std::string_view text = input;
    if (!text::isValidUtf8(text)) {
        repaired = repairUtf8(text);
        text = repaired;
    }
    const std::string formatText = std::to_string(format);
    MessageList messages;
    // One line into the assignments; its problems go to `messages`.
    auto readLine = [&](std::string_view line, size_t number) {
        std::array<std::string, 6> fields = splitFields(line);
        const std::string prefix = "Line " + std::to_string(number) + ": ";
        // Only the first field is compared, so the header's other column names are not checked.
        if (number == 1 && text::toLower(fields[0]) == "well") {
            return;
        }
        const std::string& wellField = fields[0];
        if (wellField.empty()) {
            messages.add(prefix + "missing well.");
            return;
        }
        const std::optional<int> well = wellOfLabel(wellField, format);
        if (!well) {
            messages.add(prefix + "\"" + shownText(wellField) + "\" is not a well on a " + formatText + "-well plate.");
            return;
        }
        auto role = roleFromLayoutCode(normaliseRoleCode(fields[1]));
        if (!role) {
            messages.add(prefix + "unknown role \"" + shownText(fields[1]) + "\".");
            return;
        }
        // From here on the well is kept: a bad concentration, unit or dilution is reported and
        // left unset, whereas a bad well or role above drops the line.
        WellSpec spec;
        spec.role = std::string(*role);
        if (!fields[2].empty()) {
            spec.sampleId = fields[2];
        }
        if (!fields[3].empty()) {
            spec.concentration = parseDecimalNumber(fields[3]);
            if (!spec.concentration) {
                messages.add(prefix + "concentration \"" + shownText(fields[3]) + "\" is not a number.");
            }
        }
        if (!fields[4].empty()) {
            if (isKnownUnit(fields[4])) {
                spec.unit = fields[4];
            } else {
                messages.add(prefix + "unknown unit \"" + shownText(fields[4]) + "\".");
            }
        }
        if (!fields[5].empty()) {
            spec.dilutionFactor = parseDecimalNumber(fields[5]);
            if (!spec.dilutionFactor) {
                messages.add(prefix + "dilution \"" + shownText(fields[5]) + "\" is not a number.");
            }
        }
        // A well named twice keeps its last line whole; nothing is merged from the earlier one.
        result.assignments[*well] = std::move(spec);
    };
    size_t lineNumber = 0;
    size_t start = 0;
    // With start equal to the size, one empty last line is read and skipped; this also lets empty
    // input end with no lines counted.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text::trimView(text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        ++lineNumber;
        const size_t problemsBefore = messages.count();
        readLine(line, lineNumber);
        // A line with three bad fields gives three messages but counts as one problem line. Since
        // count() includes dropped messages, this stays right past the list's limit.
        result.problemLines += messages.count() > problemsBefore ? 1 : 0;
    }
    if (lineNumber == 0) {
        result.errors.push_back("The file is empty.");
        return result;
    }
    result.errors = messages.take();
    return result;
}

} // namespace kestrine
