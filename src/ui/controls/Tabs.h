#pragma once
// Tabs: a strip of text tabs; the active one is underlined in the accent.

#include <QStringList>
#include <QWidget>

namespace kestrine::ui {

class Tabs : public QWidget {
    Q_OBJECT
public:
    explicit Tabs(const QStringList& labels, QWidget* parent = nullptr);
    int current() const { return m_current; }
    void setCurrent(int index);
    QSize sizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF tabRect(int index) const;

    QStringList m_labels;
    int m_current = 0;
};

} // namespace kestrine::ui
