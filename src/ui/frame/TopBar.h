#pragma once
// The top bar: "Kestrine" in small monospaced capitals, "/", the current
// view's title, and at the right the status slot (workbook status, About).
// While the open workbook has more than one plate, the plate part of the
// status is a plate switcher named "Plate".

#include "ui/app/Route.h"
#include "ui/frame/Surface.h"

#include <QStringList>

class QHBoxLayout;

namespace kestrine::ui {

class AboutDialog;
class AppActions;
class IconButton;
class Select;
class TextLabel;

class TopBar : public Surface {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    /// `dialogHost` is the widget the About dialog covers.
    TopBar(AppActions& actions, QWidget* dialogHost, QWidget* parent = nullptr);

    void setView(ViewId view);
    /// Redraws the status from the open workbook.
    void refreshStatus();

    static QString statusText(AppActions& actions);

    TextLabel* titleLabel() const { return m_title; }
    TextLabel* statusLabel() const { return m_status; }
    /// The plate switcher, or null while the workbook has at most one plate.
    Select* plateSwitcher() const { return m_plates; }
    /// Built on first use.
    AboutDialog* aboutDialog();
    bool aboutOpen() const;

private:
    void refreshPlateSwitcher();

    AppActions& m_actions;
    Select* m_plates = nullptr;
    QStringList m_plateOptions; // ids and labels the switcher was built with
    bool m_syncingPlates = false;
    QHBoxLayout* m_statusRow = nullptr;
    TextLabel* m_title;
    TextLabel* m_status;
    IconButton* m_aboutButton;
    QWidget* m_dialogHost;
    AboutDialog* m_about = nullptr;
};

} // namespace kestrine::ui
