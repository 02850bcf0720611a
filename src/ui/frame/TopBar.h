#pragma once
// The top bar: "Kestrine" in small monospaced capitals, "/", the current
// view's title, and at the right the status slot (workbook status, About).

#include "ui/app/Route.h"
#include "ui/frame/Surface.h"

namespace kestrine::ui {

class AboutDialog;
class AppActions;
class IconButton;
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
    /// Built on first use.
    AboutDialog* aboutDialog();
    bool aboutOpen() const;

private:
    AppActions& m_actions;
    TextLabel* m_title;
    TextLabel* m_status;
    IconButton* m_aboutButton;
    QWidget* m_dialogHost;
    AboutDialog* m_about = nullptr;
};

} // namespace kestrine::ui
