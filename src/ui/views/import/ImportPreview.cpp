/*
 * Feeds one plate map from setPlate() and switches it between heat map and roles. The mode control
 * matters only while the plate has a layout, so showsLayout() checks both, and showMode() applies
 * its answer after each new plate or change of the control.
 */
#include "ui/views/import/ImportPreview.h"

#include "layout/LayoutRoleCounts.h"
#include "ui/controls/QtText.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/TextLabel.h"
#include "ui/platemap/PlateMap.h"

#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

const QString kSignal = QStringLiteral("signal");
const QString kLayout = QStringLiteral("layout");

} // namespace

ImportPreview::ImportPreview(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_mode = new Segmented({{kLayout, QStringLiteral("Layout from the export")}, {kSignal, QStringLiteral("Signal")}},
                           QStringLiteral("Preview shows"), this);
    column->addWidget(m_mode, 0, Qt::AlignLeft);
    m_map = new PlateMap(m_selection, this);
    m_map->setMode(PlateMapMode::Heatmap);
    column->addWidget(m_map, 0, Qt::AlignLeft | Qt::AlignTop);
    m_counts = new TextLabel(QString(), this, TextSize::Xs, Token::InkMuted);
    m_counts->setWordWrap(true);
    column->addWidget(m_counts);
    m_mode->hide();
    m_counts->hide();
    connect(m_mode, &Segmented::valueChanged, this, &ImportPreview::showMode);
}

ImportPreview::~ImportPreview()
{
    // Members are destroyed before QWidget deletes its children, so the map would otherwise
    // outlive m_selection. Deleting it here also takes it off the parent's list.
    delete m_map; // before the selection store it reads
}

void ImportPreview::setPlate(PlateFormat format, std::vector<std::optional<double>> values,
                             std::optional<Layout> layout)
{
    // This and the counts text are taken first, because `layout` is moved into the map below.
    m_hasLayout = layout.has_value();
    const QString counts = layout ? qs(layoutRoleCountsText(*layout)) : QString();
    m_counts->setText(counts);
    m_counts->setAccessibleName(counts);
    m_map->setFormat(format);
    m_map->setValues(std::move(values));
    m_map->setPlateLayout(std::move(layout));
    m_mode->setVisible(m_hasLayout);
    m_counts->setVisible(m_hasLayout);
    // Called directly, as a new plate can change the mode without the control's value changing.
    showMode();
}

bool ImportPreview::showsLayout() const
{
    return m_hasLayout && m_mode->value() == kLayout;
}

void ImportPreview::showMode()
{
    m_map->setMode(showsLayout() ? PlateMapMode::Role : PlateMapMode::Heatmap);
}

} // namespace kestrine::ui
