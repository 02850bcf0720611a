#include "import/ParserProfiles.h"

#include "util/Text.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>

namespace kestrine {

namespace {

#define KESTRINE_SPACE "[\\t\\n\\v\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]"

/// A substring search for `needle` as written.
struct ExactSearch {
    std::string_view needle;
    size_t size() const { return needle.size(); }
    size_t find(std::string_view s, size_t from) const { return s.find(needle, from); }
};

/// A substring search ignoring ASCII case for a lower-case `needle`: it finds
/// what a search of the text's lower-cased copy finds, without the copy
/// (Horspool's shifts keep it at about the speed of an exact search).
class CaselessSearch {
public:
    explicit CaselessSearch(std::string_view lowerNeedle) : m_needle(lowerNeedle)
    {
        m_shift.fill(std::max<size_t>(m_needle.size(), 1));
        for (size_t i = 0; i + 1 < m_needle.size(); ++i) {
            const size_t shift = m_needle.size() - 1 - i;
            m_shift[static_cast<unsigned char>(m_needle[i])] = shift;
            m_shift[static_cast<unsigned char>(text::toUpper(m_needle[i]))] = shift;
        }
    }
    size_t size() const { return m_needle.size(); }
    size_t find(std::string_view s, size_t from) const
    {
        const size_t m = m_needle.size();
        if (m == 0) {
            return from <= s.size() ? from : std::string_view::npos;
        }
        const char last = m_needle[m - 1];
        const std::string_view head = m_needle.substr(0, m - 1);
        for (size_t i = from; i <= s.size() && s.size() - i >= m;) {
            const char c = s[i + m - 1];
            if (text::toLower(c) == last && text::equalsIgnoreCase(s.substr(i, m - 1), head)) {
                return i;
            }
            i += m_shift[static_cast<unsigned char>(c)];
        }
        return std::string_view::npos;
    }

private:
    std::string_view m_needle;
    std::array<size_t, 256> m_shift{};
};

/// The grid's text searched ignoring ASCII case (needles in lower case).
struct AnyCase {
    const std::string& text;
};
AnyCase anyCase(const GridText& t)
{
    return {t.text};
}

bool contains(const std::string& haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string::npos;
}

bool contains(AnyCase haystack, std::string_view needle)
{
    return CaselessSearch(needle).find(haystack.text, 0) != std::string_view::npos;
}

bool startsWith(AnyCase s, std::string_view prefix)
{
    return s.text.size() >= prefix.size() && text::equalsIgnoreCase(std::string_view(s.text).substr(0, prefix.size()), prefix);
}

// The host's line terminators for a multi-line "^": LF, CR, U+2028, U+2029.
size_t terminatorLengthAt(const std::string& s, size_t i)
{
    if (s[i] == '\n' || s[i] == '\r') {
        return 1;
    }
    if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
        return 3;
    }
    return 0;
}

bool isLineStart(const std::string& s, size_t at)
{
    if (at == 0) {
        return true;
    }
    if (s[at - 1] == '\n' || s[at - 1] == '\r') {
        return true;
    }
    return at >= 3 && terminatorLengthAt(s, at - 3) == 3;
}

bool isLineEnd(const std::string& s, size_t at)
{
    return at >= s.size() || terminatorLengthAt(s, at) > 0;
}

// Both look only where the text occurs, so a table of millions of cells is
// searched at the speed of a substring search.
bool lineStartsWith(AnyCase s, std::string_view prefix)
{
    const CaselessSearch search(prefix);
    for (size_t at = search.find(s.text, 0); at != std::string::npos; at = search.find(s.text, at + 1)) {
        if (isLineStart(s.text, at)) {
            return true;
        }
    }
    return false;
}

bool lineEquals(const std::string& s, std::string_view whole)
{
    for (size_t at = s.find(whole); at != std::string::npos; at = s.find(whole, at + 1)) {
        if (isLineStart(s, at) && isLineEnd(s, at + whole.size())) {
            return true;
        }
    }
    return false;
}

bool isWordChar(char c)
{
    return text::isDigit(c) || text::isAsciiLetter(c) || c == '_';
}

/// `word` standing alone, between ASCII word boundaries: a "\bword\b"
/// search by substring search.
template <typename Search>
bool wholeWordBy(const std::string& s, const Search& search)
{
    const size_t n = search.size();
    for (size_t at = search.find(s, 0); at != std::string::npos; at = search.find(s, at + 1)) {
        const bool before = at == 0 || !isWordChar(s[at - 1]);
        const bool after = at + n >= s.size() || !isWordChar(s[at + n]);
        if (before && after) {
            return true;
        }
    }
    return false;
}

bool wholeWord(const std::string& s, std::string_view word)
{
    return wholeWordBy(s, ExactSearch{word});
}

bool wholeWord(AnyCase s, std::string_view word)
{
    return wholeWordBy(s.text, CaselessSearch(word));
}

/// Gen5's "Read 1:450": the word "read" in any case, digits, ":" and three
/// digits, with any spaces between; the pattern is tried only where "read"
/// begins a word.
bool hasGen5Read(AnyCase s)
{
    static const RE2 rest{KESTRINE_SPACE "*\\d+" KESTRINE_SPACE "*:" KESTRINE_SPACE "*\\d{3}\\b"};
    const re2::StringPiece whole(s.text);
    const CaselessSearch read("read");
    for (size_t at = read.find(s.text, 0); at != std::string::npos; at = read.find(s.text, at + 1)) {
        if ((at == 0 || !isWordChar(s.text[at - 1])) &&
            rest.Match(whole, at + 4, whole.size(), RE2::ANCHOR_START, nullptr, 0)) {
            return true;
        }
    }
    return false;
}

void noRefinement(std::vector<DetectedBlock>&, const RawGrid&, const GridText&) {}

void softmaxRefinement(std::vector<DetectedBlock>& blocks, const RawGrid&, const GridText& text)
{
    if (!contains(anyCase(text), "pathcheck")) {
        return;
    }
    for (auto& block : blocks) {
        block.notes.push_back("SoftMax Pro PathCheck (path-length correction) may already be applied to these values.");
    }
}

void cfxRefinement(std::vector<DetectedBlock>& blocks, const RawGrid& grid, const GridText&)
{
    for (auto& block : blocks) {
        if (block.shape != "long") {
            continue;
        }
        const int header = block.region.r0;
        if (header < 0 || static_cast<size_t>(header) >= grid.size()) {
            continue;
        }
        const auto& row = grid[static_cast<size_t>(header)];
        for (size_t c = 0; c < row.size(); ++c) {
            if (text::toLower(text::trimView(row[c])) != "target") {
                continue;
            }
            std::string target = text::trim(cellAt(grid, header + 1, static_cast<long long>(c)));
            if (!target.empty() && block.label) {
                block.label = *block.label + " (" + target + ")";
                block.notes.push_back("Target column identifies this read as \"" + target + "\".");
            }
            break;
        }
    }
}

int count(std::initializer_list<bool> hits)
{
    return static_cast<int>(std::count(hits.begin(), hits.end(), true));
}

std::vector<ParserProfile> buildProfiles()
{
    const std::string v = "1.0.0";
    std::vector<ParserProfile> profiles;
    profiles.push_back({"gen5", v,
                        [](const GridText& t) {
                            return count({contains(anyCase(t), "software version"), contains(anyCase(t), "experiment file path"),
                                          contains(anyCase(t), "plate number"), hasGen5Read(anyCase(t))}) >= 2;
                        },
                        noRefinement});
    profiles.push_back({"softmax", v,
                        [](const GridText& t) {
                            return count({contains(anyCase(t), "##blocks="), lineStartsWith(anyCase(t), "plate:"),
                                          contains(t.text, "~End")}) >= 2;
                        },
                        softmaxRefinement});
    profiles.push_back({"magellan", v,
                        [](const GridText& t) {
                            return count({contains(anyCase(t), "magellan"), contains(anyCase(t), "date of measurement"),
                                          lineEquals(t.text, "<>")}) >= 2;
                        },
                        noRefinement});
    profiles.push_back({"skanit", v,
                        [](const GridText& t) {
                            return count({contains(anyCase(t), "skanit"), contains(anyCase(t), "session information"),
                                          contains(anyCase(t), "photometric")}) >= 2;
                        },
                        noRefinement});
    profiles.push_back({"clariostar", v,
                        [](const GridText& t) {
                            return count({wholeWord(t.text, "MARS"), contains(anyCase(t), "testname"),
                                          wholeWord(t.text, "ID1")}) >= 2;
                        },
                        noRefinement});
    profiles.push_back({"cfx", v,
                        [](const GridText& t) {
                            const bool cqCt = wholeWord(t.text, "Cq") || wholeWord(t.text, "Ct") || wholeWord(t.text, "CT");
                            return count({wholeWord(t.text, "Well"), wholeWord(anyCase(t), "fluor"), cqCt,
                                          wholeWord(anyCase(t), "content")}) >= 3;
                        },
                        cfxRefinement});
    profiles.push_back({"quantstudio", v,
                        [](const GridText& t) {
                            return count({contains(anyCase(t), "block type"), contains(t.text, "[Results]"),
                                          wholeWord(t.text, "CT") || wholeWord(t.text, "Cq")}) >= 2;
                        },
                        noRefinement});
    profiles.push_back({"generic", v, [](const GridText&) { return true; }, noRefinement});
    return profiles;
}

} // namespace

