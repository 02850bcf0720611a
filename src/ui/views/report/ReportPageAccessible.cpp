// What assistive technology sees of the painted report page: one child per
// text in reading order (section headings as headings, the rest as static
// text) and the chart as a graphic named like the chart widget.

#include "ui/controls/AccessibleFactory.h"
#include "ui/views/report/ReportPage.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <map>

namespace kestrine::ui {

namespace {

/// The flat list of readable items: (block, item) pairs, rules left out.
std::vector<std::pair<int, int>> readableItems(const ReportLayout* layout)
{
    std::vector<std::pair<int, int>> items;
    if (!layout) {
        return items;
    }
    for (std::size_t b = 0; b < layout->blocks().size(); ++b) {
        const auto& block = layout->blocks()[b];
        for (std::size_t i = 0; i < block.items.size(); ++i) {
            const ReportItem& item = block.items[i];
            if (item.kind != ReportItem::Kind::Rule && !item.decorative && !item.text.isEmpty()) {
                items.emplace_back(static_cast<int>(b), static_cast<int>(i));
            }
        }
    }
    return items;
}

class ReportText : public QAccessibleInterface {
public:
    ReportText(ReportPage* page, int index)
        : m_page(page)
        , m_index(index)
    {
    }

    const ReportItem* item() const
    {
        if (!m_page) {
            return nullptr;
        }
        const auto items = readableItems(m_page->layout());
        if (m_index >= static_cast<int>(items.size())) {
            return nullptr;
        }
        const auto [b, i] = items[m_index];
        return &m_page->layout()->blocks()[b].items[i];
    }
    double blockTop() const
    {
        const auto items = readableItems(m_page->layout());
        return m_page->layout()->tops()[items[m_index].first];
    }

    bool isValid() const override { return item() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_page ? m_page->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_page.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const ReportItem* it = item();
        return it && t == QAccessible::Name ? it->text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const ReportItem* it = item();
        if (!it) {
            return {};
        }
        const QRectF local = it->rect.translated(m_page->contentOrigin() + QPointF(0, blockTop()));
        return QRect(m_page->mapToGlobal(local.toAlignedRect().topLeft()), local.toAlignedRect().size());
    }
    QAccessible::Role role() const override
    {
        const ReportItem* it = item();
        if (it && it->kind == ReportItem::Kind::Chart) {
            return QAccessible::Graphic;
        }
        return it && it->heading ? QAccessible::Heading : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = !isValid();
        s.readOnly = true;
        return s;
    }

private:
    QPointer<ReportPage> m_page;
    int m_index;
};

class ReportPageAccessible : public QAccessibleWidget {
public:
    explicit ReportPageAccessible(ReportPage* page)
        : QAccessibleWidget(page, QAccessible::Document)
    {
    }
    ~ReportPageAccessible() override
    {
        for (const auto& [index, id] : m_children) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    ReportPage* page() const { return static_cast<ReportPage*>(widget()); }

    int childCount() const override { return static_cast<int>(readableItems(page()->layout()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        auto it = m_children.find(index);
        if (it != m_children.end()) {
            return QAccessible::accessibleInterface(it->second);
        }
        auto* iface = new ReportText(page(), index);
        m_children.emplace(index, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [index, id] : m_children) {
            if (QAccessible::accessibleInterface(id) == child) {
                return index;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y)) {
                return c;
            }
        }
        return nullptr;
    }

private:
    mutable std::map<int, QAccessible::Id> m_children;
};

} // namespace

void installReportPageAccessibility()
{
    installAccessibleFactory<ReportPage, ReportPageAccessible>();
}

} // namespace kestrine::ui
