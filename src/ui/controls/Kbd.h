#pragma once
// Kbd: a small key cap in monospaced micro text.

#include <QWidget>

namespace kestrine::ui {

class Kbd : public QWidget {
    Q_OBJECT
public:
    explicit Kbd(const QString& keys, QWidget* parent = nullptr);
    const QString& keys() const { return m_keys; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_keys;
};

} // namespace kestrine::ui
