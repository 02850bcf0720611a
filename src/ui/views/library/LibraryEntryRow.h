#pragma once
// One entry of the Library's list: the workbook's name (cut with an
// ellipsis), its summary line, "Open" and the bin, which a confirmation
// ("Delete for good", "Cancel") replaces. One container holds them all, so
// assistive technology finds "the Open button of this entry".

#include <QWidget>

namespace kestrine::ui {

class Button;
class IconButton;
class TextLabel;

class LibraryEntryRow : public QWidget {
    Q_OBJECT
public:
    explicit LibraryEntryRow(QWidget* parent = nullptr);

    /// Shows the entry at `row` of the list.
    void bind(int row, const QString& name, const QString& summary, bool confirming);
    int row() const { return m_row; }
    const QString& name() const { return m_name; }

    Button* openButton() const { return m_open; }
    IconButton* deleteButton() const { return m_delete; }
    Button* confirmButton() const { return m_confirm; }
    Button* cancelButton() const { return m_cancel; }
    /// The row's controls in tab order (hidden ones included).
    QList<QWidget*> controls() const;

signals:
    void openClicked(int row);
    void deleteClicked(int row);
    void confirmClicked(int row);
    void cancelClicked(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void elideName();

    int m_row = -1;
    QString m_name;
    TextLabel* m_nameLabel;
    TextLabel* m_summary;
    Button* m_open;
    IconButton* m_delete;
    Button* m_confirm;
    Button* m_cancel;
};

} // namespace kestrine::ui
