#pragma once
// The report page on screen: the shared report routine painted in the
// window's theme on a surface-coloured sheet at most 190 mm wide, centred,
// with a slight shadow. Screen readers read every text of the page through
// its accessible children (the page is painted, not built of labels).

#include "analysis/Report.h"
#include "ui/report/ReportLayout.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace kestrine::ui {

/// 190 mm at 96 logical pixels per inch.
inline constexpr double kReportPageMaxWidth = 190 / 25.4 * 96;

class ReportPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportPage(QWidget* parent = nullptr);
    ~ReportPage() override;

    void setReport(const ReportContent& content, const QuantResult& result);
    const ReportContent* content() const { return m_content ? &*m_content : nullptr; }
    /// The laid-out page (null before setReport).
    const ReportLayout* layout() const { return m_layout.get(); }
    /// Where the page's blocks start, in widget coordinates.
    QPointF contentOrigin() const;
    /// The sheet, in widget coordinates.
    QRectF sheetRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double sheetWidth(int width) const;
    void relayout();

    std::optional<ReportContent> m_content;
    ChartData m_chart;
    std::unique_ptr<ReportLayout> m_layout;
};

/// Installs the accessibility factory for report pages (once per process).
void installReportPageAccessibility();

} // namespace kestrine::ui
