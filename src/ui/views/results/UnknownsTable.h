#pragma once
// The unknowns table of the results panel: a model/view table (every cell a
// table cell for assistive tools) with a sticky header, horizontal and
// vertical scrolling, and rows that unfold their arithmetic. The unfold
// buttons sit in a column of their own beside the view, so they are real
// buttons on the accessibility bus; only the rows in sight have one.

#include "analysis/Quantitation.h"

#include <QFontMetricsF>
#include <QHash>
#include <QWidget>

#include <memory>
#include <vector>

class QTableView;

namespace kestrine::ui {

class UnfoldButton;
class UnknownsTableModel;

class UnknownsTable : public QWidget {
    Q_OBJECT
public:
    explicit UnknownsTable(QWidget* parent = nullptr);

    /// Shows the unknowns of the outcome's result; unfolded samples stay unfolded.
    void setResult(std::shared_ptr<const QuantOutcome> outcome);
    /// Unfolds or folds an unknown's arithmetic.
    void toggle(int unknown);

    QTableView* view() const { return m_view; }
    UnknownsTableModel* model() const { return m_model; }
    /// The unfold buttons of the rows in sight, top to bottom.
    std::vector<UnfoldButton*> visibleButtons() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class FontFace { Sans, Mono, MonoItalic };
    /// Sets each column to its widest text; true when a width changed.
    bool fitColumns();
    qreal widestCell(int column);
    const QFontMetricsF& metricsFor(FontFace face) const;
    void refreshTraceRows();
    void placeButtons();

    UnknownsTableModel* m_model;
    QTableView* m_view;
    QWidget* m_gutter;
    QWidget* m_gutterRows;
    std::vector<UnfoldButton*> m_pool;
    QFontMetricsF m_sansMetrics;
    QFontMetricsF m_monoMetrics;
    QFontMetricsF m_italicMetrics;
    QHash<QString, qreal> m_measured; ///< text widths by face and shape
    bool m_fitting = false;
};

} // namespace kestrine::ui
