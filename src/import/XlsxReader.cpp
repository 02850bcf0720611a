/*
 * Turns the bytes of an .xlsx workbook into named grids of cell text. The zip directory is weighed
 * against the unpacking limits before any part is unpacked. The package relationships then lead to
 * the workbook part, and its own relationships to the sheets, shared strings and styles. Strings
 * and styles are loaded before the sheets, because cells refer to both by position. One budget
 * runs through the sheets in workbook order: a breach in the first sheet fails the import, while a
 * breach in a later one ends the list before it.
 */
#include "import/DelimitedText.h"
#include "import/NumberFormatRenderer.h"
#include "import/Spreadsheet.h"

#include "util/Error.h"
#include "util/Text.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace kestrine {

namespace {

/// Whether a plain number format ("0.00", "#,##0.0", "0") shows the number
/// with fewer digits than it holds: a reader writes 0.097 in a cell formatted
/// "0.00", and the reading is 0.097, not the 0.10 on screen.
bool roundsAwayDigits(std::string_view code, double number)
{
    // Infinities and NaN have no digits to compare, and an empty code is no plain format.
    if (code.empty() || !std::isfinite(number)) {
        return false;
    }
    // One other character, as in "0.0%", "0.00E+00" or a date code, means the shown text is not
    // simply the number's digits, so reading it back would prove nothing.
    for (char ch : code) {
        if (ch != '0' && ch != '#' && ch != ',' && ch != '.') {
            return false;
        }
    }
    // The number is rendered, stripped of its grouping commas and parsed again; any difference
    // means digits were lost. 1234.5 under "#,##0.0" shows "1,234.5", which reads back as 1234.5,
    // so the format is kept. Shown text that does not parse completely counts as lost digits too.
    std::string shown = renderNumberFormat(number, code);
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    double back = 0;
    auto [ptr, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), back);
    return ec != std::errc() || ptr != shown.data() + shown.size() || back != number;
}

/// The shortest text that reads back as the number.
std::string shortestNumberText(double number)
{
    // The shortest form of a double takes at most 24 characters, so the buffer has room to spare.
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return ec == std::errc() ? std::string(buffer, ptr) : formatGeneral(number);
}

const char* const kDamaged = "This file is not a readable .xlsx workbook: the archive is damaged.";

[[noreturn]] void damaged(const std::string& what)
{
    fail("This file is not a readable .xlsx workbook: " + what);
}

/// XML text is UTF-8 by rule, but a damaged or hand-made part can carry
/// other bytes; each invalid byte becomes U+FFFD, so every cell is text that
/// the workbook file and the library store (and hash) exactly as read.
std::string validUtf8(std::string s)
{
    if (text::isValidUtf8(s)) {
        return s;
    }
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        const auto cp = text::decodeUtf8At(s, i);
        // A value of U+FFFD with length 1 marks an invalid byte. A real U+FFFD in the text takes
        // three bytes, so it goes to the other branch and is copied as it stands.
        if (cp.value == 0xFFFD && cp.length == 1) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(s, i, cp.length);
        }
        i += cp.length;
    }
    return out;
}

