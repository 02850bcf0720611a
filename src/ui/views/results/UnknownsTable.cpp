/*
 * Shows the unknowns in a table whose rows can unfold a row of arithmetic beneath them, with
 * chevron buttons in a gutter to its left. setResult() and toggle() change the model and then let
 * refreshTraceRows() set spans and row heights; that ends in placeButtons(), which lays a pool of
 * buttons beside the rows in view. Columns are fitted before the rows, because the height of an
 * arithmetic row depends on the total column width. Scrolling moves only the buttons.
 */
#include "ui/views/results/UnknownsTable.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/TabOrder.h"
#include "ui/theme/Theme.h"
#include "ui/views/results/TraceDrawing.h"
#include "ui/views/results/UnfoldButton.h"
#include "ui/views/results/UnknownsTableModel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kestrine::ui {

namespace {

constexpr int kRowHeight = 28;
constexpr int kHeaderHeight = 28;
constexpr int kGutterWidth = 32;
constexpr int kCellPad = 10;
constexpr int kMaxBodyHeight = 360;
constexpr int kMinBodyHeight = 120;

/// Cells in their fonts with a hairline under each row; arithmetic rows
/// sunken and drawn as their steps.
class UnknownsDelegate : public QStyledItemDelegate {
public:
    explicit UnknownsDelegate(UnknownsTableModel* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        guardPaint(option.widget, "UnknownsTable", [&] {
            painter->save();
            const QRect r = option.rect;
            const bool trace = index.data(UnknownsTableModel::TraceRole).toBool();
            // The span set in refreshTraceRows() makes this rectangle as wide as all the columns,
            // so the steps wrap here as they did when the row was measured.
            if (trace) {
                painter->fillRect(r, tok(Token::SurfaceSunk));
                paintTrace(*painter, r, m_model->trace(m_model->unknownAt(index.row())));
            } else {
                painter->setFont(index.data(Qt::FontRole).value<QFont>());
                painter->setPen(tok(Token::Ink));
                const auto align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
                painter->drawText(r.adjusted(kCellPad, 0, -kCellPad, 0), align, index.data().toString());
            }
            painter->setPen(tok(Token::Line));
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            // The focus frame is drawn only in an active window. Inset by 1, its 2-pixel pen
            // covers pixels 0 to 2 and stays inside the cell.
            if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
                painter->setPen(QPen(tok(Token::Signal), 2));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
            }
            painter->restore();
        });
    }

private:
    UnknownsTableModel* m_model;
};

/// The sunken header of small capitals (the Part's texts stay on the bus).
QString headerStyle()
{
    // The colours are written into the string as they are now, so the sheet has to be built again
    // after each theme change.
    return QStringLiteral("QHeaderView { background: %1; border: none; }"
                          "QHeaderView::section { background: %1; color: %2; border: none;"
                          " border-bottom: 1px solid %3; padding: 0px %4px; }")
        .arg(tok(Token::SurfaceSunk).name(), tok(Token::InkMuted).name(), tok(Token::Line).name())
        .arg(kCellPad);
}

} // namespace

UnknownsTable::UnknownsTable(QWidget* parent)
    : QWidget(parent)
    , m_model(new UnknownsTableModel(this))
    , m_view(new QTableView(this))
    , m_gutter(new QWidget(this))
    , m_gutterRows(new QWidget(m_gutter))
    , m_sansMetrics(Theme::font(TextSize::Xs))
    , m_monoMetrics(Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Mono))
    , m_italicMetrics(Theme::monoItalic(TextSize::Xs))
{
    // With a fixed vertical policy the height follows sizeHint(), so the table grows or shrinks
    // only after updateGeometry().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The one-pixel margin leaves room for the outline that paintEvent() draws; the gutter and the
    // view would cover it otherwise.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    m_gutter->setFixedWidth(kGutterWidth);
    m_gutter->setAccessibleName(QStringLiteral("Arithmetic"));
    m_gutter->setProperty(kTabGroupProperty, true); // Tab reads its buttons together, then the table
    row->addWidget(m_gutter);
    row->addWidget(m_view, 1);

    m_view->setModel(m_model);
    m_view->setItemDelegate(new UnknownsDelegate(m_model, m_view));
    m_view->setAccessibleName(QStringLiteral("Unknown samples"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(false); // one Tab stop; the arrows move inside
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // An arithmetic row can be taller than the viewport; scrolling by whole rows would jump past
    // parts of it.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_view->verticalHeader()->setMinimumSectionSize(kRowHeight);
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setFixedHeight(kHeaderHeight);
    header->setFont(Theme::microCaps());
    auto applyTheme = [this] {
        m_view->horizontalHeader()->setStyleSheet(headerStyle());
        m_view->setStyleSheet(
            QStringLiteral("QTableView { background: %1; border: none; }").arg(tok(Token::Surface).name()));
        update();
    };
    applyTheme();
    connect(&Theme::instance(), &Theme::changed, this, applyTheme);

    // The buttons are not part of the view and don't scroll with it. They are placed again when
    // the position changes and when the range does, as after a change of content or height.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &UnknownsTable::placeButtons);
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &UnknownsTable::placeButtons);
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting) {
            refreshTraceRows(); // fitColumns lays the arithmetic out once, after all columns
        }
    });
}

