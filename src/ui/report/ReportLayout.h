#pragma once
// The report page laid out once as a list of blocks of positioned texts,
// rules and the chart. The window paints the blocks one under the other; the
// printer places them on pages, never splitting a block and keeping a
// section's heading with what follows it; screen readers read the texts.

#include "analysis/Report.h"
#include "ui/chart/ChartModel.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

namespace kestrine::ui {

/// The type of each kind of text on the page.
enum class ReportFont { Title, Label, Value, ValueMono, Heading, Headline, Body, TableHead, Cell, CellMono };
/// The ink of a text or rule.
enum class ReportInk { Ink, Muted, Faint, Line, LineStrong };

/// The report's fonts: the shipped families without text shaping, so that a
/// PDF's text extracts letter for letter (no "fi" ligature).
QFont reportFont(ReportFont font);

struct ReportItem {
    enum class Kind { Text, Rule, Chart };
    Kind kind = Kind::Text;
    QRectF rect;   ///< in the block; a rule runs along the top edge
    QString text;  ///< the text, or the chart's accessible name
    QString shown; ///< the text as drawn: broken into lines at spaces only
    ReportFont font = ReportFont::Body;
    ReportInk ink = ReportInk::Ink;
    int flags = 0;           ///< Qt alignment flags
    bool heading = false;    ///< a section heading (read as a heading)
    bool decorative = false; ///< drawn only (a bullet): not read out
};

/// A piece of the page that is never split across pages.
struct ReportBlock {
    double spaceBefore = 0; ///< dropped at the top of a page
    double height = 0;
    std::vector<ReportItem> items;
    int section = 0;       ///< blocks of one section stay on one page when they fit on one
    bool tableRow = false; ///< a page may break before this row of a long table
    int repeatHeader = -1; ///< the table header block to repeat after such a break
};

/// One block on a page, at `y` from the page's top.
struct ReportPlacement {
    int block = 0;
    double y = 0;
};
using ReportPages = std::vector<std::vector<ReportPlacement>>;

inline constexpr double kReportChartWidth = 520;
inline constexpr double kReportChartHeight = 320;

class ReportLayout {
public:
    /// Lays out the page `width` logical pixels wide (96 per inch): the
    /// same sections on screen and on paper.
    ReportLayout(const ReportContent& content, const ChartData& chart, double width);

    const std::vector<ReportBlock>& blocks() const { return m_blocks; }
    const ChartData& chart() const { return m_chart; }
    double width() const { return m_width; }
    /// Where each block starts when the blocks run one under the other.
    const std::vector<double>& tops() const { return m_tops; }
    double height() const { return m_height; }

private:
    void addHeader(const ReportContent& content);
    void addVerdict(const ReportContent& content);
    void addChart(const ReportContent& content);
    /// A section of a heading and a table whose rows a page may break between.
    void addTable(const char* heading, const ReportTable& table, const char* emptyText);
    /// Notes under the table just added, in its section.
    void addNotes(const std::vector<std::string>& notes);
    void addSignOff();
    void addParagraphs(const char* heading, const std::vector<std::string>& paragraphs, bool bulleted);
    double addHeading(ReportBlock& block, const char* text, double y) const;
    double addText(ReportBlock& block, const std::string& text, ReportFont font, ReportInk ink, QRectF box,
                   int flags = 0) const;
    void push(ReportBlock block);

    std::vector<ReportBlock> m_blocks;
    std::vector<double> m_tops;
    ChartData m_chart;
    double m_width;
    double m_height = 0;
    int m_section = 0;
};

/// Places the blocks on pages `pageHeight` high: a section goes to the next
/// page when it does not fit on this one but fits on a fresh one; a table
/// starts where its heading, header and first row fit and, like a section
/// longer than a page, breaks only before a row, repeating its header.
ReportPages paginateReport(const std::vector<ReportBlock>& blocks, double pageHeight);

} // namespace kestrine::ui
