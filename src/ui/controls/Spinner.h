#pragma once
// Spinner: a 1 px line track along which a segment a third as wide sweeps
// from left to right every 1.2 s, with an optional caption. Still when the
// system asks for reduced motion.

#include <QWidget>

class QVariantAnimation;

namespace kestrine::ui {

class TextLabel;

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(const QString& caption = {}, QWidget* parent = nullptr);
    /// Position of the sweep, 0..1 (for tests and still frames).
    qreal phase() const { return m_phase; }
    void setPhase(qreal phase);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncMotion();

    qreal m_phase = 0.35;
    QVariantAnimation* m_sweep;
    TextLabel* m_caption;
};

} // namespace kestrine::ui
