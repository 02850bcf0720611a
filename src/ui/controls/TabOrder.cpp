#include "ui/controls/TabOrder.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QScrollArea>

#include <algorithm>
#include <iterator>

namespace kestrine::ui {

namespace {

bool takesTab(const QWidget* w, const QWidget* frame)
{
    return w->window() == frame->window() && w->isVisibleTo(frame) && w->isEnabled()
           && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

/// Where `w` lies in `region` with every scrolled content at its origin, so
/// the order does not change as Tab scrolls a panel.
QPoint unscrolledPos(const QWidget* w, const QWidget* region)
{
    QPoint at;
    for (const QWidget* p = w; p && p != region; p = p->parentWidget()) {
        const QWidget* parent = p->parentWidget();
        const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
        if (!(area && area->viewport() == parent)) {
            at += p->pos();
        }
    }
    return at;
}

/// Row by row: widgets are taken by their vertical centre, and a widget
/// whose centre lies above the bottom of the row's first widget joins
/// that row; each row then reads left to right.
void sortByRows(std::vector<QWidget*>& widgets, const QWidget* region)
{
    struct Placed {
        QWidget* widget;
        QRect rect;
    };
    std::vector<Placed> placed;
    placed.reserve(widgets.size());
    for (QWidget* w : widgets) {
        placed.push_back({w, QRect(unscrolledPos(w, region), w->size())});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.rect.center().y() < b.rect.center().y(); });
    widgets.clear();
    for (std::size_t start = 0; start < placed.size();) {
        std::size_t end = start + 1;
        while (end < placed.size() && placed[end].rect.center().y() <= placed[start].rect.bottom()) {
            ++end;
        }
        std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(start),
                         placed.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Placed& a, const Placed& b) { return a.rect.x() < b.rect.x(); });
        for (std::size_t i = start; i < end; ++i) {
            widgets.push_back(placed[i].widget);
        }
        start = end;
    }
}

/// The block `w` is read in within `within`: its outermost ancestor below
/// `within` that is itself a stop or is marked as a group of stops, else `w`.
QWidget* blockOf(QWidget* w, const QWidget* within, const std::vector<QWidget*>& stops)
{
    QWidget* block = w;
    for (QWidget* p = w->parentWidget(); p && p != within; p = p->parentWidget()) {
        if (p->property(kTabGroupProperty).toBool() || std::find(stops.begin(), stops.end(), p) != stops.end()) {
            block = p;
        }
    }
    return block;
}

/// Appends `stops` (all inside `within`) to `out`: block by block, row by
/// row, each block followed at once by the stops inside it, ordered the
/// same way within it. A scrolling panel, a region that takes Tab itself or
/// a marked group (a column of row buttons beside a table) is so read as
/// one block where it lies, not split by the rows its own size spans.
void orderWithin(const std::vector<QWidget*>& stops, const QWidget* within, std::vector<QWidget*>& out)
{
    std::vector<QWidget*> blocks;
    for (QWidget* w : stops) {
        QWidget* block = blockOf(w, within, stops);
        if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) {
            blocks.push_back(block);
        }
    }
    sortByRows(blocks, within);
    for (QWidget* block : blocks) {
        if (std::find(stops.begin(), stops.end(), block) != stops.end()) {
            out.push_back(block);
        }
        std::vector<QWidget*> nested;
        std::copy_if(stops.begin(), stops.end(), std::back_inserter(nested),
                     [block](const QWidget* other) { return other != block && block->isAncestorOf(other); });
        if (!nested.empty()) {
            orderWithin(nested, block, out);
        }
    }
}

} // namespace

std::vector<QWidget*> visualTabOrder(const std::vector<QWidget*>& regions, const QWidget* frame)
{
    std::vector<QWidget*> order;
    for (QWidget* region : regions) {
        if (!region || !region->isVisibleTo(frame)) {
            continue;
        }
        if (takesTab(region, frame)) {
            order.push_back(region);
        }
        std::vector<QWidget*> stops;
        for (QWidget* w : region->findChildren<QWidget*>()) {
            if (takesTab(w, frame)) {
                stops.push_back(w);
            }
        }
        orderWithin(stops, region, order);
    }
    return order;
}

bool moveFocusAlong(const std::vector<QWidget*>& order, bool next)
{
    if (order.empty()) {
        return false;
    }
    QWidget* focus = QApplication::focusWidget();
    // A focused widget with a proxy chain counts as the widget it stands for.
    auto at = std::find(order.begin(), order.end(), focus);
    for (QWidget* p = focus; at == order.end() && p; p = p->parentWidget()) {
        at = std::find(order.begin(), order.end(), p);
    }
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t target = next ? 0 : n - 1;
    if (at != order.end()) {
        const std::ptrdiff_t i = at - order.begin();
        target = (i + (next ? 1 : n - 1)) % n;
    }
    QWidget* to = order[static_cast<std::size_t>(target)];
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Every scrolling region the stop lies in brings it into view.
    for (QWidget* p = to->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(to, 8, 8);
        }
    }
    return true;
}

} // namespace kestrine::ui
