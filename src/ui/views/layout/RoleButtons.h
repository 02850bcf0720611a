#pragma once
// The Layout inspector's Roles: a button per role (pressed while it is the
// brush), the selection count and the "Paint by dragging" switch.

#include "store/LayoutEditor.h"

#include <QObject>

#include <string>
#include <vector>

class QAbstractButton;
class QVBoxLayout;
class QWidget;

namespace kestrine {
class LayoutBrushStore;
} // namespace kestrine

namespace kestrine::ui {

class Checkbox;
class TextLabel;

class RoleButtons : public QObject {
    Q_OBJECT
public:
    /// Its controls go into `into`, parented to `owner`.
    RoleButtons(LayoutBrushStore& brush, LayoutEditor& editor, QWidget* owner, QVBoxLayout* into, QObject* parent);

    /// The buttons and the switch as the brush stands.
    void sync();
    /// "{n} wells selected."
    void showSelectionCount(std::size_t count);

private:
    LayoutBrushStore& m_brush;
    LayoutEditor& m_editor;
    std::vector<QAbstractButton*> m_roleButtons;
    TextLabel* m_selectionCount;
    Checkbox* m_paint;
    std::string m_paintRole = "standard"; ///< the role painting starts with
    Subscription m_brushSub;
};

} // namespace kestrine::ui
