#pragma once
// The Import view while idle: the drop zone.

#include "ui/app/AppServices.h"

#include <QWidget>

namespace kestrine::ui {

class ImportDropZone : public QWidget {
    Q_OBJECT
public:
    explicit ImportDropZone(ViewContext& context, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_zone;
};

} // namespace kestrine::ui
