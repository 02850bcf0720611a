#pragma once
// Checkbox: a 16 px square with a strong border; checked, it fills with the
// accent colour and shows a 12 px check mark. Two states only.

#include "ui/controls/Interactive.h"

namespace kestrine::ui {

class Checkbox : public Interactive {
    Q_OBJECT
public:
    explicit Checkbox(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool pressesOnEnter() const override { return false; }
};

} // namespace kestrine::ui
