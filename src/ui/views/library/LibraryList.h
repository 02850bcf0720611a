#pragma once
// The Library's list of stored workbooks, a view over LibraryListModel. It is
// as tall as all its entries, inside the page's own scrolling, but only the
// entries in sight (and one either side, so Tab can move on) have a row
// widget; rows that scroll away are reused for those that come in. A long
// library therefore costs a handful of widgets, and every shown entry is a
// real container of real buttons for keyboard and screen reader.

#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QAbstractScrollArea;

namespace kestrine::ui {

class LibraryEntryRow;
class LibraryListModel;

class LibraryList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;

    LibraryList(LibraryListModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// The row widget showing `row`, or null when that entry is out of sight.
    LibraryEntryRow* rowWidget(int row) const;
    /// Scrolls `row` into sight and returns its row widget.
    LibraryEntryRow* revealRow(int row);
    /// Row widgets in existence (shown and spare).
    int rowWidgetCount() const { return static_cast<int>(m_bound.size() + m_spare.size()); }

signals:
    void openRequested(int row);
    void deleteRequested(int row);
    void confirmRequested(int row);
    void cancelRequested(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Binds row widgets to the entries in sight and releases the rest.
    void placeRows();
    void rebind(int first, int last);
    void resetRows();
    QAbstractScrollArea* scrollArea();
    LibraryEntryRow* takeRowWidget();

    LibraryListModel& m_model;
    QPointer<QAbstractScrollArea> m_scroll;
    QPointer<QObject> m_viewport;            ///< m_scroll's viewport, whose resizes place the rows
    std::map<int, LibraryEntryRow*> m_bound; // by row
    std::vector<LibraryEntryRow*> m_spare;
};

} // namespace kestrine::ui
