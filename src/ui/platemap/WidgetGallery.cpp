/*
 * Builds one widget that stacks three plate maps above two calibration charts, and generates the
 * data they show. The section's constructor does all the filling: it requests a map, which arrives
 * with a fresh selection store, then hands it generated values, a generated layout or a demo
 * plate's layout. The charts receive quantitation results computed on the spot from the demo
 * workbooks. The heat values and the role layout use no randomness, so repeated calls for one
 * format give equal data.
 */
#include "ui/platemap/WidgetGallery.h"

#include "analysis/Quantitation.h"
#include "layout/LayoutRoles.h"
#include "model/DemoWorkbooks.h"
#include "ui/chart/CalibrationChart.h"
#include "ui/controls/TextLabel.h"
#include "ui/platemap/PlateMap.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kestrine::ui {

namespace {

/// Holds the selection stores its maps talk to, so that the gallery's maps
/// of three formats do not reset each other.
class GallerySection : public QWidget {
public:
    explicit GallerySection(QWidget* parent)
        : QWidget(parent)
    {
        // Stacked so the section fits the gallery's 960-pixel column: the
        // maps never scale, the charts shrink when the column is narrower.
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);

        auto* roleMap = addMap(96, PlateMapMode::Role);
        roleMap->setPlateLayout(demoPlate(false).layout);
        column->addWidget(caption("96 wells · role · BCA demo layout"));
        // The alignment keeps the map at its preferred width; without it the layout would stretch
        // the widget across the column.
        column->addWidget(roleMap, 0, Qt::AlignLeft);

        auto* heat384 = addMap(384, PlateMapMode::Heatmap);
        heat384->setValues(sampleHeatValues(384));
        column->addSpacing(12);
        column->addWidget(caption("384 wells · heat map"));
        column->addWidget(heat384, 0, Qt::AlignLeft);

        auto* heat1536 = addMap(1536, PlateMapMode::Heatmap);
        heat1536->setValues(sampleHeatValues(1536));
        heat1536->setPlateLayout(sampleRoleLayout(1536));
        column->addSpacing(12);
        column->addWidget(caption("1536 wells · heat map with a layout"));
        column->addWidget(heat1536, 0, Qt::AlignLeft);

        auto* charts = new QHBoxLayout;
        charts->setSpacing(24);
        for (bool elisa : {false, true}) {
            auto* chartColumn = new QVBoxLayout;
            chartColumn->setSpacing(6);
            chartColumn->addWidget(caption(elisa ? "ELISA demo · four-parameter logistic" : "BCA demo · linear"));
            auto* chart = new CalibrationChart(this);
            chart->setResult(demoQuantResult(elisa));
            chartColumn->addWidget(chart);
            // Equal stretch factors let the two charts share the row's width evenly.
            charts->addLayout(chartColumn, 1);
        }
        column->addSpacing(12);
        column->addLayout(charts);
    }

private:
    // The store is created first because the map takes a reference to it. The map belongs to this
    // section through its Qt parent, so callers use the returned pointer only to configure and
    // place it.
    PlateMap* addMap(PlateFormat format, PlateMapMode mode)
    {
        m_stores.push_back(std::make_unique<SelectionStore>());
        auto* map = new PlateMap(*m_stores.back(), this);
        map->setFormat(format);
        map->setMode(mode);
        return map;
    }

    // Decodes as UTF-8 because the captions contain the non-ASCII "·".
    QWidget* caption(const char* text)
    {
        auto* label = new TextLabel(QString::fromUtf8(text), this, TextSize::Xs, Token::InkMuted);
        return label;
    }

    // Held by pointer so that each store keeps its address when the vector grows; the maps made
    // earlier still refer to theirs.
    std::vector<std::unique_ptr<SelectionStore>> m_stores;
};

} // namespace

QWidget* makePlateMapAndChartGallerySection(QWidget* parent)
{
    return new GallerySection(parent);
}

