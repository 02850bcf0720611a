#pragma once
// The inspector panel (right of the main region) and the results drawer
// (along the bottom) of the import, layout and analyze views.

#include "ui/frame/Surface.h"

class QScrollArea;

namespace kestrine::ui {

class IconButton;

/// A scrolling body that holds one content widget at a time.
QScrollArea* makeScrollBody(QWidget* parent);
void setScrollContent(QScrollArea* area, QWidget* content);

class InspectorPanel : public Surface {
    Q_OBJECT
public:
    explicit InspectorPanel(QWidget* parent = nullptr);
    void setContent(QWidget* content);

private:
    QScrollArea* m_body;
};

class ResultsDrawer : public Surface {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 36;

    explicit ResultsDrawer(QWidget* parent = nullptr);
    void setContent(QWidget* content);
    void setCollapsed(bool collapsed);
    IconButton* toggleButton() const { return m_toggle; }

signals:
    void toggleRequested();

private:
    QScrollArea* m_body;
    IconButton* m_toggle;
};

} // namespace kestrine::ui
