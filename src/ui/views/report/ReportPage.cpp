/*
 * Lays a report out for the sheet's current width and paints it. setReport keeps the content and
 * the chart data, then relayout builds the layout, which painting, the sheet's height and the size
 * queries share. A resize goes through relayout as well, but a new layout is made only when the
 * content width differs. Before setReport there is no layout and nothing is painted.
 */
#include "ui/views/report/ReportPage.h"

#include "ui/app/ErrorGuard.h"
#include "ui/report/ReportPainter.h"

#include <QAccessible>
#include <QPainter>
#include <QResizeEvent>

namespace kestrine::ui {

namespace {

constexpr double kOuter = 24;   // around the sheet
constexpr double kPadding = 40; // inside the sheet
constexpr double kMinContent = 240;

} // namespace

ReportPage::ReportPage(QWidget* parent)
    : QWidget(parent)
{
    installReportPageAccessibility();
    setAccessibleName(QStringLiteral("Report"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

ReportPage::~ReportPage() = default;

void ReportPage::setReport(const ReportContent& content, const QuantResult& result)
{
    m_content = content;
    m_chart = reportChartData(content, result);
    m_layout.reset(); // a new report at the same width is laid out anew
    relayout();
}

double ReportPage::sheetWidth(int width) const
{
    // The cap applies first, then the minimum. A widget 500 wide gives a sheet of 452; at 300 the
    // minimum of 320 wins and the sheet is wider than the widget.
    return std::max(kMinContent + 2 * kPadding, std::min(kReportPageMaxWidth, width - 2 * kOuter));
}

QRectF ReportPage::sheetRect() const
{
    const double w = sheetWidth(width());
    const double h = m_layout ? m_layout->height() + 2 * kPadding : 0;
    return QRectF(std::max(kOuter, (width() - w) / 2), kOuter, w, h);
}

QPointF ReportPage::contentOrigin() const
{
    return sheetRect().topLeft() + QPointF(kPadding, kPadding);
}

void ReportPage::relayout()
{
    if (!m_content) {
        return;
    }
    const double content = sheetWidth(width()) - 2 * kPadding;
    // Past the cap the content width stays the same, so widening from 1000 to 1200 only repaints,
    // with the sheet centred anew.
    if (!m_layout || m_layout->width() != content) {
        m_layout = std::make_unique<ReportLayout>(*m_content, m_chart, content);
        updateGeometry();
        // The accessible children mirror the layout's texts, so assistive technology is told that
        // they were replaced.
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
    update();
}

int ReportPage::heightForWidth(int width) const
{
    if (!m_content) {
        return 0;
    }
    const double content = sheetWidth(width) - 2 * kPadding;
    // Qt may ask about widths the page does not have. Those are measured with a temporary layout,
    // leaving the one on screen untouched. The exact comparison holds because both widths come
    // from the same formula.
    const double h = m_layout && m_layout->width() == content ? m_layout->height()
                                                              : ReportLayout(*m_content, m_chart, content).height();
    // Rounded up so the bottom margin is not cut: a layout 1000.2 high gives 1128.2 with margins,
    // hence 1129.
    return static_cast<int>(std::ceil(h + 2 * kPadding + 2 * kOuter));
}

QSize ReportPage::sizeHint() const
{
    const int w = static_cast<int>(kReportPageMaxWidth + 2 * kOuter);
    return {w, heightForWidth(w)};
}

void ReportPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ReportPage::paintEvent(QPaintEvent*)
{
    guardPaint(this, "ReportPage", [&] {
        if (!m_layout) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF sheet = sheetRect();
        paintShadow(painter, sheet, kRadiusPanel, Shadow::Page);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tok(Token::Surface));
        painter.drawRoundedRect(sheet, kRadiusPanel, kRadiusPanel);
        paintReport(painter, *m_layout, contentOrigin(), ReportPalette::screen(theme()));
    });
}

} // namespace kestrine::ui
