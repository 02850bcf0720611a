/*
 * Draws the laid-out report through one block painter, on the window's page and on paper, and
 * writes the PDF. paintReport puts each block at its top from the layout, while printReport puts
 * blocks where paginateReport says and adds a footer. writeReportPdf sets up an application, fonts
 * and a PDF writer, then hands the writer to printReport. Page settings come before the layout,
 * because the printable width decides the line breaks. Colours reach the painting code through a
 * ReportPalette, so the same routine serves the theme and paper.
 */
#include "ui/report/ReportPainter.h"

#include "ui/report/ReportLineBreak.h"
#include "model/Version.h"
#include "util/Error.h"

#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <memory>

namespace kestrine::ui {

namespace {

// Light values are the default, and printed() relies on that.
QColor hex(Token token, bool dark = false)
{
    return QColor(QLatin1String(tokenHex(token, dark)));
}

} // namespace

QString reportDocumentTitle(const ReportContent& content)
{
    const QString title = QString::fromStdString(content.title);
    const QString plate = QString::fromStdString(content.plateName);
    return plate.isEmpty() || plate == title ? title : title + QStringLiteral(" \u2014 ") + plate;
}

QByteArray reportXmpMetadata(const ReportContent& content)
{
    // The full names a page may wrap: the title and the source file.
    QString source;
    // The label must match to the letter, its trailing space included. Without such a field
    // dc:source stays empty.
    for (const ReportField& field : content.header) {
        if (field.label == "Source: ") {
            source = QString::fromStdString(field.value);
        }
    }
    // Names may hold an ampersand or angle bracket, which would break the XML if put in as they
    // are.
    const auto escaped = [](const QString& text) { return text.toHtmlEscaped(); };
    // A single arg() call fills %1 and %2 in one pass, so a title that itself contains "%2" is
    // kept as typed.
    const QString xmp =
        QStringLiteral(
            "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
            "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>"
            "<dc:source>%2</dc:source>"
            "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
            .arg(escaped(reportDocumentTitle(content)), escaped(source));
    return xmp.toUtf8();
}

ReportPalette ReportPalette::screen(const Theme& theme)
{
    // Filled by position: the order must follow the members of ReportPalette.
    return {theme.color(Token::Ink),  theme.color(Token::InkMuted),   theme.color(Token::InkFaint),
            theme.color(Token::Line), theme.color(Token::LineStrong), ChartColors::fromTheme(theme)};
}

ReportPalette ReportPalette::printed()
{
    ChartColors chart = ChartColors::forMode(false);
    chart.canvas = Qt::white;
    return {Qt::black, hex(Token::InkMuted), hex(Token::InkFaint), hex(Token::Line), hex(Token::LineStrong), chart};
}

QColor ReportPalette::of(ReportInk which) const
{
    switch (which) {
    case ReportInk::Muted: return muted;
    case ReportInk::Faint: return faint;
    case ReportInk::Line: return line;
    case ReportInk::LineStrong: return lineStrong;
    case ReportInk::Ink: break;
    }
    return ink;
}

void paintReportBlock(QPainter& painter, const ReportLayout& layout, int block, QPointF topLeft,
                      const ReportPalette& palette)
{
    // at() throws on a block number outside the layout. Each text sets its own font and pen, so it
    // does not depend on what was painted before it.
    for (const ReportItem& item : layout.blocks().at(block).items) {
        const QRectF rect = item.rect.translated(topLeft);
        switch (item.kind) {
        case ReportItem::Kind::Text:
            painter.setFont(reportFont(item.font));
            painter.setPen(palette.of(item.ink));
            painter.drawText(rect, item.flags, item.shown);
            break;
        case ReportItem::Kind::Rule:
            painter.setPen(QPen(palette.of(item.ink), 1));
            // A pen 1 wide is centred on its line: for a top edge at 10 the line runs at 10.5 and
            // covers 10 to 11.
            painter.drawLine(QLineF(rect.left(), rect.top() + 0.5, rect.right(), rect.top() + 0.5));
            break;
        case ReportItem::Kind::Chart:
            // Undoes whatever the chart changes on the painter, so the items and blocks after it
            // keep the caller's scale.
            painter.save();
            CalibrationChart::paint(painter, rect, layout.chart(), palette.chart);
            painter.restore();
            break;
        }
    }
}

void paintReport(QPainter& painter, const ReportLayout& layout, QPointF origin, const ReportPalette& palette)
{
    for (std::size_t b = 0; b < layout.blocks().size(); ++b) {
        paintReportBlock(painter, layout, static_cast<int>(b), origin + QPointF(0, layout.tops()[b]), palette);
    }
}

ChartData reportChartData(const ReportContent& content, const QuantResult& result)
{
    std::vector<ChartExcludedWell> wells;
    for (const ReportExcludedStandard& e : content.excludedStandards) {
        wells.push_back({e.level, e.wellLabel, e.concentration, e.signal});
    }
    // The chart is built at a fixed size, not from the page width, so screen and paper start from
    // the same data.
    return buildChartData(result, kReportChartWidth, kReportChartHeight, wells);
}

QString reportFooterText(const ReportContent& content, int page, int pages, const QDate& printedOn)
{
    // The plate's name is joined outside the arg() chain, so a "%1" in it is not taken for the
    // page number.
    return QString::fromStdString(content.plateName)
           + QStringLiteral(" \u00B7 Page %1 of %2 \u00B7 Printed %3")
                 .arg(page)
                 .arg(pages)
                 .arg(printedOn.toString(Qt::ISODate));
}

QStringList reportFooterLines(const ReportContent& content, int page, int pages, const QDate& printedOn, double width)
{
    const QString whole = reportFooterText(content, page, pages, printedOn);
    const QFontMetricsF metrics(reportFont(ReportFont::Label));
    if (metrics.horizontalAdvance(whole) <= width) {
        return {whole};
    }
    // A plate name too long for the line: the name wrapped, then the page.
    QStringList lines =
        reportBreakLines(QString::fromStdString(content.plateName), ReportFont::Label, width).split(QLatin1Char('\n'));
    lines << QStringLiteral("Page %1 of %2 \u00B7 Printed %3").arg(page).arg(pages).arg(printedOn.toString(Qt::ISODate));
    return lines;
}

int printReport(QPagedPaintDevice& device, const ReportContent& content, const QuantResult& result,
                const QDate& printedOn)
{
    const double m = kReportPrintMarginMm;
    // Must come before the paint rectangle is read, since that leaves out the margins.
    device.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
    const QRectF paper = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // Lay out in the window's logical pixels (96 per inch) and scale up.
    const double scale = device.logicalDpiX() / 96.0;
    // At 1200 dots per inch the scale is 12.5: A4 less two 15 mm margins is 180 mm, about 8504
    // device pixels or 680 logical ones.
    const double width = paper.width() / scale;
    const ReportLayout layout(content, reportChartData(content, result), width);
    // The foot of every page keeps room for its footer, as many lines as the
    // plate's name needs.
    const QFont footerFont = reportFont(ReportFont::Label);
    const double lineHeight = QFontMetricsF(footerFont).lineSpacing();
    // The page count is known only after paginating, which itself needs the footer's height, so
    // 999 stands in for both numbers here.
    const double footerHeight = lineHeight * reportFooterLines(content, 999, 999, printedOn, width).size();
    // For example, a body area 1009 high with a footer of 14 leaves 1009 - 14 - 16 = 979 for
    // blocks.
    const double bodyHeight = paper.height() / scale - footerHeight - kReportFooterGap;
    const ReportPages pages = paginateReport(layout.blocks(), bodyHeight);

    QPainter painter;
    if (!painter.begin(&device)) {
        fail("The report could not be printed: the printer did not start.");
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const ReportPalette palette = ReportPalette::printed();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The device starts on its first page, so a new one is asked for only between pages;
        // otherwise the print would open with a blank sheet.
        if (p > 0) {
            device.newPage();
        }
        for (const ReportPlacement& placed : pages[p]) {
            paintReportBlock(painter, layout, placed.block, QPointF(0, placed.y), palette);
        }
        const double footerTop = bodyHeight + kReportFooterGap;
        painter.setPen(QPen(palette.line, 1));
        // The rule lies inside the gap, 9.5 below the body and 6.5 above the footer text. The half
        // centres the 1-wide pen on a whole unit.
        painter.drawLine(QLineF(0, footerTop - 6.5, width, footerTop - 6.5));
        painter.setFont(footerFont);
        painter.setPen(palette.faint);
        const QStringList footer = reportFooterLines(content, static_cast<int>(p) + 1, static_cast<int>(pages.size()),
                                                     printedOn, width);
        // Lines break only at the joined newlines, as no word-wrap flag is given;
        // reportFooterLines has already fitted them to the width.
        painter.drawText(QRectF(0, footerTop, width, footerHeight), Qt::AlignLeft | Qt::AlignTop,
                         footer.join(QLatin1Char('\n')));
    }
    painter.end();
    return static_cast<int>(pages.size());
}

int writeReportPdf(const std::string& path, const ReportContent& content, const QuantResult& result, ReportPaper paper)
{
    // Declared first so that it is destroyed last, after the file and the writer. An application
    // that already runs is used as it is.
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        // Qt picks its platform while the application is constructed, so this has to be set
        // before. A platform the user chose is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen"); // no display needed
        }
        // QGuiApplication keeps references to argc and argv, which must outlive it; hence static.
        static int argc = 1;
        static char name[] = "kestrine-cli";
        static char* argv[] = {name, nullptr};
        // Qt's own notes about the session (no runtime folder, no portal)
        // are not the command line's business.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg) {
                fprintf(stderr, "%s\n", qPrintable(message));
            }
        });
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Needs the application to exist, and comes before printReport measures any text.
    registerApplicationFonts();

    QFile file(QString::fromStdString(path));
    // Opened before any layout work, so a bad path fails early. An existing file is emptied here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail("Could not write " + path + ": " + file.errorString().toStdString() + ".");
    }
    int pages = 0;
    {
        // The inner scope destroys the writer before the file it writes to is closed.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(paper == ReportPaper::Letter ? QPageSize::Letter : QPageSize::A4));
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Kestrine v") + QLatin1String(APP_VERSION));
        writer.setTitle(reportDocumentTitle(content));
        writer.setDocumentXmpMetadata(reportXmpMetadata(content));
        pages = printReport(writer, content, result);
    }
    file.close();
    return pages;
}

} // namespace kestrine::ui
