#pragma once
// The About dialog: versions, the privacy and validation notes and the
// references of the methods the workbench follows.

#include "ui/controls/Dialog.h"

#include <QStringList>

namespace kestrine::ui {

class AboutDialog : public Dialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* host);

    /// The six reference entries, in order.
    static QStringList references();
};

} // namespace kestrine::ui
