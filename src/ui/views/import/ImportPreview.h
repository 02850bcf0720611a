#pragma once
// The Import view's plate preview: the shown read's values as a heat map
// and, when the export carries the plate's layout, a choice between the
// signal and that layout drawn by role, with a line counting the wells of
// each role. The layout is shown first, so what confirming applies is in
// sight before it is applied.

#include "model/Workbook.h"
#include "store/SelectionStore.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace kestrine::ui {

class PlateMap;
class Segmented;
class TextLabel;

class ImportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ImportPreview(QWidget* parent = nullptr);
    ~ImportPreview() override;

    /// The plate to show: its format, the shown read's values and the
    /// layout the export proposes for it (none when it carries none).
    void setPlate(PlateFormat format, std::vector<std::optional<double>> values, std::optional<Layout> layout);

    PlateMap* map() const { return m_map; }
    /// True while the map draws the proposed layout by role.
    bool showsLayout() const;

private:
    void showMode();

    SelectionStore m_selection; // the preview's own; nothing is selected there
    Segmented* m_mode;
    PlateMap* m_map;
    TextLabel* m_counts;
    bool m_hasLayout = false;
};

} // namespace kestrine::ui
