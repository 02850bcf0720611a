#pragma once
// The Layout view's main area: Undo and Redo with the hint line, the
// first-use note, and the active plate's map in role mode with the sample
// group outlines and the highlighted wells drawn over it. While a brush is
// set, dragging across wells paints it (one undo step per stroke).

#include "layout/SampleGroupOutlines.h"
#include "store/LayoutEditor.h"
#include "ui/platemap/PlateGeometry.h"

#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QStackedLayout;

namespace kestrine::ui {

class IconButton;
class PlateMap;

class LayoutCanvas : public QWidget {
    Q_OBJECT
public:
    /// The stores must outlive the view.
    LayoutCanvas(WorkbookStore& workbooks, SelectionStore& selection, LayoutBrushStore& brush,
                 QWidget* parent = nullptr);
    ~LayoutCanvas() override;

    PlateMap* plateMap() const { return m_map; }
    IconButton* undoButton() const { return m_undo; }
    IconButton* redoButton() const { return m_redo; }

    /// X: excludes the selection, asking for a reason, or includes it again
    /// when every selected well is excluded. The map's context menu offers
    /// the same.
    void toggleExclusion();

    /// The command table's layout keys (undo, redo, duplicate, exclude,
    /// Escape, role letters); true when the key was one of them.
    bool handleLayoutKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncWorkbook();
    bool selectionExcluded() const;
    void showWellMenu(const QPoint& globalPos);
    void syncHint();
    void paintOverlay(QPainter& painter, const PlateGeometry& geometry) const;

    WorkbookStore& m_workbooks;
    SelectionStore& m_selection;
    LayoutBrushStore& m_brush;
    LayoutEditor m_editor;
    std::unique_ptr<BrushPainter> m_painter; // only while the view is shown

    QStackedLayout* m_stack;
    QWidget* m_noPlate;
    QWidget* m_content;
    IconButton* m_undo;
    IconButton* m_redo;
    QWidget* m_hint;
    QHBoxLayout* m_hintRow;
    QWidget* m_note;
    QScrollArea* m_scroll;
    PlateMap* m_map;

    // What the map shows: the workbook (held, so its identity is safe to
    // compare) and the active plate.
    std::shared_ptr<const Workbook> m_shownWorkbook;
    std::optional<std::string> m_shownPlate;
    std::vector<SampleGroupOutline> m_outlines;
    std::optional<std::optional<std::string>> m_hintBrush; // the brush the hint line shows

    Subscription m_workbookSub;
    Subscription m_brushSub;
};

} // namespace kestrine::ui
