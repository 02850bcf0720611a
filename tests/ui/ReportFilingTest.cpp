// The printed report as a lab files it: pages filled from the top, a
// footer on every page, long names wrapped rather than cut, and the full
// names in the PDF's metadata.

#include "UiTestSupport.h"

#include "analysis/Quantitation.h"
#include "analysis/Report.h"
#include "model/DemoWorkbooks.h"
#include "ui/chart/ChartModel.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportLineBreak.h"
#include "ui/report/ReportPainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>

#include <map>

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
    // Longer than the page is wide, so that even a row of its own wraps it.
    const std::string longName = "2027-01-05_BCA_protein_quantitation_plate1_reader3_export_final_reviewed_v2_with_"
                                 "blanks_and_the_second_read_of_the_afternoon_run.csv";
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
    // The title names the plate too: the reports of one workbook's plates differ.
    const QString title = reportDocumentTitle(content);
    EXPECT_EQ(title.toStdString(), content.title + " \u2014 " + content.plateName);
    EXPECT_TRUE(xmp.contains(title.toHtmlEscaped().toUtf8()));
    ReportContent single = content;
    single.plateName = single.title;
    EXPECT_EQ(reportDocumentTitle(single).toStdString(), content.title);

    // And the page prints with it.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    EXPECT_GE(printReport(writer, content, result, QDate(2027, 1, 5)), 2);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
}

/// The ELISA demo with a long plate name, a long sample name, a diluted
/// sample and excluded wells, one with a reason.
Workbook excludedElisa()
{
    Workbook demo = buildDemoWorkbooks().elisa;
    Plate& plate = demo.plates.at(0);
    plate.name = "ELISA IL-6 plate 2 of 4 \u2014 cohort B follow-up, operator JK, reagent lot 2026-117-A";
    plate.source.fileName = "MD_SMP_absorbance_endpoint_example01.txt";
    for (auto& [well, spec] : plate.layout.assignments) {
        if (spec.sampleId == "Sample 3") {
            spec.sampleId = "Serum sample from patient cohort B, visit 3, aliquot 2 (thawed twice)";
        }
        if (spec.sampleId == "Sample 1") {
            spec.dilutionFactor = 2.5;
        }
    }
    plate.layout.assignments.at(4).excluded = true;
    plate.layout.assignments.at(36).excluded = true;
    plate.layout.assignments.at(36).exclusion = WellExclusion{"outlier", "2027-01-05T02:51:13.000Z"};
    return demo;
}

/// The text items of a layout's blocks, each with its block.
std::vector<const ReportItem*> textItems(const ReportLayout& layout)
{
    std::vector<const ReportItem*> items;
    for (const ReportBlock& block : layout.blocks()) {
        for (const ReportItem& item : block.items) {
            if (item.kind == ReportItem::Kind::Text) {
                items.push_back(&item);
            }
        }
    }
    return items;
}