// Owns the open zip handle, which is why it cannot be copied. Parts are unpacked one at a time, on
// request, by read().
class Archive {
public:
    // The zip source refers to the caller's bytes without copying or owning them (the 0 argument),
    // so they must outlive the Archive.
    explicit Archive(std::string_view bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (!source) {
            zip_error_fini(&error);
            fail(kDamaged);
        }
        zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_error_fini(&error);
        if (!zip_) {
            // Only a successful open takes over the source; after a failed one it still has to be
            // freed here.
            zip_source_free(source);
            fail(kDamaged);
        }
        // Bound everything up front from the directory: the total the
        // entries declare, and each entry's compression ratio. The
        // destructor does not run when the constructor throws, so a refusal
        // closes the archive first.
        auto refuse = [this](const char* message) {
            // The handle is opened for reading only, so it is discarded, not closed with a
            // write-back.
            zip_discard(zip_);
            zip_ = nullptr;
            fail(message);
        };
        zip_int64_t count = zip_get_num_entries(zip_, 0);
        unsigned long long total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
                continue;
            }
            // An entry that declares no size cannot be counted here; read() treats such an entry
            // as absent.
            if ((st.valid & ZIP_STAT_SIZE) == 0) {
                continue;
            }
            total += st.size;
            if (total > maxUnpackedBytes) {
                refuse("This workbook is too large to import: its contents would unpack to more than 256 MiB.");
            }
            // Entries up to 1 MiB are exempt from the ratio, since small repetitive parts can
            // compress extremely well. A compressed size of 0 counts as 1, so an entry claiming to
            // hold data in no bytes is still measured.
            if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > (1u << 20)
                && static_cast<double>(st.size)
                       > maxCompressionRatio * static_cast<double>(std::max<zip_uint64_t>(st.comp_size, 1))) {
                refuse("This workbook cannot be imported: its archive is compressed beyond any plausible ratio.");
            }
        }
    }
    ~Archive()
    {
        if (zip_) {
            zip_discard(zip_);
        }
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    /// The entry's bytes, or none when it is absent. Reads at most the
    /// declared size; a longer stream is damage.
    std::optional<std::string> read(const std::string& name)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip_, name.c_str(), ZIP_FL_ENC_GUESS, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
            return std::nullopt;
        }
        zip_file_t* file = zip_fopen(zip_, name.c_str(), 0);
        if (!file) {
            damaged(name + " cannot be read.");
        }
        // Closes the entry on every way out, including the exceptions thrown by damaged().
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(file, zip_fclose);
        std::string out;
        out.resize(static_cast<size_t>(st.size));
        size_t got = 0;
        // One zip_fread may return less than was asked for, so reading goes on until the declared
        // size is filled or the stream ends early.
        while (got < out.size()) {
            zip_int64_t n = zip_fread(file, out.data() + got, out.size() - got);
            if (n < 0) {
                damaged(name + " cannot be read.");
            }
            if (n == 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        char extra = 0;
        // At the true end this extra read gives 0. A result of 1 is data past the declared size
        // and -1 is a read error; both are refused, as is a stream that ended short.
        if (got != out.size() || zip_fread(file, &extra, 1) != 0) {
            damaged(name + " cannot be read.");
        }
        return out;
    }

private:
    zip_t* zip_ = nullptr;
};

// Drops the namespace prefix, so "x:row" and "row" both match "row" whichever prefix the writing
// program chose.
std::string_view localName(const char* name)
{
    std::string_view s(name);
    size_t colon = s.find(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Visits direct children in document order. A return inside the callback only moves on to the next
// child; leaving the loop early takes an exception.
template <typename F>
void forChildren(const pugi::xml_node& node, std::string_view name, F f)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && localName(child.name()) == name) {
            f(child);
        }
    }
}

// The first matching child, or a null node. pugixml lets a null node be searched and read as if
// empty, so calls can be nested without testing each level.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c.name()) == name) {
            return c;
        }
    }
    return {};
}

// DTDs are never processed and no external entity is ever fetched: pugixml
// skips the document type declaration and knows only the predefined entities.
void parseXml(pugi::xml_document& doc, std::string& buffer, const std::string& part)
{
    // Whitespace-only text is kept, or a string item holding just a space would come out empty.
    // Parsing happens in place: the buffer is altered and the nodes point into it, so it must stay
    // alive and untouched as long as the document is used.
    unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_doctype;
    pugi::xml_parse_result result = doc.load_buffer_inplace(buffer.data(), buffer.size(), options, pugi::encoding_utf8);
    if (!result) {
        damaged(part + " is not well-formed.");
    }
}

// "_x000D_" escapes of OOXML strings.
std::string unescapeOoxml(const std::string& s)
{
    if (s.find("_x") == std::string::npos) {
        return s;
    }
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape is seven characters, from i to i + 6, and all four in the middle must be hex
        // digits; anything else is copied literally. In "_x005F_x000D_" the first seven become "_"
        // and scanning resumes at "x000D_", which has no opening underscore left, so the result is
        // the literal text "_x000D_".
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            unsigned value = 0;
            auto [ptr, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, value, 16);
            if (ec == std::errc() && ptr == s.data() + i + 6) {
                text::appendUtf8(out, static_cast<char32_t>(value));
                i += 6;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// The text of a shared or inline string: its <t>, or the <t> of its runs,
// leaving out phonetic runs.
std::string stringItemText(const pugi::xml_node& item)
{
    // Only <t> and <r> children are visited, which is what leaves the phonetic <rPh> runs out.
    // Escapes are decoded after the runs are joined.
    std::string out;
    forChildren(item, "t", [&](const pugi::xml_node& t) { out += t.text().get(); });
    forChildren(item, "r", [&](const pugi::xml_node& r) {
        forChildren(r, "t", [&](const pugi::xml_node& t) { out += t.text().get(); });
    });
    return unescapeOoxml(out);
}

// The relationship prefix need not be "r", so an attribute with any prefix and the local name "id"
// is accepted. The colon is required, which keeps the sheet's own "sheetId" from matching.
std::string relationshipId(const pugi::xml_node& node)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name(a.name());
        if (name == "r:id" || (name.size() > 3 && name.substr(name.size() - 3) == ":id")) {
            return a.value();
        }
    }
    return {};
}