void UnknownsTable::setResult(std::shared_ptr<const QuantOutcome> outcome)
{
    const UnknownsTableModel::Change change = m_model->setResult(std::move(outcome));
    // Columns are measured only when rows or cell texts changed. If the widths then come out the
    // same and neither rows nor arithmetic changed, the row pass is skipped.
    const bool widths = (change.rows || change.cells) && fitColumns();
    if (change.rows || change.traces || widths) {
        refreshTraceRows();
    }
}

void UnknownsTable::toggle(int unknown)
{
    // `unknown` is an index among the unknowns, not a table row: each unfolded arithmetic row
    // above shifts the row numbers. The rows are refreshed after the model has changed.
    m_model->setUnfolded(unknown, !m_model->isUnfolded(unknown));
    refreshTraceRows();
}

bool UnknownsTable::fitColumns()
{
    const QFontMetricsF head(Theme::microCaps());
    bool changed = false;
    // setColumnWidth() emits sectionResized at once, and without this flag each column would lay
    // out all the arithmetic at a width that is not final.
    m_fitting = true;
    for (int column = 0; column < UnknownsTableModel::ColumnCount; ++column) {
        const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toUpper();
        const qreal width = std::max(head.horizontalAdvance(title) * 1.12, widestCell(column));
        // A title of 50 counts as 56. If the widest cell is 61.3, that wins: rounded up to 62,
        // plus 20 of padding and 2 more, it makes 84 pixels.
        const int pixels = static_cast<int>(std::ceil(width)) + 2 * kCellPad + 2;
        if (m_view->columnWidth(column) != pixels) {
            m_view->setColumnWidth(column, pixels);
            changed = true;
        }
    }
    m_fitting = false;
    return changed;
}

qreal UnknownsTable::widestCell(int column)
{
    // Figures are tabular in the monospaced face, so a text measures the
    // same as its shape (every digit a 0): a new result with new numbers
    // mostly meets shapes already measured. Sample names, in proportional
    // type, are remembered as they are.
    if (m_measured.size() > 4096) {
        m_measured.clear();
    }
    // Stays 0 without unknowns, so the title alone sets the column's width.
    qreal widest = 0;
    QString key;
    for (int unknown = 0; unknown < m_model->unknownCount(); ++unknown) {
        const QString& text = m_model->cell(unknown, column);
        const FontFace face = column == UnknownsTableModel::Sample                                ? FontFace::Sans
                              : column == UnknownsTableModel::Final && m_model->isItalic(unknown) ? FontFace::MonoItalic
                                                                                                  : FontFace::Mono;
        key.clear();
        // The face leads the key, so the same characters in two faces are kept as separate
        // entries.
        key += QChar(u'0' + static_cast<int>(face));
        if (face == FontFace::Sans) {
            key += text;
        } else {
            for (QChar c : text) {
                // "12.5" and "98.7" both become "00.0", so the second one finds the width measured
                // for the first.
                key += c.isDigit() ? QChar(u'0') : c;
            }
        }
        auto it = m_measured.constFind(key);
        if (it == m_measured.constEnd()) {
            it = m_measured.insert(key, metricsFor(face).horizontalAdvance(text));
        }
        widest = std::max(widest, *it);
    }
    return widest;
}

const QFontMetricsF& UnknownsTable::metricsFor(FontFace face) const
{
    switch (face) {
    case FontFace::Sans: return m_sansMetrics;
    case FontFace::MonoItalic: return m_italicMetrics;
    case FontFace::Mono: break;
    }
    return m_monoMetrics;
}

void UnknownsTable::refreshTraceRows()
{
    // All spans are set afresh, so none is left on a row that no longer holds arithmetic.
    m_view->clearSpans();
    // A trace row spans the columns: it is drawn, and so measured, at their width.
    const int width = m_view->horizontalHeader()->length();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->isTraceRow(row)) {
            m_view->setSpan(row, 0, 1, UnknownsTableModel::ColumnCount);
            // The plain row height is the lower limit. Without steps traceHeight() gives 8 + 8 - 6
            // = 10, and the row still gets 28.
            m_view->setRowHeight(row,
                                 std::max(kRowHeight, traceHeight(m_model->trace(m_model->unknownAt(row)), width)));
        } else if (m_view->rowHeight(row) != kRowHeight) {
            // A row number that held arithmetic before goes back to the plain height.
            m_view->setRowHeight(row, kRowHeight);
        }
    }
    // sizeHint() adds up the row heights, so it is asked for again only after all of them are set.
    updateGeometry();
    placeButtons();
}

