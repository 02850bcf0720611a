/*
 * Shows a long list through a small pool of row widgets. Scrolling, a resize of the viewport or of
 * the list, showing and a model reset all lead to placeRows, which works out the rows in sight,
 * moves the others to the spare pool and binds widgets to the newcomers. A change of data in the
 * model only refills the rows bound at that moment. A row widget is either in the map, under its
 * row number, or among the spares, and its clicks leave as this list's own signals.
 */
#include "ui/views/library/LibraryList.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"
#include "ui/views/library/LibraryCards.h"
#include "ui/views/library/LibraryEntryRow.h"
#include "ui/views/library/LibraryListModel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace kestrine::ui {

LibraryList::LibraryList(LibraryListModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setAccessibleName(QStringLiteral("Workbooks on this computer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &LibraryList::resetRows);
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { rebind(from.row(), to.row()); });
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize LibraryList::sizeHint() const
{
    return {320, m_model.rowCount() * kRowHeight};
}

QAbstractScrollArea* LibraryList::scrollArea()
{
    // The area found earlier counts only while the list still lies inside its viewport. Otherwise
    // the filter and the scroll bar connection go first, so that the old page no longer moves
    // these rows.
    if (m_scroll && !m_scroll->viewport()->isAncestorOf(this)) {
        // Taken out of that page (the view is being replaced).
        m_scroll->viewport()->removeEventFilter(this);
        disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
        m_scroll = nullptr;
        m_viewport = nullptr;
    }
    // The nearest scroll area up the parent chain is hooked up once, on finding it. Without one
    // the search runs again at the next call, so the list may be put into its page after
    // construction.
    if (!m_scroll) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
                m_scroll = area;
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LibraryList::placeRows);
                area->viewport()->installEventFilter(this);
                m_viewport = area->viewport();
                break;
            }
        }
    }
    return m_scroll;
}

bool LibraryList::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as plain objects: the filter also sees the events sent while
    // the scroll area is being destroyed, when it is no scroll area any more.
    if (event->type() == QEvent::Resize && watched == m_viewport.data()) {
        placeRows();
    }
    return QWidget::eventFilter(watched, event);
}

LibraryEntryRow* LibraryList::rowWidget(int row) const
{
    // find rather than the index operator, which would insert a null widget for a row out of
    // sight.
    auto it = m_bound.find(row);
    return it == m_bound.end() ? nullptr : it->second;
}

LibraryEntryRow* LibraryList::revealRow(int row)
{
    if (row < 0 || row >= m_model.rowCount()) {
        return nullptr;
    }
    if (auto* area = qobject_cast<QScrollArea*>(scrollArea())) {
        // The target is the row's middle with a full row height as margin. With the list at the
        // top of the page, row 10 spans 560 to 616; the middle is 588, and 532 to 644 is asked
        // for, which leaves 28 pixels on either side.
        const QPoint top = mapTo(area->widget(), QPoint(0, row * kRowHeight));
        area->ensureVisible(0, top.y() + kRowHeight / 2, 0, kRowHeight);
    }
    // If the row was already in sight the scroll bar does not move and sends no signal, so the
    // rows are placed here in any case.
    placeRows();
    return rowWidget(row);
}

LibraryEntryRow* LibraryList::takeRowWidget()
{
    // A spare keeps the connections made when it was created; connecting it again would send each
    // request twice.
    if (!m_spare.empty()) {
        LibraryEntryRow* row = m_spare.back();
        m_spare.pop_back();
        return row;
    }
    auto* row = new LibraryEntryRow(this);
    connect(row, &LibraryEntryRow::openClicked, this, &LibraryList::openRequested);
    connect(row, &LibraryEntryRow::deleteClicked, this, &LibraryList::deleteRequested);
    connect(row, &LibraryEntryRow::confirmClicked, this, &LibraryList::confirmRequested);
    connect(row, &LibraryEntryRow::cancelClicked, this, &LibraryList::cancelRequested);
    return row;
}