// Gives the archive's entry name for a relationship target. With base "xl/",
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and "../a.xml" becomes "a.xml"; a
// target with a leading slash counts from the archive root and ignores the base. A ".." above the
// root is dropped.
std::string resolveTarget(const std::string& base, const std::string& target)
{
    if (!target.empty() && target[0] == '/') {
        return target.substr(1);
    }
    std::string path = base + target;
    // Resolve "../" segments.
    std::vector<std::string> parts;
    for (const auto& segment : text::split(path, '/')) {
        if (segment == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!segment.empty() && segment != ".") {
            parts.push_back(segment);
        }
    }
    return text::join(parts, "/");
}

// Resolves a cell's number format in two steps: its style index gives a format id, and the id
// gives a code. With ids {0, 164} and 164 defined as "0.000", style 1 yields "0.000". A style
// index out of range falls back to id 0, and the workbook's own definition of an id goes before
// the built-in one.
struct Styles {
    std::vector<int> formatIdOfStyle;
    std::map<int, std::string> customFormats;
    std::string codeFor(long long styleIndex) const
    {
        int id = 0;
        if (styleIndex >= 0 && static_cast<size_t>(styleIndex) < formatIdOfStyle.size()) {
            id = formatIdOfStyle[static_cast<size_t>(styleIndex)];
        }
        auto it = customFormats.find(id);
        return it != customFormats.end() ? it->second : builtInNumberFormat(id);
    }
};

// "AB12" → column 27 (0-based), or none.
std::optional<long long> columnOfReference(std::string_view ref)
{
    // Letters are digits of base 26 with A as 1, not 0: "AB" is 1 * 26 + 2 = 28, less one for the
    // 0-based result. Reading stops at the first character that is not a letter, so the row number
    // is ignored.
    long long col = 0;
    size_t i = 0;
    while (i < ref.size() && text::isAsciiLetter(ref[i])) {
        col = col * 26 + (text::toUpper(ref[i]) - 'A' + 1);
        // Stopping here also keeps a long run of letters from overflowing the sum.
        if (col > maxSheetColumns) {
            return maxSheetColumns; // beyond the limits: caught by the caller
        }
        ++i;
    }
    if (i == 0) {
        return std::nullopt;
    }
    return col - 1;
}