// A plate name, a file name and sample names long enough to wrap: the
// header gives a long value a row of its own, the results give up room from
// the long names and never from the wells or the numbers, and no line is
// wider than its box.
TEST(ReportFiling, LongNamesWrapWhereThereIsRoomAndShortCellsStayOnOneLine)
{
    Workbook demo = buildDemoWorkbooks().elisa;
    Plate& plate = demo.plates.at(0);
    const std::string plateName =
        "ELISA IL-6 plate 2 of 4 \u2014 cohort B follow-up, operator JK, reagent lot 2026-117-A";
    const std::string sample = "Serum sample from patient cohort B, visit 3, aliquot 2 (thawed twice)";
    plate.name = plateName;
    plate.source.fileName = "MD_SMP_absorbance_endpoint_example01.txt";
    for (auto& [well, spec] : plate.layout.assignments) {
        if (spec.sampleId == "Sample 3") {
            spec.sampleId = sample;
        }
    }
    QuantResult result;
    const ReportContent content = demoContent(demo, &result);
    const double width = (210 - 30) / 25.4 * 96;
    const ReportLayout layout(content, buildChartData(result, kReportChartWidth, kReportChartHeight), width);
    std::map<QString, const ReportItem*> byText;
    for (const ReportItem* item : textItems(layout)) {
        byText[item->text] = item;
        const QFontMetricsF metrics(reportFont(item->font));
        for (const QString& line : item->shown.split(QLatin1Char('\n'))) {
            EXPECT_LE(metrics.horizontalAdvance(line), item->rect.width() + 0.5) << line.toStdString();
        }
    }
    // The plate's and the file's names: each on one line across the page.
    for (const std::string& name : {plateName, plate.source.fileName}) {
        const ReportItem* item = byText.at(QString::fromStdString(name));
        EXPECT_FALSE(item->shown.contains(QLatin1Char('\n'))) << name;
        EXPECT_NEAR(item->rect.right(), width, 0.5) << name;
    }
    // The long sample name wraps; its wells, numbers and interval do not.
    EXPECT_TRUE(byText.at(QString::fromStdString(sample))->shown.contains(QLatin1Char('\n')));
    for (const ReportBlock& block : layout.blocks()) {
        if (!block.tableRow) {
            continue;
        }
        for (std::size_t i = 1; i < block.items.size(); ++i) {
            const ReportItem& item = block.items[i];
            if (item.kind == ReportItem::Kind::Text) {
                EXPECT_FALSE(item.shown.contains(QLatin1Char('\n'))) << item.text.toStdString();
            }
        }
    }
}

// At every width the window may give the page, no two texts of a block
// overlap and no text leaves the page.
TEST(ReportFiling, NoTextsOverlapAtAnyWidth)
{
    Workbook demo = excludedElisa();
    QuantResult result;
    const ReportContent content = demoContent(demo, &result);
    for (const double width : {240.0, 400.0, 560.0, 680.0, 900.0}) {
        SCOPED_TRACE(width);
        const ReportLayout layout(content, buildChartData(result, kReportChartWidth, kReportChartHeight), width);
        for (const ReportBlock& block : layout.blocks()) {
            std::vector<const ReportItem*> texts;
            for (const ReportItem& item : block.items) {
                if (item.kind == ReportItem::Kind::Text) {
                    EXPECT_LE(item.rect.right(), width + 0.5) << item.text.toStdString();
                    EXPECT_GE(item.rect.left(), -0.5) << item.text.toStdString();
                    texts.push_back(&item);
                }
            }
            for (std::size_t i = 0; i < texts.size(); ++i) {
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    const QRectF overlap = texts[i]->rect.intersected(texts[j]->rect);
                    EXPECT_TRUE(overlap.width() < 0.5 || overlap.height() < 0.5)
                        << texts[i]->text.toStdString() << " | " << texts[j]->text.toStdString();
                }
            }
        }
    }
}

// A sample name of one word wider than the page breaks inside itself; the
// wells beside it stay whole.
TEST(ReportFiling, AWordWiderThanItsColumnBreaksAndTheShortCellsStayWhole)
{
    ReportContent content;
    content.title = "Plate";
    const std::string name = "Patient_017_serum_day14_post_vaccination_aliquot_B_reassayed_after_thawing_twice";
    content.results =
        ReportTable{{{"Sample"}, {"Wells", ReportCellStyle::Faint}, {"Final", ReportCellStyle::Number, true}},
                    {{name, "A10, A11", "1220 ng/mL"}, {"S2", "B10, B11", "12.5 ng/mL"}}};
    const double width = 300;
    const ReportLayout layout(content, ChartData{}, width);
    bool sawName = false;
    for (const ReportBlock& block : layout.blocks()) {
        for (const ReportItem& item : block.items) {
            if (item.kind != ReportItem::Kind::Text) {
                continue;
            }
            const QFontMetricsF metrics(reportFont(item.font));
            for (const QString& line : item.shown.split(QLatin1Char('\n'))) {
                EXPECT_LE(metrics.horizontalAdvance(line), item.rect.width() + 0.5) << line.toStdString();
            }
            if (item.text == QString::fromStdString(name)) {
                sawName = true;
                EXPECT_TRUE(item.shown.contains(QLatin1Char('\n')));
            }
            if (item.text.startsWith(QLatin1String("A10")) || item.text.startsWith(QLatin1String("B10"))) {
                EXPECT_EQ(item.shown, QStringLiteral("%1, %2").arg(item.text.left(3), item.text.mid(5)));
            }
        }
    }
    EXPECT_TRUE(sawName);
}