std::vector<std::optional<double>> sampleHeatValues(PlateFormat format)
{
    const PlateDimensions dims = plateDimensions(format);
    std::vector<std::optional<double>> values(static_cast<std::size_t>(wellCount(format)));
    for (int r = 0; r < dims.rows; ++r) {
        for (int c = 0; c < dims.cols; ++c) {
            const int w = r * dims.cols + c;
            // On a 96-well plate, row 1 and column 9 give 7 + 27 = 34, and 34 % 29 = 5, so that
            // well (index 21) stays without a value.
            if ((r * 7 + c * 3) % 29 == 5) {
                continue; // an unread well now and then
            }
            // Both coordinates run from 0 to 1 whatever the format, so the pattern keeps its shape
            // on every plate size. The lower bound of 1 avoids dividing by zero for a single row
            // or column.
            const double u = static_cast<double>(c) / std::max(1, dims.cols - 1);
            const double v = static_cast<double>(r) / std::max(1, dims.rows - 1);
            values[static_cast<std::size_t>(w)] = 0.05 + 1.6 * u * (0.6 + 0.4 * v)
                                                  + 0.15 * std::sin(6.0 * u + 4.0 * v) * std::cos(3.0 * v);
        }
    }
    return values;
}

Layout sampleRoleLayout(PlateFormat format)
{
    const PlateDimensions dims = plateDimensions(format);
    // The control roles, in the table's order: all but the standard,
    // unknown and blank roles the other columns take, and "empty".
    static const std::vector<std::string> kRoles = [] {
        std::vector<std::string> roles;
        for (const LayoutRoleInfo& info : layoutRoles) {
            if (info.role != "standard" && info.role != "unknown" && info.role != "blank" && info.role != "empty") {
                roles.emplace_back(info.role);
            }
        }
        return roles;
    }();
    Layout layout;
    for (int r = 0; r < dims.rows; ++r) {
        for (int c = 0; c < dims.cols; ++c) {
            const int w = r * dims.cols + c;
            WellSpec spec;
            if (c == 0) {
                spec.role = "standard";
                // Twofold dilution down the column: 2000 in row 0, 1000 in row 1, 250 in row 3.
                spec.concentration = 2000.0 / std::pow(2.0, r);
                spec.unit = "µg/mL";
                spec.sampleId = "STD" + std::to_string(r + 1);
            } else if (c == 1 && r < 2) {
                spec.role = "blank";
            } else if (c == 1) {
                // Starts at row 2, below the two blanks, and wraps round when there are more rows
                // than control roles. The modulo needs at least one such role in the table.
                spec.role = kRoles[static_cast<std::size_t>(r - 2) % kRoles.size()];
            } else if (c + 1 < dims.cols || r % 2 == 0) {
                spec.role = "unknown";
                // Integer division gives neighbouring columns one id: with 12 columns, row 1 has 6
                // + 2/2 and 6 + 3/2, both "S7".
                spec.sampleId = "S" + std::to_string(r * dims.cols / 2 + c / 2);
            } else {
                continue; // last column, odd rows: unassigned
            }
            layout.assignments.emplace(w, std::move(spec));
        }
    }
    return layout;
}

Plate demoPlate(bool elisa)
{
    const DemoWorkbooks demos = buildDemoWorkbooks();
    // The plate is copied out before the local workbooks are destroyed. The chosen workbook must
    // have at least one plate.
    return (elisa ? demos.elisa : demos.bca).plates.front();
}

QuantResult demoQuantResult(bool elisa)
{
    const DemoWorkbooks demos = buildDemoWorkbooks();
    const Workbook& wb = elisa ? demos.elisa : demos.bca;
    const QuantConfig config = quantConfigFromWorkbook(wb).value_or(QuantConfig{});
    return analyzeQuant(wb.plates.front(), config);
}

} // namespace kestrine::ui