// One sheet's grid, taken from the workbook's budget.
RawGrid readSheet(std::string& xml, const std::string& part, const std::vector<std::string>& sharedStrings,
                  const Styles& styles, bool date1904, WorkbookBudget& budget)
{
    pugi::xml_document doc;
    parseXml(doc, xml, part);
    // A part with another root element, such as a chart sheet, has no sheetData and gives an empty
    // grid.
    pugi::xml_node data = child(child(doc, "worksheet"), "sheetData");
    RawGrid grid;
    size_t widest = 0;
    long long nextRow = 0;
    auto outside = []() { fail("This sheet is too large to import: it reaches beyond the spreadsheet limits."); };
    forChildren(data, "row", [&](const pugi::xml_node& rowNode) {
        // The row number is optional; a row without a usable one follows the row before it. A
        // first row with r="5" gets index 4, and the four rows above it stay blank.
        long long rowIndex = nextRow;
        if (auto r = rowNode.attribute("r")) {
            long long value = r.as_llong(0);
            if (value >= 1) {
                rowIndex = value - 1;
            }
        }
        if (rowIndex >= maxSheetRows) {
            outside();
        }
        nextRow = rowIndex + 1;
        if (static_cast<size_t>(rowIndex) >= grid.size()) {
            // Checked before the resize, so that a far-off row number is refused before its rows
            // are allocated. Rows count as at least one cell wide.
            budget.checkCells(static_cast<long long>(rowIndex + 1)
                              * static_cast<long long>(std::max<size_t>(widest, 1)));
            grid.resize(static_cast<size_t>(rowIndex) + 1);
        }
        // This reference stays valid through the row because the grid itself is resized only
        // between rows.
        auto& cells = grid[static_cast<size_t>(rowIndex)];
        long long nextCol = 0;
        forChildren(rowNode, "c", [&](const pugi::xml_node& c) {
            long long col = nextCol;
            if (auto ref = c.attribute("r")) {
                if (auto parsed = columnOfReference(ref.value())) {
                    col = *parsed;
                }
            }
            if (col >= maxSheetColumns) {
                outside();
            }
            nextCol = col + 1;
            if (static_cast<size_t>(col) >= cells.size()) {
                // The check covers the full rectangle although each row is stored only as wide as
                // its own last cell. With 10 rows and a widest of 3, a cell in column F asks for
                // 10 * 6 = 60 cells.
                size_t newWidth = std::max(widest, static_cast<size_t>(col) + 1);
                budget.checkCells(static_cast<long long>(grid.size()) * static_cast<long long>(newWidth));
                widest = newWidth;
                cells.resize(static_cast<size_t>(col) + 1);
            }
            std::string type = c.attribute("t").value();
            pugi::xml_node v = child(c, "v");
            std::string value;
            if (type == "s") {
                // A missing, unreadable or out-of-range index leaves the cell empty and does not
                // fail the sheet.
                long long index = v ? v.text().as_llong(-1) : -1;
                if (index >= 0 && static_cast<size_t>(index) < sharedStrings.size()) {
                    value = sharedStrings[static_cast<size_t>(index)];
                }
            } else if (type == "inlineStr") {
                value = stringItemText(child(c, "is"));
            } else if (type == "b") {
                value = v ? (std::string_view(v.text().get()) == "1" ? "TRUE" : "FALSE") : "";
            } else if (type == "str" || type == "e" || type == "d") {
                // Formula strings, error values and ISO dates are already text and are taken as
                // written.
                value = v ? unescapeOoxml(v.text().get()) : "";
            } else if (v) {
                // Numbers, the default type. from_chars does not skip leading spaces, hence the
                // trim, and the whole text must parse: "1e999" is out of range and is kept as its
                // raw text.
                std::string_view raw = text::trimView(v.text().get());
                double number = 0;
                auto [ptr, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), number);
                if (ec == std::errc() && ptr == raw.data() + raw.size()) {
                    const std::string code = styles.codeFor(c.attribute("s").as_llong(0));
                    // 0.5 under "0.00" reads back unchanged and appears as "0.50", but 0.097 keeps
                    // all its digits. Dates and percentages are not plain formats, so they go to
                    // the renderer, which needs the workbook's date system.
                    value = roundsAwayDigits(code, number) ? shortestNumberText(number)
                                                           : renderNumberFormat(number, code, date1904);
                } else {
                    value = std::string(raw);
                }
            }
            // Repaired before it is counted, since each replaced byte grows to three. A second
            // cell at the same position overwrites the first.
            cells[static_cast<size_t>(col)] = validUtf8(std::move(value));
            budget.takeText(cells[static_cast<size_t>(col)].size());
        });
        widest = std::max(widest, cells.size());
    });
    // While the grid grew its size was only checked; the final rectangle is charged here once, so
    // that the next sheet starts from what is left.
    budget.takeCells(static_cast<long long>(grid.size()) * static_cast<long long>(std::max<size_t>(widest, 1)));
    return grid;
}

} // namespace