void UnknownsTable::placeButtons()
{
    const int top = m_view->horizontalHeader()->height();
    // The container covers exactly the height of the viewport below the header. As the buttons are
    // its children, one that is partly scrolled out is cut off there instead of being drawn over
    // the header.
    m_gutterRows->setGeometry(0, top, m_gutter->width(), std::max(0, m_view->viewport()->height()));
    const int viewportHeight = m_view->viewport()->height();
    int first = m_view->rowAt(0);
    // rowAt() gives -1 when no row lies at the top, as in an empty table; the loop then starts at
    // 0 and finds nothing to place.
    if (first < 0) {
        first = 0;
    }
    std::size_t used = 0;
    for (int row = first; row < m_model->rowCount(); ++row) {
        const int y = m_view->rowViewportPosition(row);
        if (y >= viewportHeight) {
            // Rows from here on lie below the viewport, so the pool never needs more buttons than
            // there were rows in view at once.
            break;
        }
        if (m_model->isTraceRow(row)) {
            continue;
        }
        if (used == m_pool.size()) {
            auto* button = new UnfoldButton(m_gutterRows);
            // The connection is made once per button, while the button serves different unknowns
            // as the table scrolls. The index is therefore read from the property at the click,
            // not captured here.
            connect(button, &QAbstractButton::clicked, this,
                    [this, button] { toggle(button->property("unknown").toInt()); });
            m_pool.push_back(button);
        }
        UnfoldButton* button = m_pool[used++];
        const int unknown = m_model->unknownAt(row);
        button->setProperty("unknown", unknown);
        button->bind(m_model->sampleId(unknown), m_model->isUnfolded(unknown));
        // Centred in the plain row height. For the top row y can be negative: scrolled by 10, a
        // button 24 high lands at -10 + 2 = -8.
        button->move((kGutterWidth - button->width()) / 2, y + (kRowHeight - button->height()) / 2);
        button->show();
    }
    for (std::size_t i = used; i < m_pool.size(); ++i) {
        // Spare buttons are hidden and kept for later. They must not be deleted here, because a
        // click leads through toggle() to this method while the clicked button is still emitting
        // its signal.
        m_pool[i]->hide();
    }
}

std::vector<UnfoldButton*> UnknownsTable::visibleButtons() const
{
    std::vector<UnfoldButton*> buttons;
    for (UnfoldButton* button : m_pool) {
        // isHidden() tells whether the button itself was hidden, so the answer holds even while
        // the table is not on screen. The pool is filled from the top row down, so the list has
        // that order too.
        if (!button->isHidden()) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

QSize UnknownsTable::sizeHint() const
{
    const int body = m_view->verticalHeader()->length();
    // When the columns are wider than the viewport, the horizontal scroll bar gets its own height,
    // so that it does not take it from the rows.
    const int scrollbar = m_view->horizontalHeader()->length() > m_view->viewport()->width()
                              ? m_view->horizontalScrollBar()->sizeHint().height()
                              : 0;
    const int width = kGutterWidth + m_view->horizontalHeader()->length() + 2;
    // Five plain rows give 2 + 28 + 140 = 170. Twenty would need 560, so the body stops at 360 and
    // scrolls, for a total of 390.
    return {width, 2 + kHeaderHeight + std::min(body, kMaxBodyHeight) + scrollbar};
}

QSize UnknownsTable::minimumSizeHint() const
{
    const int body = m_view->verticalHeader()->length();
    // A single row asks for 2 + 28 + 28 = 58, and a long table for no more than 150, the rest
    // being reached by scrolling.
    return {kGutterWidth + 120, 2 + kHeaderHeight + std::min(body, kMinBodyHeight)};
}

void UnknownsTable::paintEvent(QPaintEvent*)
{
    guardPaint(this, "UnknownsTable", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in from the edge, the one-pixel outline falls on whole pixels.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(frame, kRadiusPanel, kRadiusPanel);
        p.fillPath(clip, tok(Token::Surface));
        p.save();
        p.setClipPath(clip);
        // Continues the header's band and its bottom line across the gutter, which has no header
        // of its own. The extra pixel is the layout margin, and the clip keeps the fill inside the
        // rounded corner.
        p.fillRect(QRectF(0, 0, kGutterWidth + 1, kHeaderHeight + 1), tok(Token::SurfaceSunk));
        p.setPen(tok(Token::Line));
        p.drawLine(QPointF(0, kHeaderHeight + 0.5), QPointF(kGutterWidth + 1, kHeaderHeight + 0.5));
        p.restore();
        // The outline comes last and without the clip, so the fills don't cover it and its outer
        // half is not cut away.
        p.setPen(QPen(tok(Token::Line), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, kRadiusPanel, kRadiusPanel);
    });
}

void UnknownsTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The columns keep their widths, but a different height brings other rows into view, which
    // need buttons, and a different width can change whether sizeHint() counts the scroll bar.
    refreshTraceRows();
}

} // namespace kestrine::ui
