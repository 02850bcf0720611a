#pragma once
// The navigation rail: product mark, one button per main view, and the
// theme button at the foot.

#include "store/uiStore.h"
#include "ui/app/Route.h"
#include "ui/frame/Surface.h"

#include <map>

namespace kestrine::ui {

class IconButton;
class Tooltip;

class Rail : public Surface {
    Q_OBJECT
public:
    static constexpr int kWidth = 48;

    explicit Rail(QWidget* parent = nullptr);

    void setCurrent(ViewId view);
    void setThemeMode(ThemeMode mode);

    IconButton* button(ViewId view) const { return m_buttons.at(view); }
    IconButton* themeButton() const { return m_theme; }

    /// "Theme: matching your system", "Theme: light", "Theme: dark".
    static QString themeLabel(ThemeMode mode);

signals:
    void navigateRequested(kestrine::ui::ViewId view);
    void themeCycleRequested();

private:
    std::map<ViewId, IconButton*> m_buttons;
    IconButton* m_theme;
    Tooltip* m_themeTip;
};

} // namespace kestrine::ui