void LibraryList::placeRows()
{
    const int count = m_model.rowCount();
    // Outside a scroll area the whole list counts as in sight.
    QRect sight = rect();
    if (QAbstractScrollArea* area = scrollArea()) {
        const QPoint origin = mapFrom(area->viewport(), QPoint(0, 0));
        sight = QRect(origin, area->viewport()->size()).intersected(rect());
    }
    int first = 0;
    // This empty range stands when there are no entries or nothing is in sight: all bound rows are
    // then released and none is added.
    int last = -1;
    if (count > 0 && !sight.isEmpty()) {
        // One entry beyond either edge, so Tab always has a next control.
        first = std::max(0, sight.top() / kRowHeight - 1);
        // For a sight from 560 to 839, the rows in it are 10 to 14, and the range becomes 9 to 15.
        last = std::min(count - 1, sight.bottom() / kRowHeight + 1);
    }
    // Rows are released before new ones are bound, so a scroll can reuse the widgets that just
    // left. erase returns the next valid iterator.
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (it->first < first || it->first > last) {
            LibraryEntryRow* row = it->second;
            if (row->isAncestorOf(QApplication::focusWidget())) {
                setFocus(Qt::OtherFocusReason); // the list keeps the focus, not a reused row
            }
            row->hide();
            m_spare.push_back(row);
            it = m_bound.erase(it);
        } else {
            ++it;
        }
    }
    bool added = false;
    for (int r = first; r <= last; ++r) {
        // A row that stays in range keeps its widget, and with it the focus and any press under
        // way.
        if (m_bound.count(r)) {
            continue;
        }
        LibraryEntryRow* row = takeRowWidget();
        // The map entry comes first, because rebind finds the widget through it.
        m_bound[r] = row;
        rebind(r, r);
        row->show();
        added = true;
    }
    for (auto& [r, row] : m_bound) {
        row->setGeometry(0, r * kRowHeight, width(), kRowHeight);
    }
    if (added) {
        // Tab follows the entries' order, whichever widget shows which entry.
        QWidget* previous = nullptr;
        // The map is sorted by row, so this walk chains the controls from top to bottom. Releasing
        // rows alone leaves the order of the others intact, hence the test above.
        for (auto& [r, row] : m_bound) {
            for (QWidget* control : row->controls()) {
                if (previous) {
                    QWidget::setTabOrder(previous, control);
                }
                previous = control;
            }
        }
    }
}

void LibraryList::rebind(int first, int last)
{
    for (int r = first; r <= last; ++r) {
        // Entries without a widget are skipped; they read the model when placeRows binds them.
        if (LibraryEntryRow* row = rowWidget(r)) {
            const QModelIndex index = m_model.index(r);
            row->bind(r, index.data(Qt::DisplayRole).toString(), index.data(LibraryListModel::SummaryRole).toString(),
                      index.data(LibraryListModel::ConfirmingRole).toBool());
        }
    }
}

void LibraryList::resetRows()
{
    // After a reset a row number may stand for another entry, so no binding is kept.
    for (auto& [r, row] : m_bound) {
        row->hide();
        m_spare.push_back(row);
    }
    m_bound.clear();
    updateGeometry();
    setFixedHeight(sizeHint().height());
    // A reset to the same number of entries leaves the height as it was and brings no resize
    // event, so the rows must be placed here.
    placeRows();
    update();
}

void LibraryList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeRows();
}

void LibraryList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeRows();
}

void LibraryList::paintEvent(QPaintEvent* event)
{
    guardPaint(this, "LibraryList", [&] {
        const int count = m_model.rowCount();
        if (count == 0) {
            return;
        }
        QPainter p(this);
        paintCardFrame(p, this, tok(Token::Line));
        // Separators between the entries in the repainted band only.
        const int from = std::max(1, event->rect().top() / kRowHeight);
        // The line for row r runs along its top edge, so row 0 has none. A band from 100 to 250
        // gives rows 1 to 5, and a single entry gives an empty range.
        const int to = std::min(count - 1, event->rect().bottom() / kRowHeight + 1);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int r = from; r <= to; ++r) {
            p.drawLine(QPointF(1, r * kRowHeight), QPointF(width() - 2, r * kRowHeight));
        }
    });
}

} // namespace kestrine::ui
