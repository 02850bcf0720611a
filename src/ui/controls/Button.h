#pragma once
// Button: primary (accent fill), secondary (bordered surface, the default),
// ghost (no border) and danger (danger fill); sm 28 px and md 32 px high.

#include "ui/controls/Icon.h"
#include "ui/controls/Interactive.h"

#include <optional>

namespace kestrine::ui {

enum class ButtonVariant { Primary, Secondary, Ghost, Danger };
enum class ControlSize { Sm, Md };

class Button : public Interactive {
    Q_OBJECT
public:
    explicit Button(const QString& text, QWidget* parent = nullptr, ButtonVariant variant = ButtonVariant::Secondary,
                    ControlSize size = ControlSize::Md);

    void setVariant(ButtonVariant variant);
    ButtonVariant variant() const { return m_variant; }
    void setSize(ControlSize size);
    void setIconName(std::optional<IconName> icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateFont();

    ButtonVariant m_variant;
    ControlSize m_size;
    std::optional<IconName> m_icon;
};

} // namespace kestrine::ui
