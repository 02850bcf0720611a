// What assistive technology sees of the painted report page: one child per
// text in reading order (section headings as headings, the rest as static
// text) and the chart as a graphic named like the chart widget.

#include "ui/controls/AccessibleFactory.h"
#include "ui/controls/AccessiblePart.h"
#include "ui/views/report/ReportPage.h"

#include <QAccessibleWidget>

namespace kestrine::ui {

namespace {

/// The flat list of readable items: (block, item) pairs, rules left out.
std::vector<std::pair<int, int>> readableItems(const ReportLayout* layout)
{
    // A pair's position in this list is the child index used below. Pairs of numbers are stored,
    // not pointers, and the list is worked out again for each question.
    std::vector<std::pair<int, int>> items;
    if (!layout) {
        return items;
    }
    for (std::size_t b = 0; b < layout->blocks().size(); ++b) {
        const auto& block = layout->blocks()[b];
        for (std::size_t i = 0; i < block.items.size(); ++i) {
            const ReportItem& item = block.items[i];
            // A chart is listed only if it carries text, which then serves as its name.
            if (item.kind != ReportItem::Kind::Rule && !item.decorative && !item.text.isEmpty()) {
                items.emplace_back(static_cast<int>(b), static_cast<int>(i));
            }
        }
    }
    return items;
}

// One readable text, known only by its position in readableItems(). Every answer looks the item up
// in the current layout, so a rebuilt layout leaves no dangling pointer here; the same index may
// then stand for another text, or for none.
class ReportText : public AccessiblePart<ReportPage> {
public:
    ReportText(ReportPage* page, int index)
        : AccessiblePart(page)
        , m_index(index)
    {
    }

    // Null when the page is gone or now has fewer texts. The pointer leads into the current
    // layout, so use it at once and do not store it.
    const ReportItem* item() const
    {
        if (!owner()) {
            return nullptr;
        }
        const auto items = readableItems(owner()->layout());
        if (m_index >= static_cast<int>(items.size())) {
            return nullptr;
        }
        const auto [b, i] = items[m_index];
        return &owner()->layout()->blocks()[b].items[i];
    }
    // Checks nothing itself: call it only after item() has returned non-null, as rect() does.
    double blockTop() const
    {
        const auto items = readableItems(owner()->layout());
        return owner()->layout()->tops()[items[m_index].first];
    }

    bool isValid() const override { return item() != nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const ReportItem* it = item();
        return it && t == QAccessible::Name ? it->text : QString();
    }
    QRect rect() const override
    {
        const ReportItem* it = item();
        if (!it) {
            return {};
        }
        // An item's rectangle counts from its block's top, and the block's top from the content
        // origin. With the origin at y 64, a block at 100 and an item at 10, the text lies at y
        // 174 in the widget. Rounding goes outwards, so the whole text stays covered.
        return onScreen(it->rect.translated(owner()->contentOrigin() + QPointF(0, blockTop())).toAlignedRect());
    }
    QAccessible::Role role() const override
    {
        const ReportItem* it = item();
        // Tested before the heading flag, so a chart is a graphic whatever that flag says.
        if (it && it->kind == ReportItem::Kind::Chart) {
            return QAccessible::Graphic;
        }
        return it && it->heading ? QAccessible::Heading : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // A client may still hold a child whose text has gone; it learns so from this state.
        s.invalid = !isValid();
        s.readOnly = true;
        return s;
    }

private:
    int m_index;
};

class ReportPageAccessible : public QAccessibleWidget {
public:
    explicit ReportPageAccessible(ReportPage* page)
        : QAccessibleWidget(page, QAccessible::Document)
    {
    }
    // The cast holds because the constructor accepts nothing but a ReportPage.
    ReportPage* page() const { return static_cast<ReportPage*>(widget()); }

    int childCount() const override { return static_cast<int>(readableItems(page()->layout()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        // Children are requested through m_children, which indexOfChild() asks as well, so both
        // speak of the same objects.
        return m_children.at(index, [&] { return new ReportText(page(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_children.indexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Takes screen coordinates, like rect(). The first hit in reading order wins, and a point
        // between texts gives null.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y)) {
                return c;
            }
        }
        return nullptr;
    }

private:
    AccessibleParts m_children;
};

} // namespace

void installReportPageAccessibility()
{
    installAccessibleFactory<ReportPage, ReportPageAccessible>();
}

} // namespace kestrine::ui
