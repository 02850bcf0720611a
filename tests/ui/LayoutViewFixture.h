/*
 * open() loads a one-plate workbook into the session's store and shows the window on the Layout
 * route, so a test calls it before any other helper here. Actions then go through the window, by
 * widget name or by pointer on the map, while plate(), layout(), history() and role() read the
 * workbook store, which lets a test act on the screen and check what was stored. Nothing is
 * cached: each helper looks up the current window, map or plate when called.
 */
#pragma once
// The Layout view over a real workbook store, driven as a user does: by
// accessible name, with the pointer on the plate map and the layout keys.

#include "UiTestSupport.h"

#include "store/LayoutBrushStore.h"
#include "store/QuantConfigStore.h"
#include "store/SelectionStore.h"
#include "store/TemplateStore.h"
#include "store/WorkbookStore.h"
#include "support/TestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/NumberInput.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/TextInput.h"
#include "ui/platemap/PlateMap.h"
#include "ui/views/layout/LayoutCanvas.h"
#include "ui/views/layout/LayoutInspector.h"
#include "ui/views/layout/LayoutProperties.h"
#include "ui/views/layout/SerialDilutionDialog.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace kestrine::ui::test {

struct LayoutView : ::testing::Test, SessionWindow {
    SelectionStore& selection = app.session().selection;
    LayoutBrushStore& brush = app.session().layoutBrush;
    TemplateStore& templates = app.session().templates;

    /// Opens a one-plate workbook (readings in the listed wells) on the
    /// Layout view.
    void open(PlateFormat format, const std::vector<int>& withReadings = {})
    {
        Workbook wb;
        wb.id = "wb";
        wb.name = "Test";
        Plate plate;
        plate.id = "p1";
        plate.name = "Plate 1";
        plate.format = format;
        if (!withReadings.empty()) {
            Read read;
            read.id = "r1";
            read.label = "450 nm";
            // One slot per well, where nullopt means no reading: open(96, {0, 1, 2}) gives 96
            // slots with the first three at 0.5. The listed indices must be below the format.
            read.values.assign(static_cast<std::size_t>(format), std::nullopt);
            for (int w : withReadings) {
                read.values[static_cast<std::size_t>(w)] = 0.5;
            }
            plate.reads.push_back(read);
        }
        wb.plates.push_back(plate);
        workbooks.loadWorkbook(wb);
        showWindow(QStringLiteral("#/layout"), {1280, 860}, true);
    }

    const Plate& plate() const { return *activePlate(workbooks.state()); }
    const Layout& layout() const { return plate().layout; }
    LayoutCanvas* canvas() const { return window->findChild<LayoutCanvas*>(); }
    PlateMap* map() const { return canvas()->plateMap(); }
    QPoint at(std::string_view label) const
    {
        // The point is in the map's own coordinates and follows its present geometry, so take it
        // after a resize, not before.
        return wellCenter(labelToIndex(label, map()->format()), map()->plate()).toPoint();
    }
    template <typename T = QAbstractButton>
    T* named(const QString& name) const
    {
        return findNamed<T>(window.get(), name);
    }
    void click(const QString& name)
    {
        QApplication::processEvents(); // a section just shown is laid out
        QTest::mouseClick(named(name), Qt::LeftButton);
        QApplication::processEvents(); // widgets added to shown panels appear
    }
    void drag(std::string_view from, std::string_view to)
    {
        // One move straight to the target is enough, as the stroke covers the rectangle between
        // the two wells: B1 to G12 is 6 rows by 12 columns, 72 wells.
        QTest::mousePress(map(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(map(), at(to));
        QTest::mouseRelease(map(), Qt::LeftButton, {}, at(to));
    }
    std::vector<std::string> history() const
    {
        std::vector<std::string> labels;
        for (const auto& entry : workbooks.state().undoStack) {
            labels.push_back(entry->label);
        }
        return labels;
    }
    // Needs at least one undo entry, since back() on an empty stack is undefined.
    std::string lastLabel() const { return workbooks.state().undoStack.back()->label; }
    std::string role(std::string_view label) const
    {
        auto it = layout().assignments.find(labelToIndex(label, plate().format));
        // A well with no assignment reads as "", which is how tests recognise an empty well.
        return it == layout().assignments.end() ? "" : it->second.role;
    }
};

} // namespace kestrine::ui::test
