#pragma once
// The one routine that paints the report page: on screen in the window's
// theme, and onto a printer or PDF writer in black on white with the light
// token values, 15 mm margins and whole blocks per page. Text stays text and
// the chart stays vectors.

#include "analysis/Report.h"
#include "ui/chart/CalibrationChart.h"
#include "ui/report/ReportLayout.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

#include <string>

class QPagedPaintDevice;
class QPainter;

namespace kestrine::ui {

struct ReportPalette {
    QColor ink, muted, faint, line, lineStrong;
    ChartColors chart;

    /// The screen's current mode.
    static ReportPalette screen(const Theme& theme);
    /// Paper: black text, the light values of the secondary inks, the rules
    /// and the chart, whatever the screen shows.
    static ReportPalette printed();
    QColor of(ReportInk ink) const;
};

inline constexpr double kReportPrintMarginMm = 15;

/// Paints one block with its top-left corner at `topLeft`.
void paintReportBlock(QPainter& painter, const ReportLayout& layout, int block, QPointF topLeft,
                      const ReportPalette& palette);
/// Paints every block one under the other from `origin` (the window's page).
void paintReport(QPainter& painter, const ReportLayout& layout, QPointF origin, const ReportPalette& palette);

/// The report's chart: the result's standards and curve, with the standard
/// wells the user excluded marked on it.
ChartData reportChartData(const ReportContent& content, const QuantResult& result);

/// Room between the last block of a page and its footer.
inline constexpr double kReportFooterGap = 16;

/// Every printed page's footer: "{plate} · Page {n} of {m} · Printed {date}".
QString reportFooterText(const ReportContent& content, int page, int pages, const QDate& printedOn);

/// The footer as printed `width` wide: the one line when it fits, else the
/// plate's name wrapped and then "Page {n} of {m} · Printed {date}", so a
/// long name is never cut.
QStringList reportFooterLines(const ReportContent& content, int page, int pages, const QDate& printedOn, double width);

/// The printed document's title: the workbook's name, and the plate's after
/// a dash when it has another ("Run 7 — Plate 2"), so that the reports of
/// the plates of one workbook are told apart.
QString reportDocumentTitle(const ReportContent& content);

/// The PDF's XMP packet: the document's title and the full source file name.
QByteArray reportXmpMetadata(const ReportContent& content);

/// Prints the page onto a printer or PDF writer with 15 mm margins and a
/// footer on every page; returns the number of pages.
int printReport(QPagedPaintDevice& device, const ReportContent& content, const QuantResult& result,
                const QDate& printedOn = QDate::currentDate());

/// The paper a PDF is written for.
enum class ReportPaper { A4, Letter };

/// Writes the printed page as a PDF file without a window, starting an
/// offscreen GUI application when none runs. Fails with a sentence when the
/// file cannot be written.
int writeReportPdf(const std::string& path, const ReportContent& content, const QuantResult& result,
                   ReportPaper paper = ReportPaper::A4);

} // namespace kestrine::ui
