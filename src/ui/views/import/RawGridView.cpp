#include "ui/views/import/RawGridView.h"

#include "ui/theme/Theme.h"
#include "ui/views/import/RawGridModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace kestrine::ui {

namespace {

constexpr int kSampleRows = 200; // rows measured for the column widths
constexpr int kMinColumnWidth = 36;
constexpr int kMaxColumnWidth = 240;
constexpr int kCellPadding = 12;

/// The row numbers down the side. Its width is set from the row count's
/// digits, so its sections are sized without measuring their texts: the
/// stock header shapes the first and last hundred numbers on every change
/// of geometry.
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget* parent)
        : QHeaderView(Qt::Vertical, parent)
    {
    }

protected:
    QSize sectionSizeFromContents(int) const override { return {width(), defaultSectionSize()}; }
};

} // namespace

RawGridView::RawGridView(QWidget* parent)
    : QTableView(parent)
    , m_model(new RawGridModel(this))
{
    setVerticalHeader(new RowNumberHeader(this));
    setModel(m_model);
    setAccessibleName(QStringLiteral("Raw data"));
    setAccessibleDescription(QStringLiteral("Drag across cells, or hold Shift with the arrow keys and press Enter, to "
                                            "select the plate region by hand."));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    // One Tab stop: Tab leaves the table, the arrows, Page Up/Down and
    // Home/End move inside it.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->hide();
    // Fixed sizes keep a 50,000-row table as cheap as a small one.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    viewport()->setMouseTracking(true);
    applyFonts();
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        applyFonts();
        viewport()->update();
    });
}

void RawGridView::applyFonts()
{
    const QFont mono = Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Mono);
    setFont(mono);
    verticalHeader()->setFont(mono);
    const QFontMetrics metrics(mono);
    verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    QPalette p = palette();
    p.setColor(QPalette::Base, tok(Token::Surface));
    p.setColor(QPalette::Text, tok(Token::Ink));
    p.setColor(QPalette::Button, tok(Token::SurfaceSunk));
    p.setColor(QPalette::ButtonText, tok(Token::InkFaint));
    p.setColor(QPalette::Window, tok(Token::SurfaceSunk));
    p.setColor(QPalette::WindowText, tok(Token::InkFaint));
    setPalette(p);
    verticalHeader()->setPalette(p);
    setGridStyle(Qt::SolidLine);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; border: 1px solid %1; background: %4; color: %5; }"
                                 "QHeaderView { background: %2; border: none; }"
                                 "QHeaderView::section { background: %2; color: %3; border: none;"
                                 " border-right: 1px solid %1; padding: 0 4px; }")
                      .arg(tok(Token::Line).name(), tok(Token::SurfaceSunk).name(), tok(Token::InkFaint).name(),
                           tok(Token::Surface).name(), tok(Token::Ink).name()));
    fitColumns();
}

void RawGridView::setGrid(std::shared_ptr<const RawGrid> grid)
{
    if (grid.get() == m_model->grid()) {
        return; // the same grid: keep the widths, the anchor and the scroll position
    }
    m_anchor.reset();
    m_model->setGrid(std::move(grid));
    fitColumns();
}