SpreadsheetContents readXlsx(std::string_view bytes, bool allGrids)
{
    Archive archive(bytes);

    // The usual location, kept when the package relationships are absent or name no office
    // document.
    std::string workbookPath = "xl/workbook.xml";
    if (auto rels = archive.read("_rels/.rels")) {
        pugi::xml_document doc;
        parseXml(doc, *rels, "_rels/.rels");
        forChildren(child(doc, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
            std::string type = r.attribute("Type").value();
            // Only the end of the type is compared, because the transitional and strict forms of
            // OOXML use different URIs before it.
            if (type.size() >= 14 && type.substr(type.size() - 14) == "officeDocument") {
                workbookPath = resolveTarget("", r.attribute("Target").value());
            }
        });
    }
    // "xl/workbook.xml" gives the base "xl/" and the relationships part
    // "xl/_rels/workbook.xml.rels". For a workbook at the root rfind gives npos, and npos + 1
    // wraps to 0, so the base is empty.
    const std::string base = workbookPath.substr(0, workbookPath.rfind('/') + 1);
    const std::string relsPath = base + "_rels/" + workbookPath.substr(base.size()) + ".rels";

    auto workbookXml = archive.read(workbookPath);
    if (!workbookXml) {
        damaged("its workbook part is missing.");
    }
    pugi::xml_document workbook;
    parseXml(workbook, *workbookXml, workbookPath);
    pugi::xml_node root = child(workbook, "workbook");
    const pugi::xml_node properties = child(root, "workbookPr");
    const std::string date1904Text = properties.attribute("date1904").value();
    const bool date1904 = date1904Text == "1" || date1904Text == "true";

    std::map<std::string, std::string> targets;
    if (auto relsXml = archive.read(relsPath)) {
        pugi::xml_document rels;
        parseXml(rels, *relsXml, relsPath);
        forChildren(child(rels, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
            targets[r.attribute("Id").value()] = resolveTarget(base, r.attribute("Target").value());
        });
    }

    std::vector<std::string> sharedStrings;
    std::string sharedPath = base + "sharedStrings.xml";
    Styles styles;
    std::string stylesPath = base + "styles.xml";
    // The parts are recognised by the end of their path, wherever the package puts them; the
    // default paths remain when no target matches.
    for (const auto& [id, target] : targets) {
        std::string_view t(target);
        if (t.size() >= 17 && t.substr(t.size() - 17) == "sharedStrings.xml") sharedPath = target;
        if (t.size() >= 10 && t.substr(t.size() - 10) == "styles.xml") stylesPath = target;
    }
    if (auto sst = archive.read(sharedPath)) {
        pugi::xml_document doc;
        parseXml(doc, *sst, sharedPath);
        // Each item takes a slot even when its text is empty, because cells refer to items by
        // position.
        forChildren(child(doc, "sst"), "si",
                    [&](const pugi::xml_node& si) { sharedStrings.push_back(stringItemText(si)); });
    }
    if (auto stylesXml = archive.read(stylesPath)) {
        pugi::xml_document doc;
        parseXml(doc, *stylesXml, stylesPath);
        pugi::xml_node ss = child(doc, "styleSheet");
        forChildren(child(ss, "numFmts"), "numFmt", [&](const pugi::xml_node& f) {
            styles.customFormats[f.attribute("numFmtId").as_int(-1)] = f.attribute("formatCode").value();
        });
        // The order of these entries is the numbering that a cell's "s" attribute uses, so an
        // entry without a format id is still stored, as 0.
        forChildren(child(ss, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
            styles.formatIdOfStyle.push_back(xf.attribute("numFmtId").as_int(0));
        });
    }

    SpreadsheetContents contents;
    WorkbookBudget budget;
    bool first = true;
    forChildren(child(root, "sheets"), "sheet", [&](const pugi::xml_node& s) {
        if (budget.spent()) {
            return; // the list ended at a sheet past the workbook's limits
        }
        Sheet sheet;
        sheet.name = validUtf8(s.attribute("name").value());
        // Without allGrids the later sheets are still listed by name, with empty grids. A sheet
        // whose relationship or part is missing is listed the same way.
        if (first || allGrids) {
            auto it = targets.find(relationshipId(s));
            if (it != targets.end()) {
                if (auto xml = archive.read(it->second)) {
                    try {
                        sheet.grid = readSheet(*xml, it->second, sharedStrings, styles, date1904, budget);
                    } catch (const Error&) {
                        // Only a spent budget on a later sheet is forgiven; malformed XML or a
                        // cell beyond the sheet limits still fails the whole import. If the second
                        // of three sheets exceeds the budget, the result holds just the first:
                        // this return skips the push below, and the test at the top skips the
                        // third.
                        if (first || !budget.spent()) {
                            throw;
                        }
                        return;
                    }
                }
            }
        }
        first = false;
        contents.sheets.push_back(std::move(sheet));
    });
    return contents;
}

} // namespace kestrine
