/*
 * Builds the navigation column and shows which view and theme are current. Clicks only emit
 * navigateRequested or themeCycleRequested; the highlighted button and the theme icon change when
 * setCurrent and setThemeMode are called, so the rail shows the state it is told, not the one
 * asked for.
 */
#include "ui/frame/Rail.h"

#include "ui/controls/Icon.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Tooltip.h"

#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

IconName railIcon(ViewId view)
{
    switch (view) {
    case ViewId::Library: return IconName::Library;
    case ViewId::Import: return IconName::Upload;
    case ViewId::Layout: return IconName::Grid;
    case ViewId::Analyze: return IconName::Chart;
    case ViewId::Report: return IconName::Document;
    // A view without an icon of its own leaves the switch and gets the grid. With no default
    // label, a compiler that checks switches can point out a newly added view.
    case ViewId::DevUi: break;
    }
    return IconName::Grid;
}

IconName themeIcon(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return IconName::Sun;
    case ThemeMode::Dark: return IconName::Moon;
    case ThemeMode::System: break;
    }
    return IconName::Monitor;
}

} // namespace

QString Rail::themeLabel(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return QStringLiteral("Theme: light");
    case ThemeMode::Dark: return QStringLiteral("Theme: dark");
    case ThemeMode::System: break;
    }
    return QStringLiteral("Theme: matching your system");
}

Rail::Rail(QWidget* parent)
    : Surface(parent, Token::Surface, Surface::Right)
{
    setAccessibleName(QStringLiteral("Navigation"));
    auto* column = new QVBoxLayout(this);
    // The right margin is one pixel wider, on the side that has the hairline border.
    column->setContentsMargins(7, 10, 8, 10);
    column->setSpacing(4);

    auto* markBox = new QWidget(this);
    markBox->setFixedSize(32, 32);
    markBox->setAccessibleName(QStringLiteral("Kestrine"));
    auto* mark = new Icon(IconName::Beaker, markBox, 18, Token::Signal);
    // The box has no layout, so the icon is centred by hand: (32 - 18) / 2 = 7.
    mark->move(7, 7);
    Tooltip::attach(markBox, QStringLiteral("Kestrine"), Side::Right);
    column->addWidget(markBox, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    for (ViewId view : kRailViews) {
        auto* button = new IconButton(railIcon(view), viewTitle(view), this);
        Tooltip::attach(button, viewTitle(view), Side::Right);
        // The view is captured by value, because the loop variable is gone by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, view] { emit navigateRequested(view); });
        column->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons[view] = button;
    }
    column->addStretch(1);
    m_theme = new IconButton(IconName::Monitor, themeLabel(ThemeMode::System), this);
    m_themeTip = Tooltip::attach(m_theme, themeLabel(ThemeMode::System), Side::Right);
    connect(m_theme, &QAbstractButton::clicked, this, &Rail::themeCycleRequested);
    column->addWidget(m_theme, 0, Qt::AlignHCenter);
}

// Goes through each button, so the former one loses its mark and description. A view that has no
// button on the rail leaves none marked.
void Rail::setCurrent(ViewId view)
{
    for (auto& [id, button] : m_buttons) {
        const bool current = id == view;
        button->setCurrent(current);
        button->setAccessibleDescription(current ? QStringLiteral("current page") : QString());
    }
}

// Icon, accessible name and tooltip change together; the constructor's System values hold until
// the first call.
void Rail::setThemeMode(ThemeMode mode)
{
    m_theme->setIconName(themeIcon(mode));
    m_theme->setAccessibleName(themeLabel(mode));
    m_themeTip->setText(themeLabel(mode));
}

} // namespace kestrine::ui
