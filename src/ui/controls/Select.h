#pragma once
// Select: a 32 px drop-down showing the chosen option's label or "Select…";
// its list opens 4 px below and marks the chosen option with a check. On
// the accessibility bus the options are the select's own children, so they
// can be found and picked by name whether or not the list is open (the
// list is a popup window, which the bus does not reach).

#include "ui/controls/Interactive.h"

#include <vector>

namespace kestrine::ui {

class PopupPanel;

struct SelectOption {
    QString value;
    QString label;
    bool disabled = false;
};

class Select : public Interactive {
    Q_OBJECT
public:
    explicit Select(std::vector<SelectOption> options, QWidget* parent = nullptr);

    const QString& value() const { return m_value; }
    void setValue(const QString& value);
    /// Shown while no option is chosen ("Select…" unless set).
    void setPlaceholder(const QString& text);
    const std::vector<SelectOption>& options() const { return m_options; }
    /// Opens the option list (also on click, Space, Enter, Alt+Down).
    void openList();
    PopupPanel* list() const { return m_list; }
    /// Picks the option at `index` as a click on its row does: the value
    /// changes and the list closes. A disabled option is left alone.
    void choose(int index);

    QSize sizeHint() const override { return {200, 32}; }

signals:
    void valueChanged(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString currentLabel() const;

    std::vector<SelectOption> m_options;
    QString m_value;
    QString m_placeholder = QStringLiteral("Select…");
    PopupPanel* m_list = nullptr;
};

} // namespace kestrine::ui
