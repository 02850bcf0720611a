#pragma once
// The keyboard-shortcuts overlay: a Dialog holding the shortcut table.

#include "ui/controls/Dialog.h"

namespace kestrine::ui {

class ShortcutsOverlay : public Dialog {
    Q_OBJECT
public:
    explicit ShortcutsOverlay(QWidget* host);
};

} // namespace kestrine::ui