GridText gridText(const RawGrid& grid)
{
    GridText out;
    size_t size = 0;
    for (const auto& row : grid) {
        for (const auto& cell : row.stored()) {
            size += cell.size();
        }
        size += row.size() + 1;
    }
    out.text.reserve(size);
    for (size_t r = 0; r < grid.size(); ++r) {
        if (r > 0) {
            out.text.push_back('\n');
        }
        const auto& row = grid[r];
        const auto stored = row.stored();
        for (size_t c = 0; c < stored.size(); ++c) {
            if (c > 0) {
                out.text.push_back('\t');
            }
            out.text += stored[c];
        }
        // The blank cells after the stored ones are their separators alone.
        if (row.size() > 0) {
            out.text.append(row.size() - std::max<size_t>(stored.size(), 1), '\t');
        }
    }
    return out;
}

const std::vector<ParserProfile>& parserProfiles()
{
    static const std::vector<ParserProfile> profiles = buildProfiles();
    return profiles;
}

const ParserProfile& selectParserProfile(const GridText& text)
{
    const auto& profiles = parserProfiles();
    for (size_t i = 0; i + 1 < profiles.size(); ++i) {
        if (profiles[i].detect(text)) {
            return profiles[i];
        }
    }
    return profiles.back();
}

const ParserProfile& selectParserProfile(const RawGrid& grid)
{
    return selectParserProfile(gridText(grid));
}

