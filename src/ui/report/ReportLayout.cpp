/*
 * Turns report content into a vertical list of measured blocks, then distributes such blocks over
 * pages. The constructor runs one adder per part in reading order; each measures its texts with
 * the report fonts, collects positioned items in a block and pushes it, which stamps the current
 * section number and records its top in one continuous column. Item coordinates are relative to
 * their block, so pagination can move a block without touching its items. Pagination relies on the
 * section numbers to keep parts together, on the row flag to know where a table may break, and on
 * block indices to repeat table headers.
 */
#include "ui/report/ReportLayout.h"

#include "ui/report/ReportLineBreak.h"
#include "ui/controls/QtText.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>

#include <algorithm>
#include <numeric>

namespace kestrine::ui {

namespace {

constexpr double kSectionGap = 28; // between sections
constexpr double kHeadingGap = 8;  // under a section heading
constexpr double kCellPadX = 6;
constexpr double kCellPadY = 5;
constexpr double kGridGapX = 24;
constexpr double kGridGapY = 6;
// Large enough that the measuring rectangle does not constrain a text.
constexpr double kHuge = 1e6;
constexpr double kSignatureRoom = 40; // above each signature line

// Expects text whose line breaks are already inserted. An empty string still counts as one line,
// so an empty value keeps a line's height.
double textHeight(const QString& shown, ReportFont font)
{
    const QFontMetricsF metrics(reportFont(font));
    return metrics.lineSpacing() * (shown.count(QLatin1Char('\n')) + 1);
}

// Measures without word wrap: the result is the width of the widest line, split only at newlines
// already in the text.
double textWidth(const QString& text, ReportFont font)
{
    const QFontMetricsF metrics(reportFont(font));
    return metrics.boundingRect(QRectF(0, 0, kHuge, kHuge), 0, text).width();
}

ReportFont cellFont(ReportCellStyle style)
{
    return style == ReportCellStyle::Number ? ReportFont::CellMono : ReportFont::Cell;
}

ReportInk cellInk(ReportCellStyle style)
{
    switch (style) {
    case ReportCellStyle::Faint: return ReportInk::Faint;
    case ReportCellStyle::Muted: return ReportInk::Muted;
    default: return ReportInk::Ink;
    }
}

/// Column widths that fill `width`: every column gets its widest text; the
/// spare room goes to the first column. When the texts are too wide the
/// widest proportional columns give up room first, down to their widest
/// word, so a short column (the wells) never wraps for a long one (the
/// sample names) and numbers stay on one line. On a page narrower still
/// every column wraps at its spaces, and only then do the widest words break.
std::vector<double> columnWidths(const ReportTable& table, double width)
{
    const std::size_t n = table.columns.size();
    std::vector<double> widths(n, 0);
    std::vector<double> least(n, 0);
    for (std::size_t c = 0; c < n; ++c) {
        const ReportFont font = cellFont(table.columns[c].style);
        // The heading is measured in its own font, since it may be wider than every cell below it.
        widths[c] = textWidth(qs(table.columns[c].heading), ReportFont::TableHead);
        least[c] = reportWidestWord(qs(table.columns[c].heading), ReportFont::TableHead);
        for (const auto& row : table.rows) {
            if (c < row.size()) {
                widths[c] = std::max(widths[c], textWidth(qs(row[c]), font));
                least[c] = std::max(least[c], reportWidestWord(qs(row[c]), font));
            }
        }
        // Adds the padding of both sides plus one unit. Callers subtract only the padding, so the
        // text box stays slightly wider than the measured text and rounding cannot wrap a text
        // that just fits.
        widths[c] += 2 * kCellPadX + 1;
        // The floor must not exceed the natural width, or shrinking could widen a column.
        least[c] = std::min(least[c] + 2 * kCellPadX + 1, widths[c]);
    }
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    // Must precede the code below, which gives spare room to the first column.
    if (n == 0) {
        return widths;
    }
    if (total <= width) {
        widths[0] += width - total;
        return widths;
    }
    // Cuts the columns `which` takes down to one cap, none below its floor,
    // so that they fill what the others leave; the rest keep their widths.
    const auto fill = [&](const auto& which, const std::vector<double>& floor) {
        double others = 0;
        for (std::size_t c = 0; c < n; ++c) {
            others += which(c) ? 0 : widths[c];
        }
        const double room = std::max(width - others, 0.0);
        // Total width of the taken columns under a given cap. It never falls as the cap rises,
        // which is what makes the bisection below valid.
        const auto sumAt = [&](double cap) {
            double sum = 0;
            for (std::size_t c = 0; c < n; ++c) {
                sum += which(c) ? std::max(floor[c], std::min(widths[c], cap)) : 0;
            }
            return sum;
        };
        double low = 0;
        double high = *std::max_element(widths.begin(), widths.end());
        // Bisects for the largest cap that still fits. With natural widths 300 and 100, floors of
        // 40 and room for 250, the cap settles at 150: the wide column drops to 150 and the narrow
        // one keeps 100. Sixty halvings bring the interval down to about the precision of a
        // double.
        for (int i = 0; i < 60; ++i) {
            const double mid = (low + high) / 2;
            (sumAt(mid) > room ? high : low) = mid;
        }
        double used = others;
        for (std::size_t c = 0; c < n; ++c) {
            if (which(c)) {
                // Uses the lower bound, the side on which the sum was found to fit, so the columns
                // do not overrun the room.
                widths[c] = std::max(floor[c], std::min(widths[c], low));
            }
            used += widths[c];
        }
        // The small remainder left by the bisection goes to the first column, so that the table
        // still fills the width.
        widths[0] += std::max(width - used, 0.0);
    };
    const auto flexible = [&](std::size_t c) { return table.columns[c].style != ReportCellStyle::Number; };
    const auto every = [](std::size_t) { return true; };
    double fixed = 0;
    double leastFlexible = 0;
    double leastAll = 0;
    for (std::size_t c = 0; c < n; ++c) {
        if (flexible(c)) {
            leastFlexible += least[c];
        } else {
            fixed += widths[c];
        }
        leastAll += least[c];
    }
    // Example: numbers need 120 on one line or 60 when wrapped, and the other columns at least
    // 200. A width of 330 takes the first branch (120 + 200 = 320), 300 the second (60 + 200 =
    // 260), and 250 the last.
    if (fixed + leastFlexible <= width) {
        fill(flexible, least); // the names give up room; numbers stay on one line
    } else if (leastAll <= width) {
        fill(every, least); // a narrow page: numbers wrap at their spaces too
    } else {
        fill(every, std::vector<double>(n, 0)); // narrower still: the widest words break
    }
    return widths;
}

int cellFlags(const ReportColumn& column)
{
    return (column.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
}

} // namespace

// Measuring goes through this function, so painting must use the same fonts, or the stored line
// breaks and heights no longer match the glyphs.
QFont reportFont(ReportFont font)
{
    QFont f;
    switch (font) {
    case ReportFont::Title: f = Theme::font(TextSize::Lg, kWeightSemibold); break;
    case ReportFont::Label:
    case ReportFont::Value:
    case ReportFont::Body: f = Theme::font(TextSize::Sm); break;
    case ReportFont::ValueMono: f = Theme::font(TextSize::Sm, kWeightRegular, FontFamily::Mono); break;
    case ReportFont::Heading: f = Theme::microCaps(kWeightMedium); break;
    case ReportFont::TableHead:
        // Not in capitals: a unit such as µg/mL must keep its case.
        f = Theme::font(TextSize::Xs, kWeightMedium);
        break;
    case ReportFont::Headline: f = Theme::font(TextSize::Base, kWeightMedium); break;
    case ReportFont::Cell: f = Theme::font(TextSize::Xs); break;
    case ReportFont::CellMono: f = Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Mono); break;
    }
    if (f.capitalization() == QFont::AllUppercase) {
        // The same tracking as on screen, but relative, so that it scales
        // with the printer's painter like the glyphs do.
        f.setLetterSpacing(QFont::PercentageSpacing, 100 + 100 * kTrackingMicro);
    }
    // Turns off optional shaping such as ligatures, for measuring as well as for whatever paints
    // with this font.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// The order of calls is the order of the report, and it also sets the grouping: notes and sign-off
// do not start a section, so each joins whatever was added just before it. Moving either call
// changes what pagination keeps together. An empty results table is still shown, with a text in
// place of its rows, while empty standards and conventions are left out entirely.
ReportLayout::ReportLayout(const ReportContent& content, const ChartData& chart, double width)
    : m_chart(chart)
    , m_width(width)
{
    addHeader(content);
    addVerdict(content);
    addChart(content);
    addTable(reportSection::results, content.results, "No unknown samples in the layout.");
    addNotes(content.resultNotes);
    if (!content.standards.rows.empty()) {
        addTable(reportSection::standards, content.standards, "");
    }
    addParagraphs(reportSection::methods, {content.methods}, false);
    if (!content.conventions.empty()) {
        addParagraphs(reportSection::conventions, content.conventions, false);
    }
    addParagraphs(reportSection::exclusions,
                  content.exclusions.empty() ? std::vector<std::string>{kNoExclusionsText} : content.exclusions,
                  !content.exclusions.empty());
    addSignOff();
}

// Stamps the section number current at the time of the push, so adders must advance it beforehand.
// Tops and blocks grow in step and share indices. The first block's leading space is dropped: a
// block 100 high, followed by one 50 high with 20 before it, gives tops 0 and 120 and a total
// height of 170.
void ReportLayout::push(ReportBlock block)
{
    block.section = m_section;
    m_height += m_blocks.empty() ? 0 : block.spaceBefore;
    m_tops.push_back(m_height);
    m_height += block.height;
    m_blocks.push_back(std::move(block));
}

// Breaks the text to the box's width and sets the box's height from the resulting lines, so the
// height passed in is ignored. The item keeps both the original text and the broken one. Only the
// block's item list changes: the caller must advance its own position and set the block's height
// from the returned value.
double ReportLayout::addText(ReportBlock& block, const std::string& text, ReportFont font, ReportInk ink, QRectF box,
                             int flags) const
{
    const QString q = qs(text);
    const QString shown = reportBreakLines(q, font, box.width());
    box.setHeight(textHeight(shown, font));
    block.items.push_back({ReportItem::Kind::Text, box, q, shown, font, ink, flags | Qt::AlignTop});
    return box.height();
}

// Returns the position where the content below the heading starts, with the gap already included.
double ReportLayout::addHeading(ReportBlock& block, const char* text, double y) const
{
    const double h = addText(block, text, ReportFont::Heading, ReportInk::Faint, QRectF(0, y, m_width, 0));
    block.items.back().heading = true;
    return y + h + kHeadingGap;
}

// Lays out the title, a grid of label and value pairs and a closing rule as one block, so a page
// break cannot fall inside it.
void ReportLayout::addHeader(const ReportContent& content)
{
    ReportBlock block;
    double y = addText(block, content.title, ReportFont::Title, ReportInk::Ink, QRectF(0, 0, m_width, 0)) + 10;
    const int columns = m_width >= 600 ? 3 : 2;
    // A width of 648 gives three cells of (648 - 48) / 3 = 200; a width of 524 gives two of 250.
    const double cell = (m_width - (columns - 1) * kGridGapX) / columns;
    // The pairs fill the grid row by row; a value too long for its cell (a
    // long plate or file name) takes a row of its own rather than wrapping
    // in a narrow column.
    int column = 0;
    double rowHeight = 0;
    // Does nothing when the row is empty, so it can be called before a wide field, after a full
    // row and once at the end without adding blank space.
    const auto endRow = [&] {
        if (column > 0) {
            y += rowHeight + kGridGapY;
        }
        column = 0;
        rowHeight = 0;
    };
    for (const ReportField& field : content.header) {
        const ReportFont valueFont = field.monospace ? ReportFont::ValueMono : ReportFont::Value;
        // A label takes at most half the cell, plus one unit against rounding, and wraps beyond
        // that, so the value keeps some room.
        const double labelWidth = std::min(textWidth(qs(field.label), ReportFont::Label), cell / 2) + 1;
        // In a cell of 200, a label measuring 60 takes 61; a value of 130 fits beside it, while
        // one of 150 makes 211 and gets a full row.
        const bool wide = labelWidth + textWidth(qs(field.value), valueFont) > cell;
        if (wide) {
            endRow();
        }
        const double x = column * (cell + kGridGapX);
        const double span = wide ? m_width : cell;
        const double lh = addText(block, field.label, ReportFont::Label, ReportInk::Faint, QRectF(x, y, labelWidth, 0));
        const double vh = addText(block, field.value, valueFont, ReportInk::Ink,
                                  QRectF(x + labelWidth, y, span - labelWidth, 0));
        rowHeight = std::max({rowHeight, lh, vh});
        // A wide field marks the row as full, so the next field starts on a fresh one.
        column = wide ? columns : column + 1;
        if (column == columns) {
            endRow();
        }
    }
    endRow();
    y += 10;
    block.items.push_back({ReportItem::Kind::Rule, QRectF(0, y, m_width, 0), {}, {}, {}, ReportInk::Line});
    // One unit more than the rule's position, so that the line lies inside the block.
    block.height = y + 1;
    push(std::move(block));
}

void ReportLayout::addVerdict(const ReportContent& content)
{
    ++m_section;
    ReportBlock block;
    block.spaceBefore = kSectionGap - 8;
    double y = addHeading(block, reportSection::verdict, 0);
    y += addText(block, content.verdictHeadline, ReportFont::Headline, ReportInk::Ink, QRectF(0, y, m_width, 0)) + 8;
    // The verdict's table is short: it stays in the section's one block.
    const auto widths = columnWidths(content.verdict, m_width);
    // Appends one row at the shared `y` and moves it past the row, so calls must run from top to
    // bottom. The tallest cell sets the row's height. A row with fewer cells than columns leaves
    // the rest blank, and surplus cells are ignored.
    auto row = [&](const std::vector<std::string>& cells, bool header) {
        double x = 0;
        double h = 0;
        for (std::size_t c = 0; c < content.verdict.columns.size() && c < cells.size(); ++c) {
            const ReportColumn& column = content.verdict.columns[c];
            h = std::max(h, addText(block, cells[c], header ? ReportFont::TableHead : cellFont(column.style),
                                    header ? ReportInk::Faint : cellInk(column.style),
                                    QRectF(x + kCellPadX, y + kCellPadY, widths[c] - 2 * kCellPadX, 0),
                                    cellFlags(column)));
            x += widths[c];
        }
        y += h + 2 * kCellPadY;
        block.items.push_back({ReportItem::Kind::Rule,
                               QRectF(0, y, m_width, 0),
                               {},
                               {},
                               {},
                               header ? ReportInk::LineStrong : ReportInk::Line});
    };
    std::vector<std::string> headings;
    for (const auto& column : content.verdict.columns) {
        headings.push_back(column.heading);
    }
    row(headings, true);
    for (const auto& cells : content.verdict.rows) {
        row(cells, false);
    }
    // What to do about each check that did not pass, under the table.
    y += content.verdictRemedies.empty() ? 0 : 8;
    for (const std::string& remedy : content.verdictRemedies) {
        y += addText(block, remedy, ReportFont::Cell, ReportInk::Muted,
                     QRectF(kCellPadX, y, m_width - 2 * kCellPadX, 0))
             + 2;
    }
    block.height = y + 1;
    push(std::move(block));
}

// The chart and its notes form a single block, so a note cannot end up on a different page from
// the curve.
void ReportLayout::addChart(const ReportContent& content)
{
    ++m_section;
    ReportBlock block;
    block.spaceBefore = kSectionGap;
    const double y = addHeading(block, reportSection::chart, 0);
    // Shrinks the chart on a narrow page but never enlarges it; one factor for both sides keeps
    // its proportions.
    const double scale = std::min(1.0, m_width / kReportChartWidth);
    block.items.push_back({ReportItem::Kind::Chart, QRectF(0, y, kReportChartWidth * scale, kReportChartHeight * scale),
                           qs(m_chart.accessibleName)});
    block.height = y + kReportChartHeight * scale;
    if (!content.excludedStandardsNote.empty()) {
        const double top = block.height + 8;
        block.height = top
                       + addText(block, content.excludedStandardsNote, ReportFont::Body, ReportInk::Muted,
                                 QRectF(0, top, m_width, 0));
    }
    if (!content.precisionProfile.empty()) {
        // The precision profile's range, under the curve it comes from.
        const double top = block.height + 8;
        block.height = top
                       + addText(block, content.precisionProfile, ReportFont::Body, ReportInk::Muted,
                                 QRectF(0, top, m_width, 0));
    }
    if (!content.instrumentAgreement.empty()) {
        const double top = block.height + 8;
        block.height = top
                       + addText(block, content.instrumentAgreement, ReportFont::Body, ReportInk::Muted,
                                 QRectF(0, top, m_width, 0));
    }
    push(std::move(block));
}

// Unlike the verdict's table, each row becomes a block of its own, which lets pages break between
// rows. Column widths are computed once from the whole table, so rows line up even when they land
// on different pages.
void ReportLayout::addTable(const char* headingText, const ReportTable& table, const char* emptyText)
{
    ++m_section;
    const auto widths = columnWidths(table, m_width);
    auto rowBlock = [&](const std::vector<std::string>& cells, bool header) {
        ReportBlock block;
        double h = 0;
        double x = 0;
        for (std::size_t c = 0; c < table.columns.size() && c < cells.size(); ++c) {
            const ReportColumn& column = table.columns[c];
            h = std::max(h, addText(block, cells[c], header ? ReportFont::TableHead : cellFont(column.style),
                                    header ? ReportInk::Faint : cellInk(column.style),
                                    QRectF(x + kCellPadX, kCellPadY, widths[c] - 2 * kCellPadX, 0), cellFlags(column)));
            x += widths[c];
        }
        block.height = h + 2 * kCellPadY + 1;
        block.items.push_back({ReportItem::Kind::Rule,
                               QRectF(0, block.height - 1, m_width, 0),
                               {},
                               {},
                               {},
                               header ? ReportInk::LineStrong : ReportInk::Line});
        return block;
    };

    ReportBlock heading;
    heading.spaceBefore = kSectionGap;
    // Takes back half the heading gap, because the header row below brings its own top padding.
    heading.height = addHeading(heading, headingText, 0) - kHeadingGap / 2;
    push(std::move(heading));

    std::vector<std::string> headings;
    for (const auto& column : table.columns) {
        headings.push_back(column.heading);
    }
    push(rowBlock(headings, true));
    // Index of the header row just pushed. Each data row carries it so that pagination can place
    // the header again on a new page; it holds only while the blocks keep their order. The header
    // itself is not flagged as a row and so counts as part of the table's lead-in.
    const int header = static_cast<int>(m_blocks.size()) - 1;
    if (table.rows.empty()) {
        ReportBlock none;
        none.height = addText(none, emptyText, ReportFont::Cell, ReportInk::Faint,
                              QRectF(kCellPadX, kCellPadY, m_width - 2 * kCellPadX, 0))
                      + 2 * kCellPadY;
        push(std::move(none));
    }
    for (const auto& cells : table.rows) {
        ReportBlock row = rowBlock(cells, false);
        row.tableRow = true;
        row.repeatHeader = header;
        push(std::move(row));
    }
}

void ReportLayout::addNotes(const std::vector<std::string>& notes)
{
    // Under the table, in its section: a page may break before each note as
    // before a row, without repeating the header.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        ReportBlock block;
        // This gap is part of the block's height rather than space before it, so it remains even
        // when the note opens a page.
        const double top = i == 0 ? 8 : 2;
        block.height = top
                       + addText(block, notes[i], ReportFont::Cell, ReportInk::Muted,
                                 QRectF(kCellPadX, top, m_width - 2 * kCellPadX, 0));
        block.tableRow = true;
        push(std::move(block));
    }
}

// All paragraphs share one block, so they move to another page together with their heading.
void ReportLayout::addParagraphs(const char* headingText, const std::vector<std::string>& paragraphs, bool bulleted)
{
    ++m_section;
    ReportBlock block;
    block.spaceBefore = kSectionGap;
    double y = addHeading(block, headingText, 0);
    const double indent = bulleted ? 16 : 0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (bulleted) {
            // The bullet shares the paragraph's first line, so its height is not added to `y`.
            addText(block, "\u2022", ReportFont::Body, ReportInk::Ink, QRectF(4, y, indent - 4, 0));
            block.items.back().decorative = true;
        }
        y += addText(block, paragraphs[i], ReportFont::Body, ReportInk::Ink, QRectF(indent, y, m_width - indent, 0));
        // The gap goes between paragraphs only; the last one ends the block.
        y += i + 1 < paragraphs.size() ? (bulleted ? 4 : 8) : 0;
    }
    block.height = y;
    push(std::move(block));
}

