#include "import/ParserProfiles.h"

#include "util/Text.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>

namespace kestrine {

namespace {

#define KESTRINE_SPACE \
    "[\\t\\n\\v\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]"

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
    explicit CaselessSearch(std::string_view lowerNeedle)
        : m_needle(lowerNeedle)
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

/// A text searched ignoring ASCII case (needles in lower case): in its
/// lower-cased copy where it has one, else by the caseless search.
struct AnyCase {
    const std::string& text;
    const std::string* lower = nullptr;
};

/// Calls f(searched text, search for `needle`) on the lower-cased copy or on
/// the text itself; the two give the same answers.
template <typename F>
auto searchAnyCase(AnyCase s, std::string_view needle, F f)
{
    if (s.lower) {
        return f(*s.lower, ExactSearch{needle});
    }
    return f(s.text, CaselessSearch(needle));
}

bool contains(const std::string& haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string::npos;
}

bool contains(AnyCase haystack, std::string_view needle)
{
    return searchAnyCase(haystack, needle, [](const std::string& t, const auto& search) {
        return search.find(t, 0) != std::string_view::npos;
    });
}

bool startsWith(AnyCase s, std::string_view prefix)
{
    return s.text.size() >= prefix.size()
           && text::equalsIgnoreCase(std::string_view(s.text).substr(0, prefix.size()), prefix);
}

// The host's line terminators for a multi-line "^": LF, CR, U+2028, U+2029.
size_t terminatorLengthAt(const std::string& s, size_t i)
{
    if (s[i] == '\n' || s[i] == '\r') {
        return 1;
    }
    if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80
        && (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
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
    // Looks back a whole three-byte separator: for at = 5 it tests bytes 2 to 4.
    return at >= 3 && terminatorLengthAt(s, at - 3) == 3;
}

// A tab does not end a line, so in flattened grid text a cell followed by another on its row is
// not at a line end.
bool isLineEnd(const std::string& s, size_t at)
{
    return at >= s.size() || terminatorLengthAt(s, at) > 0;
}

// Both look only where the text occurs, so a table of millions of cells is
// searched at the speed of a substring search.
bool lineStartsWith(AnyCase s, std::string_view prefix)
{
    return searchAnyCase(s, prefix, [](const std::string& t, const auto& search) {
        for (size_t at = search.find(t, 0); at != std::string::npos; at = search.find(t, at + 1)) {
            if (isLineStart(t, at)) {
                return true;
            }
        }
        return false;
    });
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

// The underscore counts as part of a word, so "ID1_a" does not contain the whole word "ID1", while
// the tabs and newlines between cells do end a word.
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
    return searchAnyCase(s, word, [](const std::string& t, const auto& search) { return wholeWordBy(t, search); });
}

/// Gen5's "Read 1:450": the word "read" in any case, digits, ":" and three
/// digits, with any spaces between; the pattern is tried only where "read"
/// begins a word.
bool hasGen5Read(AnyCase s)
{
    static const RE2 rest{KESTRINE_SPACE "*\\d+" KESTRINE_SPACE "*:" KESTRINE_SPACE "*\\d{3}\\b"};
    return searchAnyCase(s, "read", [](const std::string& t, const auto& read) {
        const re2::StringPiece whole(t);
        for (size_t at = read.find(t, 0); at != std::string::npos; at = read.find(t, at + 1)) {
            if ((at == 0 || !isWordChar(t[at - 1]))
                && rest.Match(whole, at + 4, whole.size(), RE2::ANCHOR_START, nullptr, 0)) {
                return true;
            }
        }
        return false;
    });
}

// Every signature text a profile, a refinement or the import's extra
// signatures look for.
enum Signature : size_t {
    // gen5
    SoftwareVersion,
    ExperimentFilePath,
    PlateNumber,
    Gen5Read,
    // softmax, and its refinement
    BlocksLine,
    PlateLine,
    TildeEnd,
    PathCheck,
    // magellan
    MagellanWord,
    DateOfMeasurement,
    EmptyAngleLine,
    // skanit
    SkanItWord,
    SessionInformation,
    PhotometricWord,
    // clariostar
    MarsWord,
    TestnameWord,
    Id1Word,
    // cfx
    WellWord,
    FluorAnyCase,
    CqWord,
    CtWord,
    CTWord,
    ContentAnyCase,
    // quantstudio
    BlockType,
    ResultsSection,
    // the import's extra signatures
    TestNameSpaced,
    BmgPath,
    ResultsOfPhotometric,
    SkaxName,
    MeasurementResultsFirst,
    Gen5WellTable,
    CycleFirst,
    ZeroSeconds,
    XfluorWord,
    ContentWord,
    SampleWord,
    TecanIControl,
    SparkControlWord,
    signatureCount
};

// Whether `s` occurs in one part of the grid's text; `first` is the part
// the text begins with.
bool occursIn(Signature s, const std::string& t, const std::string* lower, bool first)
{
    const AnyCase any{t, lower};
    switch (s) {
    case SoftwareVersion: return contains(any, "software version");
    case ExperimentFilePath: return contains(any, "experiment file path");
    case PlateNumber: return contains(any, "plate number");
    case Gen5Read: return hasGen5Read(any);
    case BlocksLine: return contains(any, "##blocks=");
    case PlateLine: return lineStartsWith(any, "plate:");
    case TildeEnd: return contains(t, "~End");
    case PathCheck: return contains(any, "pathcheck");
    case MagellanWord: return contains(any, "magellan");
    case DateOfMeasurement: return contains(any, "date of measurement");
    case EmptyAngleLine: return lineEquals(t, "<>");
    case SkanItWord: return contains(any, "skanit");
    case SessionInformation: return contains(any, "session information");
    case PhotometricWord: return contains(any, "photometric");
    case MarsWord: return wholeWord(t, "MARS");
    case TestnameWord: return contains(any, "testname");
    case Id1Word: return wholeWord(t, "ID1");
    case WellWord: return wholeWord(t, "Well");
    case FluorAnyCase: return wholeWord(any, "fluor");
    case CqWord: return wholeWord(t, "Cq");
    case CtWord: return wholeWord(t, "Ct");
    case CTWord: return wholeWord(t, "CT");
    case ContentAnyCase: return wholeWord(any, "content");
    case BlockType: return contains(any, "block type");
    case ResultsSection: return contains(t, "[Results]");
    case TestNameSpaced: return contains(any, "test name");
    case BmgPath: return contains(any, "\\bmg\\");
    case ResultsOfPhotometric: return contains(any, "results of photometric");
    case SkaxName: return contains(any, ".skax");
    case MeasurementResultsFirst: return first && startsWith(any, "measurement results");
    // Gen5's results table of a well list: "Well ID", "Name", "Well", "Conc/Dil".
    case Gen5WellTable: return contains(t, "Well ID\tName\tWell\tConc/Dil");
    // CFX amplification results: a blank first column, then "Cycle" and the wells.
    case CycleFirst: return first && text::startsWith(t, "\tCycle\tA1\t");
    // Magellan kinetic columns: "Wednesday, August 16, 2023: 16:12:40 / 0 sec / 37.1°C".
    case ZeroSeconds: return contains(any, " / 0 sec / ");
    case XfluorWord: return contains(any, "xfluor");
    case ContentWord: return wholeWord(t, "Content");
    case SampleWord: return wholeWord(t, "Sample");
    case TecanIControl: return contains(any, "tecan i-control");
    case SparkControlWord: return contains(any, "sparkcontrol");
    case signatureCount: break;
    }
    return false;
}

} // namespace

bool Signatures::has(size_t signature) const
{
    return found[signature];
}

namespace {

// The signatures each profile decides on, in the profiles' order; the last
// list, tried in place of "generic", holds the import's extra signatures.
const std::vector<std::vector<Signature>>& signaturesByProfile()
{
    static const std::vector<std::vector<Signature>> lists = {
        {SoftwareVersion, ExperimentFilePath, PlateNumber, Gen5Read},
        {BlocksLine, PlateLine, TildeEnd, PathCheck},
        {MagellanWord, DateOfMeasurement, EmptyAngleLine},
        {SkanItWord, SessionInformation, PhotometricWord},
        {MarsWord, TestnameWord, Id1Word},
        {WellWord, FluorAnyCase, CqWord, CtWord, CTWord, ContentAnyCase},
        {BlockType, ResultsSection, CTWord, CqWord},
        {TestNameSpaced, BmgPath, ResultsOfPhotometric, SkaxName, MeasurementResultsFirst, Gen5WellTable, CycleFirst,
         ZeroSeconds, XfluorWord, ContentWord, SampleWord, TecanIControl, SparkControlWord},
    };
    return lists;
}

void noRefinement(std::vector<DetectedBlock>&, const RawGrid&, const Signatures&) {}

void softmaxRefinement(std::vector<DetectedBlock>& blocks, const RawGrid&, const Signatures& found)
{
    if (!found.has(PathCheck)) {
        return;
    }
    for (auto& block : blocks) {
        block.notes.push_back("SoftMax Pro PathCheck (path-length correction) may already be applied to these values.");
    }
}

void cfxRefinement(std::vector<DetectedBlock>& blocks, const RawGrid& grid, const Signatures&)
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

// The plate the run's block holds: "* Block Type = 384-Well Block" in a text
// export, a "Block Type" cell beside its value in a workbook.
std::optional<PlateFormat> quantStudioBlockFormat(const RawGrid& grid)
{
    const size_t rows = std::min<size_t>(grid.size(), 80);
    for (size_t r = 0; r < rows; ++r) {
        const std::string_view first = text::trimView(cellAt(grid, static_cast<long long>(r), 0));
        std::string_view value;
        if (text::startsWith(first, "* Block Type")) {
            const size_t equals = first.find('=');
            value = equals == std::string_view::npos ? std::string_view() : first.substr(equals + 1);
        } else if (first == "Block Type") {
            value = text::trimView(cellAt(grid, static_cast<long long>(r), 1));
        } else {
            continue;
        }
        // The first whole number that is a plate: "Fast 96-Well Block (0.1mL)".
        for (size_t i = 0; i < value.size();) {
            if (!text::isDigit(value[i])) {
                ++i;
                continue;
            }
            size_t j = i;
            long long n = 0;
            while (j < value.size() && text::isDigit(value[j]) && n < 100000) {
                n = n * 10 + (value[j++] - '0');
            }
            const bool whole = (i == 0 || value[i - 1] != '.') && (j == value.size() || value[j] != '.');
            if (whole && isPlateFormat(n)) {
                return static_cast<PlateFormat>(n);
            }
            i = j;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Blocks whose wells all lie in the first rows and columns (a run that used
// A1 to A8 of a 384-well block) read as the smallest plate holding them: the
// block type the export names is the plate.
void quantStudioRefinement(std::vector<DetectedBlock>& blocks, const RawGrid& grid, const Signatures&)
{
    const std::optional<PlateFormat> plate = quantStudioBlockFormat(grid);
    if (!plate) {
        return;
    }
    const PlateDimensions to = plateDimensions(*plate);
    for (DetectedBlock& block : blocks) {
        if (block.format == *plate || !isPlateFormat(block.format)) {
            continue;
        }
        const PlateDimensions from = plateDimensions(block.format);
        if (from.rows > to.rows || from.cols > to.cols) {
            continue;
        }
        // NOLINTNEXTLINE(bugprone-integer-division): the well's row, a whole number by intent
        auto moved = [&](int well) { return rowColToIndex(well / from.cols, well % from.cols, *plate); };
        std::vector<std::optional<double>> values(static_cast<size_t>(wellCount(*plate)));
        for (size_t w = 0; w < block.values.size(); ++w) {
            values[static_cast<size_t>(moved(static_cast<int>(w)))] = block.values[w];
        }
        for (CellFlag& flag : block.flags) {
            flag.well = moved(flag.well);
        }
        block.notes.push_back("The export names a " + std::to_string(*plate) + "-well block: the wells read as a "
                              + std::to_string(*plate) + "-well plate.");
        block.values = std::move(values);
        block.format = *plate;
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
    profiles.push_back(
        {"gen5", v,
         [](const Signatures& f) {
             return count({f.has(SoftwareVersion), f.has(ExperimentFilePath), f.has(PlateNumber), f.has(Gen5Read)})
                    >= 2;
         },
         noRefinement});
    profiles.push_back({"softmax", v,
                        [](const Signatures& f) {
                            return count({f.has(BlocksLine), f.has(PlateLine), f.has(TildeEnd)}) >= 2;
                        },
                        softmaxRefinement});
    profiles.push_back({"magellan", v,
                        [](const Signatures& f) {
                            return count({f.has(MagellanWord), f.has(DateOfMeasurement), f.has(EmptyAngleLine)}) >= 2;
                        },
                        noRefinement});
    profiles.push_back({"skanit", v,
                        [](const Signatures& f) {
                            return count({f.has(SkanItWord), f.has(SessionInformation), f.has(PhotometricWord)}) >= 2;
                        },
                        noRefinement});
    profiles.push_back({"clariostar", v,
                        [](const Signatures& f) {
                            return count({f.has(MarsWord), f.has(TestnameWord), f.has(Id1Word)}) >= 2;
                        },
                        noRefinement});
    profiles.push_back({"cfx", v,
                        [](const Signatures& f) {
                            const bool cqCt = f.has(CqWord) || f.has(CtWord) || f.has(CTWord);
                            return count({f.has(WellWord), f.has(FluorAnyCase), cqCt, f.has(ContentAnyCase)}) >= 3;
                        },
                        cfxRefinement});
    profiles.push_back(
        {"quantstudio", v,
         [](const Signatures& f) {
             return count({f.has(BlockType), f.has(ResultsSection), f.has(CTWord) || f.has(CqWord)}) >= 2;
         },
         quantStudioRefinement});
    profiles.push_back({"generic", v, [](const Signatures&) { return true; }, noRefinement});
    return profiles;
}

// Whether the grid's text may be cut at the end of `part` (a row boundary)
// without cutting a signature in two. No signature text holds a line end
// except Gen5's "Read 1:450", whose spaces may: the cut waits while the part
// ends in "read" and then only spaces, digits and colons (any byte past
// ASCII counted as a possible space).
bool mayCutAfter(const std::string& part)
{
    size_t end = part.size();
    while (end > 0) {
        const char c = part[end - 1];
        const bool continues = text::isDigit(c) || c == ':' || c == ' ' || (c >= '\t' && c <= '\r')
                               || static_cast<unsigned char>(c) >= 0x80;
        if (!continues) {
            break;
        }
        --end;
    }
    return end < 4 || !text::equalsIgnoreCase(std::string_view(part).substr(end - 4, 4), "read");
}

/// The grid's text is searched this much at a time.
constexpr size_t signaturePartBytes = 1 << 20;

} // namespace

void appendRowText(std::string& out, const RawRow& row)
{
    const auto stored = row.stored();
    for (size_t c = 0; c < stored.size(); ++c) {
        if (c > 0) {
            out.push_back('\t');
        }
        out += stored[c];
    }
    // The blank cells after the stored ones are their separators alone.
    if (row.size() > 0) {
        out.append(row.size() - std::max<size_t>(stored.size(), 1), '\t');
    }
}

std::string gridText(const RawGrid& grid)
{
    std::string out;
    for (size_t r = 0; r < grid.size(); ++r) {
        if (r > 0) {
            out.push_back('\n');
        }
        appendRowText(out, grid[r]);
    }
    return out;
}

const std::vector<ParserProfile>& parserProfiles()
{
    // Built on first use and never changed afterwards, so references and pointers to its entries
    // stay valid for callers to keep.
    static const std::vector<ParserProfile> profiles = buildProfiles();
    return profiles;
}

Signatures findSignatures(std::string_view text)
{
    Signatures found;
    const std::string whole(text);
    for (size_t s = 0; s < signatureCount; ++s) {
        found.found[s] = occursIn(static_cast<Signature>(s), whole, nullptr, true);
    }
    return found;
}

// The text is built a part at a time, each part whole rows, and each part is
// searched only for what can still change the choice: once a profile has
// its signatures, the ones of the profiles after it no longer matter.
Signatures findSignatures(const RawGrid& grid)
{
    const auto& profiles = parserProfiles();
    const auto& lists = signaturesByProfile();
    Signatures found;
    auto search = [&](const std::string& part, bool first) {
        // A part of ordinary size is searched in its lower-cased copy, the
        // fastest; one long row is searched in place.
        const bool copy = part.size() <= 2 * signaturePartBytes;
        const std::string lower = copy ? text::toLower(part) : std::string();
        for (size_t p = 0; p < lists.size(); ++p) {
            for (Signature s : lists[p]) {
                if (!found.found[s] && occursIn(s, part, copy ? &lower : nullptr, first)) {
                    found.found[s] = true;
                }
            }
            if (p + 1 < profiles.size() && profiles[p].detect(found)) {
                return;
            }
        }
    };
    std::string part;
    part.reserve(signaturePartBytes + 4096);
    bool first = true;
    for (size_t r = 0; r < grid.size(); ++r) {
        // A row of tens of megabytes grows the part once, not by doubling.
        size_t rowBytes = grid[r].size();
        for (const auto& cell : grid[r].stored()) {
            rowBytes += cell.size();
        }
        if (part.size() + rowBytes > part.capacity()) {
            part.reserve(part.size() + rowBytes);
        }
        appendRowText(part, grid[r]);
        if (r + 1 == grid.size()) {
            break;
        }
        if (part.size() >= signaturePartBytes && mayCutAfter(part)) {
            search(part, first);
            first = false;
            part.clear();
            if (profiles.front().detect(found)) {
                return found; // the first profile cannot be outdone
            }
        } else {
            part.push_back('\n');
        }
    }
    search(part, first);
    return found;
}

const ParserProfile& selectParserProfile(const Signatures& found)
{
    const auto& profiles = parserProfiles();
    for (size_t i = 0; i + 1 < profiles.size(); ++i) {
        if (profiles[i].detect(found)) {
            return profiles[i];
        }
    }
    return profiles.back();
}

const ParserProfile& selectParserProfile(const RawGrid& grid)
{
    return selectParserProfile(findSignatures(grid));
}

ProfiledBlocks applyParserProfile(std::vector<DetectedBlock> blocks, const RawGrid& grid)
{
    const Signatures found = findSignatures(grid);
    const ParserProfile& profile = selectParserProfile(found);
    profile.refine(blocks, grid, found);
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

// Ties a telltale text to the id of an existing profile, with the wording used in the note shown
// on each block.
struct ExtraSignature {
    const char* profile;
    const char* software;
    std::string sign;
};

std::optional<ExtraSignature> extraSignature(const Signatures& f)
{
    // BMG writes "Test name" where the standard signature expects "Testname".
    const bool testName = f.has(TestNameSpaced);
    const int bmg = (f.has(MarsWord) ? 1 : 0) + (testName || f.has(TestnameWord) ? 1 : 0) + (f.has(Id1Word) ? 1 : 0);
    if (testName && (bmg >= 2 || f.has(BmgPath))) {
        return ExtraSignature{"clariostar", "a BMG LABTECH (CLARIOstar, MARS) export", "Test name"};
    }
    if (f.has(ResultsOfPhotometric)) {
        return ExtraSignature{"skanit", "a SkanIt export", "Results of Photometric"};
    }
    if (f.has(SkaxName)) {
        return ExtraSignature{"skanit", "a SkanIt export", ".skax"};
    }
    if (f.has(MeasurementResultsFirst)) {
        return ExtraSignature{"skanit", "a SkanIt export", "Measurement results"};
    }
    if (f.has(Gen5WellTable)) {
        return ExtraSignature{"gen5", "a Gen5 results table", "Well ID, Name, Well, Conc/Dil"};
    }
    if (f.has(CycleFirst)) {
        return ExtraSignature{"cfx", "a CFX amplification export", "Cycle, A1, A2, ..."};
    }
    if (f.has(ZeroSeconds)) {
        return ExtraSignature{"magellan", "a Tecan Magellan kinetic export", "/ 0 sec /"};
    }
    if (f.has(XfluorWord)) {
        return ExtraSignature{"magellan", "a Tecan export", "XFLUOR"};
    }
    if (f.has(ContentWord) && f.has(SampleWord) && f.has(CqWord)) {
        return ExtraSignature{"cfx", "a CFX plate view", "Content, Sample, Cq"};
    }
    if (f.has(TecanIControl)) {
        return ExtraSignature{"magellan", "a Tecan export", "Tecan i-control"};
    }
    if (f.has(SparkControlWord)) {
        return ExtraSignature{"magellan", "a Tecan export", "SparkControl"};
    }
    return std::nullopt;
}

} // namespace

ProfiledBlocks applyParserProfileForImport(std::vector<DetectedBlock> blocks, const RawGrid& grid)
{
    const Signatures found = findSignatures(grid);
    const ParserProfile* profile = &selectParserProfile(found);
    std::optional<ExtraSignature> extra;
    if (profile->id == "generic") {
        extra = extraSignature(found);
        if (extra) {
            profile = &profileById(extra->profile);
        }
    }
    profile->refine(blocks, grid, found);
    if (profile->id != "generic") {
        for (auto& block : blocks) {
            block.confidence = std::min(1.0, block.confidence + profileBonus);
            if (extra) {
                block.notes.push_back("Recognised as " + std::string(extra->software) + " by the header text \""
                                      + extra->sign + "\".");
            }
        }
    }
    return {profile, std::move(blocks)};
}

} // namespace kestrine
