#pragma once
// The component gallery ("#/dev-ui"): every shared control in each of its
// states, for inspection in both themes. Later parts add their own
// sections with addSection().

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace kestrine::ui {

class Dialog;

class GalleryView : public QWidget {
    Q_OBJECT
public:
    explicit GalleryView(QWidget* parent = nullptr);
    ~GalleryView() override;

    /// Appends a titled section holding `content`.
    void addSection(const QString& title, QWidget* content);

    /// Sections contributed by other parts of the interface, appended after
    /// the shared controls every time the gallery is built.
    static void registerExtraSection(const QString& title, std::function<QWidget*()> build);

private:
    void addControls();

    QVBoxLayout* m_column;
    QPointer<Dialog> m_dialog;
};

} // namespace kestrine::ui
