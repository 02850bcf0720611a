#pragma once
// Table: a bordered table with a sunken header row of small capitals and
// monospaced cells. Plain text only.

#include <QStringList>
#include <QWidget>

#include <vector>

namespace kestrine::ui {

class Table : public QWidget {
    Q_OBJECT
public:
    Table(QStringList headers, std::vector<QStringList> rows, QWidget* parent = nullptr);
    /// Right-aligns a column (numbers).
    void setRightAligned(int column, bool right = true);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<qreal> columnWidths() const;

    QStringList m_headers;
    std::vector<QStringList> m_rows;
    std::vector<bool> m_right;
};

} // namespace kestrine::ui
