#pragma once
// The Library view: the open workbook, the workbooks kept on this computer
// and the four ways in (two demos, a .kestrine file, an import).

#include "ui/app/AppServices.h"

#include <QWidget>

#include <vector>

class QGridLayout;

namespace kestrine::ui {

class LibraryView : public QWidget {
    Q_OBJECT
public:
    explicit LibraryView(ViewContext& context, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    ViewContext& m_context;
    QGridLayout* m_cards;
    std::vector<QWidget*> m_cardWidgets;
    int m_columns = 0;
};

} // namespace kestrine::ui
