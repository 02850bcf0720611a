#pragma once
// The Import view while idle: the drop zone. A file chosen or dropped
// anywhere on it starts an import (the first of several dropped files); a
// paste while the keyboard focus is inside it starts a pasted import.
// Clicking its text puts the focus in the zone, so Ctrl+V pastes there.

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace kestrine::ui {

class DropZone : public QWidget {
    Q_OBJECT
public:
    /// Offers a file to import: the chosen path, or nothing when cancelled.
    using ChooseFile = std::function<std::optional<QString>()>;

    explicit DropZone(ChooseFile choose, QWidget* parent = nullptr);

    /// The dashed zone itself (it takes the focus and the paste).
    QWidget* zone() const { return m_zone; }

    /// The first local, regular file among dropped URLs, if any.
    static std::optional<QString> firstDroppedFile(const QList<QUrl>& urls);

signals:
    void fileChosen(const QString& path);
    /// Pasted text; the receiver says whether it was taken.
    void textPasted(const QString& text, bool* taken);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool paste();

    ChooseFile m_choose;
    QWidget* m_zone;
};

} // namespace kestrine::ui
