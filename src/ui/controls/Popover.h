#pragma once
// Popover: a bordered panel that opens below its trigger, 6 px away,
// centred on it.

#include "ui/controls/PopupPanel.h"

namespace kestrine::ui {

class Popover : public PopupPanel {
    Q_OBJECT
public:
    explicit Popover(QWidget* parent = nullptr, bool floating = true);
    /// Opens below `trigger`.
    void openFor(QWidget* trigger) { openBelow(trigger, 6); }
};

} // namespace kestrine::ui
