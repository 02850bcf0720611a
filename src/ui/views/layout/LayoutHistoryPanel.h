#pragma once
// The Layout inspector's History: the last steps of the undo stack, newest
// first; the section hides while there are none.

#include <QObject>

class QVBoxLayout;
class QWidget;

namespace kestrine {
class WorkbookStore;
} // namespace kestrine

namespace kestrine::ui {

class LayoutHistoryPanel : public QObject {
    Q_OBJECT
public:
    /// Its entries go into `into`, parented to `owner`; `section` is the
    /// section shown while there is history.
    LayoutHistoryPanel(const WorkbookStore& workbooks, QWidget* section, QWidget* owner, QVBoxLayout* into,
                       QObject* parent);

    void sync();

private:
    const WorkbookStore& m_workbooks;
    QWidget* m_section;
    QWidget* m_owner;
    QVBoxLayout* m_history;
};

} // namespace kestrine::ui