ProfiledBlocks applyParserProfile(std::vector<DetectedBlock> blocks, const RawGrid& grid)
{
    const GridText text = gridText(grid);
    const ParserProfile& profile = selectParserProfile(text);
    profile.refine(blocks, grid, text);
    if (profile.id != "generic") {
        for (auto& block : blocks) {
            block.confidence = std::min(1.0, block.confidence + profileBonus);
        }
    }
    return {&profile, std::move(blocks)};
}

namespace {

// Signatures real exports carry where the standard ones miss them.
const ParserProfile& profileById(std::string_view id)
{
    for (const auto& p : parserProfiles()) {
        if (p.id == id) {
            return p;
        }
    }
    return parserProfiles().back();
}

struct ExtraSignature {
    const char* profile;
    const char* software;
    std::string sign;
};

std::optional<ExtraSignature> extraSignature(const GridText& t)
{
    // BMG writes "Test name" where the standard signature expects "Testname".
    const bool testName = contains(anyCase(t), "test name");
    const int bmg = (wholeWord(t.text, "MARS") ? 1 : 0) + (testName || contains(anyCase(t), "testname") ? 1 : 0) +
                    (wholeWord(t.text, "ID1") ? 1 : 0);
    const bool bmgPath = contains(anyCase(t), "\\bmg\\");
    if (testName && (bmg >= 2 || bmgPath)) {
        return ExtraSignature{"clariostar", "a BMG LABTECH (CLARIOstar, MARS) export", "Test name"};
    }
    if (contains(anyCase(t), "results of photometric")) {
        return ExtraSignature{"skanit", "a SkanIt export", "Results of Photometric"};
    }
    if (contains(anyCase(t), ".skax")) {
        return ExtraSignature{"skanit", "a SkanIt export", ".skax"};
    }
    if (startsWith(anyCase(t), "measurement results")) {
        return ExtraSignature{"skanit", "a SkanIt export", "Measurement results"};
    }
    // Gen5's results table of a well list: "Well ID", "Name", "Well", "Conc/Dil".
    if (contains(t.text, "Well ID\tName\tWell\tConc/Dil")) {
        return ExtraSignature{"gen5", "a Gen5 results table", "Well ID, Name, Well, Conc/Dil"};
    }
    // CFX amplification results: a blank first column, then "Cycle" and the wells.
    if (text::startsWith(t.text, "\tCycle\tA1\t")) {
        return ExtraSignature{"cfx", "a CFX amplification export", "Cycle, A1, A2, ..."};
    }
    // Magellan kinetic columns: "Wednesday, August 16, 2023: 16:12:40 / 0 sec / 37.1°C".
    if (contains(anyCase(t), " / 0 sec / ")) {
        return ExtraSignature{"magellan", "a Tecan Magellan kinetic export", "/ 0 sec /"};
    }
    if (contains(anyCase(t), "xfluor")) {
        return ExtraSignature{"magellan", "a Tecan export", "XFLUOR"};
    }
    if (wholeWord(t.text, "Content") && wholeWord(t.text, "Sample") && wholeWord(t.text, "Cq")) {
        return ExtraSignature{"cfx", "a CFX plate view", "Content, Sample, Cq"};
    }
    if (contains(anyCase(t), "tecan i-control")) {
        return ExtraSignature{"magellan", "a Tecan export", "Tecan i-control"};
    }
    if (contains(anyCase(t), "sparkcontrol")) {
        return ExtraSignature{"magellan", "a Tecan export", "SparkControl"};
    }
    return std::nullopt;
}

} // namespace

ProfiledBlocks applyParserProfileForImport(std::vector<DetectedBlock> blocks, const RawGrid& grid)
{
    const GridText text = gridText(grid);
    const ParserProfile* profile = &selectParserProfile(text);
    std::optional<ExtraSignature> extra;
    if (profile->id == "generic") {
        extra = extraSignature(text);
        if (extra) {
            profile = &profileById(extra->profile);
        }
    }
    profile->refine(blocks, grid, text);
    if (profile->id != "generic") {
        for (auto& block : blocks) {
            block.confidence = std::min(1.0, block.confidence + profileBonus);
            if (extra) {
                block.notes.push_back("Recognised as " + std::string(extra->software) + " by the header text \"" +
                                      extra->sign + "\".");
            }
        }
    }
    return {profile, std::move(blocks)};
}

} // namespace kestrine
