#pragma once
// A floating panel (its own popup window) drawn as a bordered surface with
// the pop shadow; the base of Popover and the Select list.

#include <QWidget>

class QVBoxLayout;

namespace kestrine::ui {

class PopupPanel : public QWidget {
    Q_OBJECT
public:
    /// `floating` false draws the same panel inline (for the gallery).
    explicit PopupPanel(QWidget* parent = nullptr, bool floating = true);

    QVBoxLayout* body() const { return m_body; }
    /// Margin around the panel that holds the shadow.
    static constexpr int kShadowMargin = 16;

    /// Shows the panel `gap` px below `anchor`, centred on it (or aligned
    /// to its left edge when `alignLeft`).
    void openBelow(QWidget* anchor, int gap, bool alignLeft = false);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_floating;
    QVBoxLayout* m_body;
};

} // namespace kestrine::ui
