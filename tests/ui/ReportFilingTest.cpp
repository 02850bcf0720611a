// The printed report as a lab files it: pages filled from the top, a
// footer on every page, long names wrapped rather than cut, and the full
// names in the PDF's metadata.

#include "UiTestSupport.h"

#include "analysis/Quantitation.h"
#include "analysis/Report.h"
#include "model/DemoWorkbooks.h"
#include "ui/chart/ChartModel.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>

namespace kestrine::ui::test {
namespace {

ReportContent demoContent(const Workbook& demo, QuantResult* resultOut = nullptr)
{
    const Plate& plate = demo.plates.at(0);
    const QuantConfig& config = demo.analyses.at(0).config;
    const QuantResult result = analyzeQuant(plate, config);
    if (resultOut) {
        *resultOut = result;
    }
    return composeReport(demo, plate, config, result);
}

TEST(ReportFiling, ATableStartsWhereItsFirstRowFitsSoThePageIsFilled)
{
    // A lead-in, then a table section (heading, header, rows) that does not
    // fit in what is left of the page but would fit on a fresh one.
    std::vector<ReportBlock> blocks(6);
    const double heights[] = {600, 40, 30, 150, 150, 150};
    for (int i = 0; i < 6; ++i) {
        blocks[i].height = heights[i];
        blocks[i].section = i == 0 ? 0 : 1;
        blocks[i].tableRow = i >= 3;
        blocks[i].repeatHeader = i >= 3 ? 2 : -1;
    }
    const ReportPages pages = paginateReport(blocks, 1000);
    ASSERT_EQ(pages.size(), 2u);
    // Heading, header and two rows on page 1; the header repeats on page 2.
    ASSERT_EQ(pages[0].size(), 5u);
    EXPECT_EQ(pages[0][1].block, 1);
    EXPECT_EQ(pages[1].front().block, 2);
    EXPECT_EQ(pages[1].back().block, 5);
}

TEST(ReportFiling, EveryPageHasAFooterAndTheFirstCarriesVerdictCurveAndResults)
{
    QuantResult result;
    const ReportContent content = demoContent(buildDemoWorkbooks().elisa, &result);
    EXPECT_EQ(reportFooterText(content, 2, 3, QDate(2027, 1, 5)).toStdString(),
              "ELISA 8-point + samples \u00B7 Page 2 of 3 \u00B7 Printed 2027-01-05");

    // A4 less 15 mm margins, in the window's pixels, less the footer's room.
    const double width = (210 - 30) / 25.4 * 96;
    const double height = (297 - 30) / 25.4 * 96 - 40;
    const ReportLayout layout(content, buildChartData(result, kReportChartWidth, kReportChartHeight), width);
    const ReportPages pages = paginateReport(layout.blocks(), height);
    ASSERT_GE(pages.size(), 2u);
    QStringList firstPage;
    for (const ReportPlacement& placed : pages[0]) {
        for (const ReportItem& item : layout.blocks()[placed.block].items) {
            firstPage << item.text;
        }
    }
    for (const char* heading : {"Quality verdict", "Standard curve", "Results"}) {
        EXPECT_TRUE(firstPage.contains(QString::fromUtf8(heading))) << heading;
    }
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Sample 1"))); // the start of the results, not just its heading
}

TEST(ReportFiling, ALongFileNameWrapsWholeAndTheMetadataCarriesIt)
{
    Workbook demo = buildDemoWorkbooks().bca;
    const std::string longName =
        "2027-01-05_BCA_protein_quantitation_plate1_reader3_export_final_reviewed_v2_with_blanks.csv";
    demo.plates.at(0).source.fileName = longName;
    QuantResult result;
    const ReportContent content = demoContent(demo, &result);
    const ReportLayout layout(content, buildChartData(result, kReportChartWidth, kReportChartHeight), 680);
    const ReportItem* source = nullptr;
    for (const ReportItem& item : layout.blocks().front().items) {
        if (item.text == QString::fromStdString(longName)) {
            source = &item;
        }
    }
    ASSERT_NE(source, nullptr);
    // Every line fits its box, and the lines together are the whole name.
    const QFontMetricsF metrics(reportFont(source->font));
    const QStringList lines = source->shown.split(QLatin1Char('\n'));
    EXPECT_GT(lines.size(), 1);
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), source->rect.width() + 0.5) << line.toStdString();
    }
    EXPECT_EQ(lines.join(QString()).toStdString(), longName);

    const QByteArray xmp = reportXmpMetadata(content);
    EXPECT_TRUE(xmp.contains(QByteArray::fromStdString(longName)));
    EXPECT_TRUE(xmp.contains(QByteArray::fromStdString(content.title)));

    // And the page prints with it.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    EXPECT_GE(printReport(writer, content, result, QDate(2027, 1, 5)), 2);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
}

} // namespace
} // namespace kestrine::ui::test
