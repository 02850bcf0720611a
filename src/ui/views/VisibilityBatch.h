#pragma once
// Shows and hides a container's children as one change. Showing a widget
// lays out every shown ancestor on the spot, so a refresh that shows rows
// one by one lays the whole window out once per row; inside a batch the
// container is hidden while its children come and go, and the window is
// laid out once when the container shows again.

#include <QWidget>

#include <optional>

namespace kestrine::ui {

class VisibilityBatch {
public:
    explicit VisibilityBatch(QWidget* container)
        : m_container(container)
    {
    }
    ~VisibilityBatch()
    {
        if (m_shown.value_or(m_hidden) && m_container->isHidden()) {
            m_container->show();
        }
    }
    VisibilityBatch(const VisibilityBatch&) = delete;
    VisibilityBatch& operator=(const VisibilityBatch&) = delete;

    void setVisible(QWidget* child, bool visible)
    {
        if (child->isHidden() != visible) {
            return; // already so
        }
        if (!m_hidden && !m_container->isHidden()) {
            m_container->hide();
            m_hidden = true;
        }
        child->setVisible(visible);
    }

    /// Whether the container itself shows once the batch closes.
    void setShown(bool shown)
    {
        m_shown = shown;
        if (!shown) {
            m_container->hide();
        }
    }

private:
    QWidget* m_container;
    bool m_hidden = false;
    std::optional<bool> m_shown; ///< unless set, as it was before the batch
};

} // namespace kestrine::ui
