#pragma once
// A container that paints nothing of its own and only lays out its
// children. Qt repaints the whole of a widget that is resized; such a
// container keeps its pixels instead, so when a row below grows or goes
// only the strip it gains or gives back is repainted (children repaint
// what they change or where they move).

#include <QWidget>

namespace kestrine::ui {

inline QWidget* markLayoutOnly(QWidget* container)
{
    container->setAttribute(Qt::WA_StaticContents);
    return container;
}

} // namespace kestrine::ui
