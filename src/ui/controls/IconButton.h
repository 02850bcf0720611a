#pragma once
// IconButton: an Icon alone in a square button, 28 px (sm) or 32 px (md);
// ghost (default) or secondary. It always carries an accessible name.
// As a rail button it can be marked current (sunken fill, accent colour).

#include "ui/controls/Button.h"

namespace kestrine::ui {

class IconButton : public Interactive {
    Q_OBJECT
public:
    IconButton(IconName icon, const QString& accessibleName, QWidget* parent = nullptr,
               ButtonVariant variant = ButtonVariant::Ghost, ControlSize size = ControlSize::Md);

    void setIconName(IconName icon);
    IconName iconName() const { return m_icon; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    /// Square side in pixels (default 32 or 28 for sm).
    void setSide(int side);
    /// Pictogram side in pixels (default 16).
    void setIconSide(int side);

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconName m_icon;
    ButtonVariant m_variant;
    int m_side;
    int m_iconSide = 16;
    bool m_current = false;
};

} // namespace kestrine::ui