void RawGridView::fitColumns()
{
    const RawGrid* grid = m_model->grid();
    const QFontMetrics metrics(font());
    // The row-number column: as wide as the row count's digits plus one.
    const int digits = static_cast<int>(QString::number(std::max(1, m_model->rowCount())).size());
    verticalHeader()->setFixedWidth(metrics.horizontalAdvance(QLatin1Char('0')) * (digits + 1) + 8);
    if (!grid) {
        return;
    }
    const int rows = std::min<int>(kSampleRows, m_model->rowCount());
    const size_t columns = static_cast<size_t>(m_model->columnCount());
    std::vector<int> widths(columns, kMinColumnWidth);
    // Shaping text is the cost here, so of the plain ASCII cells only each
    // column's longest is measured (the font is monospaced); any other cell
    // is measured as it is.
    std::vector<const std::string*> longest(columns, nullptr);
    auto measure = [&](size_t c, const std::string& cell) {
        const int w = metrics.horizontalAdvance(
            QString::fromUtf8(cell.data(), static_cast<qsizetype>(std::min<size_t>(cell.size(), 64))));
        widths[c] = std::clamp(w + kCellPadding, widths[c], kMaxColumnWidth);
    };
    for (int r = 0; r < rows; ++r) {
        const RawRow& row = (*grid)[static_cast<size_t>(r)];
        for (size_t c = 0; c < row.storedSize() && c < columns; ++c) {
            const std::string& cell = row[c];
            if (cell.empty()) {
                continue;
            }
            if (std::any_of(cell.begin(), cell.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
                measure(c, cell);
            } else if (!longest[c] || cell.size() > longest[c]->size()) {
                longest[c] = &cell;
            }
        }
    }
    for (size_t c = 0; c < columns; ++c) {
        if (longest[c]) {
            measure(c, *longest[c]);
        }
    }
    for (size_t c = 0; c < widths.size(); ++c) {
        setColumnWidth(static_cast<int>(c), widths[c]);
    }
}

void RawGridView::setRegion(std::optional<Region> region)
{
    const bool moved = region != m_region;
    m_region = region;
    if (!dragging()) {
        m_model->setHighlight(region);
    }
    if (moved && region) {
        // Bring a newly shown read into view.
        scrollTo(m_model->index(region->r0, region->c0), QAbstractItemView::PositionAtTop);
    }
}

std::optional<RawGridView::Cell> RawGridView::cellAt(const QPoint& pos) const
{
    if (!viewport()->rect().contains(pos)) {
        return std::nullopt;
    }
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        return std::nullopt;
    }
    return Cell{index.row(), index.column()};
}

Region RawGridView::dragRegion() const
{
    return {std::min(m_anchor->row, m_corner.row), std::max(m_anchor->row, m_corner.row),
            std::min(m_anchor->col, m_corner.col), std::max(m_anchor->col, m_corner.col)};
}

void RawGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A drag left open by a release outside the table goes on.
    if (!dragging()) {
        if (std::optional<Cell> cell = cellAt(event->position().toPoint())) {
            m_anchor = *cell;
            m_corner = *cell;
            m_model->setHighlight(dragRegion());
        }
    }
    event->accept();
}

void RawGridView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging()) {
        if (std::optional<Cell> cell = cellAt(event->position().toPoint());
            cell && (cell->row != m_corner.row || cell->col != m_corner.col)) {
            m_corner = *cell;
            m_model->setHighlight(dragRegion());
        }
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void RawGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging()) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (!cellAt(event->position().toPoint())) {
        return; // released outside the table: the drag goes on
    }
    const Region region = dragRegion();
    m_anchor.reset();
    m_model->setHighlight(m_region);
    emit regionDragged(region);
}

void RawGridView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right
                       || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
    auto keyRegion = [this] {
        return Region{std::min(m_keyAnchor->row, m_keyCorner.row), std::max(m_keyAnchor->row, m_keyCorner.row),
                      std::min(m_keyAnchor->col, m_keyCorner.col), std::max(m_keyAnchor->col, m_keyCorner.col)};
    };
    if (moves && (event->modifiers() & Qt::ShiftModifier) && !dragging()) {
        if (!currentIndex().isValid()) {
            setCurrentIndex(m_model->index(m_region ? m_region->r0 : 0, m_region ? m_region->c0 : 0));
        }
        const QModelIndex from = currentIndex();
        if (!m_keyAnchor) {
            m_keyAnchor = Cell{from.row(), from.column()};
        }
        // The move itself is the plain arrow's; Shift only draws.
        QKeyEvent plain(event->type(), key, event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QTableView::keyPressEvent(&plain);
        const QModelIndex to = currentIndex().isValid() ? currentIndex() : from;
        m_keyCorner = Cell{to.row(), to.column()};
        m_model->setHighlight(keyRegion());
        event->accept();
        return;
    }
    if (moves && m_keyAnchor) {
        m_keyAnchor.reset(); // a plain arrow drops the region being drawn
        m_model->setHighlight(m_region);
    }
    if (m_keyAnchor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const Region region = keyRegion();
        m_keyAnchor.reset();
        m_model->setHighlight(m_region);
        event->accept();
        emit regionDragged(region);
        return;
    }
    if (m_keyAnchor && key == Qt::Key_Escape) {
        m_keyAnchor.reset();
        m_model->setHighlight(m_region);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void RawGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair already made its region; no editing.
    event->accept();
}

} // namespace kestrine::ui
