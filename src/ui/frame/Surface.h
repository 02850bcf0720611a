#pragma once
// A plain panel painted in a token colour with optional hairline borders
// (the rail, the top bar, the inspector and the drawer).

#include "ui/theme/Tokens.h"

#include <QWidget>

namespace kestrine::ui {

class Surface : public QWidget {
    Q_OBJECT
public:
    enum Edge { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8 };

    explicit Surface(QWidget* parent = nullptr, Token fill = Token::Surface, int edges = None);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Token m_fill;
    int m_edges;
};

} // namespace kestrine::ui