// A line never ends in a lone sign: "> ULOQ" and "≤ 2.9%" stay whole, in
// quotes too; a line too narrow for a word still breaks inside it.
TEST(ReportFiling, ALineNeverEndsInALoneSign)
{
    const QString text = QStringLiteral("they read \"< LLOQ\" or \"> ULOQ\" and were \u2264 2.9% apart, b = 1.056");
    const QFontMetricsF metrics(reportFont(ReportFont::Body));
    for (double width = metrics.horizontalAdvance(QStringLiteral("\"> ULOQ\" and")); width < 400; width += 3) {
        const QString shown = reportBreakLines(text, ReportFont::Body, width);
        EXPECT_EQ(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), text);
        for (const QString& line : shown.split(QLatin1Char('\n'))) {
            EXPECT_FALSE(line.startsWith(QLatin1Char('='))) << line.toStdString();
            for (const char* sign : {"<", ">", "\"<", "\">", "\u2264", "="}) {
                EXPECT_FALSE(line.endsWith(QLatin1Char(' ') + QString::fromUtf8(sign))
                             || line == QString::fromUtf8(sign))
                    << width << ": " << line.toStdString();
            }
        }
    }
}

// The signatures never stand on a page of their own: when they do not fit
// under the exclusions, the exclusions go over with them.
TEST(ReportFiling, TheSignOffStaysWithTheExclusions)
{
    QuantResult result;
    const ReportContent content = demoContent(buildDemoWorkbooks().elisa, &result);
    const ReportLayout layout(content, buildChartData(result, kReportChartWidth, kReportChartHeight), 680);
    const auto& blocks = layout.blocks();
    const int last = static_cast<int>(blocks.size()) - 1;
    ASSERT_EQ(blocks[last].items.front().text, QString::fromUtf8(reportSection::signOff));
    ASSERT_EQ(blocks[last - 1].items.front().text, QString::fromUtf8(reportSection::exclusions));
    // A page that holds everything but the last few pixels of the sign-off.
    const double height = layout.tops()[last] + blocks[last].height - 2;
    const ReportPages pages = paginateReport(blocks, height);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[1].size(), 2u);
    EXPECT_EQ(pages[1][0].block, last - 1);
    EXPECT_EQ(pages[1][1].block, last);
}

// A footer too long for its line is never cut: the plate's name wraps and
// the page number follows on a line of its own.
TEST(ReportFiling, ALongPlateNameInTheFooterWrapsWhole)
{
    ReportContent content;
    content.plateName = "Plate 1";
    const QDate printed(2027, 1, 5);
    EXPECT_EQ(reportFooterLines(content, 2, 3, printed, 600),
              QStringList{QStringLiteral("Plate 1 \u00B7 Page 2 of 3 \u00B7 Printed 2027-01-05")});
    content.plateName = "ELISA IL-6 plate 2 of 4 \u2014 cohort B follow-up, operator JK, reagent lot 2026-117-A, "
                        "reader Synergy H1 bay 3, second read after the lid was taken off";
    const QStringList lines = reportFooterLines(content, 2, 3, printed, 500);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.back(), QStringLiteral("Page 2 of 3 \u00B7 Printed 2027-01-05"));
    EXPECT_EQ(QStringList(lines.mid(0, lines.size() - 1)).join(QLatin1Char(' ')).toStdString(), content.plateName);
    const QFontMetricsF metrics(reportFont(ReportFont::Label));
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), 500.5) << line.toStdString();
    }
}

} // namespace
} // namespace kestrine::ui::test