// Leaves the section number alone on purpose: the block takes the number of the paragraphs pushed
// before it, and pagination then moves both together whenever they fit on one page.
void ReportLayout::addSignOff()
{
    // Three lines to sign side by side, each named under its line. They
    // stay with the section before them: a page of signatures alone could
    // be put to any report.
    ReportBlock block;
    block.spaceBefore = kSectionGap;
    const double top = addHeading(block, reportSection::signOff, 0) + kSignatureRoom;
    const int count = static_cast<int>(std::size(kSignatureLines));
    // Three signature lines on a width of 648 get 200 each, with two gaps of 24 between them.
    const double cell = (m_width - (count - 1) * kGridGapX) / count;
    double height = 0;
    for (int i = 0; i < count; ++i) {
        const double x = i * (cell + kGridGapX);
        block.items.push_back({ReportItem::Kind::Rule, QRectF(x, top, cell, 0), {}, {}, {}, ReportInk::LineStrong});
        height = std::max(height, addText(block, kSignatureLines[i], ReportFont::Label, ReportInk::Faint,
                                          QRectF(x, top + 4, cell, 0)));
    }
    block.height = top + 4 + height;
    push(std::move(block));
}

// Works through runs of consecutive blocks with equal section numbers. A run stays on the current
// page if it fits; otherwise a run without table rows moves whole to a new page if it fits there,
// and anything else is split between blocks. Blocks themselves are not split. There is at least
// one page, even without blocks.
ReportPages paginateReport(const std::vector<ReportBlock>& blocks, double pageHeight)
{
    ReportPages pages(1);
    double y = 0;
    // Leading space is dropped at the top of a page, so the first block there starts at 0.
    auto spaceOf = [&](int b) { return pages.back().empty() ? 0.0 : blocks[b].spaceBefore; };
    auto fits = [&](int b) { return y + spaceOf(b) + blocks[b].height <= pageHeight; };
    auto place = [&](int b) {
        y += spaceOf(b);
        pages.back().push_back({b, y});
        y += blocks[b].height;
    };
    // Does nothing on a page that is still empty, which prevents blank pages.
    auto newPage = [&] {
        if (!pages.back().empty()) {
            pages.emplace_back();
            y = 0;
        }
    };
    // Height of the blocks in [from, to). `atTop` drops the first one's leading space, in
    // agreement with how placing treats an empty page.
    auto runHeight = [&](int from, int to, bool atTop) {
        double h = 0;
        for (int b = from; b < to; ++b) {
            h += (b == from && atTop ? 0 : blocks[b].spaceBefore) + blocks[b].height;
        }
        return h;
    };

    const int count = static_cast<int>(blocks.size());
    for (int from = 0; from < count;) {
        int to = from + 1;
        while (to < count && blocks[to].section == blocks[from].section) {
            ++to;
        }
        const bool table = std::any_of(blocks.begin() + from, blocks.begin() + to,
                                       [](const ReportBlock& block) { return block.tableRow; });
        if (y + runHeight(from, to, pages.back().empty()) <= pageHeight) {
            // The whole section fits here.
        } else if (!table && runHeight(from, to, true) <= pageHeight) {
            newPage();
        } else {
            // A table, or a section longer than a page: start where at least
            // its lead-in and first row fit, then break before rows that no
            // longer fit, so the page is filled.
            int lead = from;
            while (lead < to && !blocks[lead].tableRow) {
                ++lead;
            }
            if (y + runHeight(from, std::min(lead + 1, to), pages.back().empty()) > pageHeight) {
                newPage();
            }
            for (int b = from; b < to; ++b) {
                // With table rows present, breaks fall only before rows, so the heading and header
                // stay with the first row. Without any, a break may fall before every block but
                // the first.
                if (!fits(b) && b > from && (blocks[b].tableRow || lead == to)) {
                    newPage();
                    if (blocks[b].repeatHeader >= 0) {
                        // With a page height of 100, a heading of 10, a header of 20 and three
                        // rows of 30, the third row would end at 120. It moves to a second page,
                        // where the header is placed again at 0 and the row at 20.
                        place(blocks[b].repeatHeader);
                    }
                }
                place(b);
            }
            from = to;
            // The blocks are already placed, so the common loop below must be skipped or they
            // would appear twice.
            continue;
        }
        for (int b = from; b < to; ++b) {
            place(b);
        }
        from = to;
    }
    return pages;
}

} // namespace kestrine::ui
