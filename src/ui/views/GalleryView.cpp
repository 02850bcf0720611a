/*
 * Lays out a specimen page of the UI controls in fixed states, so that looks such as disabled,
 * invalid or checked can be compared side by side. The constructor creates the column, fills it
 * through addControls() and then runs the builders held in extraSections(). Each section goes
 * through addSection(), which appends a heading and a content widget, so call order is page order.
 * Callers can append more after construction, as registerDefaultViews() does. Controls created
 * without a parent become owned once row(), stack() or another layout takes them in.
 */
#include "ui/views/GalleryView.h"

#include "fit/CalibrationModel.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/Dialog.h"
#include "ui/controls/Field.h"
#include "ui/controls/Icon.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Kbd.h"
#include "ui/controls/Popover.h"
#include "ui/controls/Select.h"
#include "ui/controls/Spinner.h"
#include "ui/controls/Table.h"
#include "ui/controls/Tabs.h"
#include "ui/controls/TextInput.h"
#include "ui/controls/TextLabel.h"
#include "ui/controls/Tooltip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

std::vector<std::pair<QString, std::function<QWidget*()>>>& extraSections()
{
    // A function-local static is built on first use, so sections can be registered even from
    // static initialisers in other source files, whatever order those run in.
    static std::vector<std::pair<QString, std::function<QWidget*()>>> sections;
    return sections;
}

// Puts the widgets side by side in a new box and makes them its children, which is why callers may
// pass freshly created widgets with no parent.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 8)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets) {
        layout->addWidget(w, 0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width, so the widgets stay together at the left instead of
    // spreading out.
    layout->addStretch(1);
    return box;
}

// Returns its argument so a control can be disabled inside an initialiser list. The result is a
// plain QWidget*, so calls specific to the control have to be made before this one.
QWidget* disabled(QWidget* w)
{
    w->setEnabled(false);
    return w;
}

// The vertical counterpart of row(). There is no trailing stretch and no alignment, so the widgets
// can use the full width of the box.
QWidget* stack(std::initializer_list<QWidget*> widgets, int spacing = 8)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets) {
        layout->addWidget(w);
    }
    return box;
}

// The models, the last one shown disabled.
std::vector<SelectOption> sampleOptions()
{
    std::vector<SelectOption> options;
    for (const ModelRegistryEntry& entry : modelRegistry()) {
        options.push_back({QString::fromStdString(entry.id), QString::fromStdString(entry.label)});
    }
    // back() needs at least one element, so modelRegistry() must not be empty.
    options.back().disabled = true;
    return options;
}

} // namespace

// Stores the builder, not a widget: each gallery calls it again, so it must return a new widget
// every time, as the gallery's layout takes ownership. A section registered after a gallery was
// constructed does not appear in that gallery.
void GalleryView::registerExtraSection(const QString& title, std::function<QWidget*()> build)
{
    extraSections().emplace_back(title, std::move(build));
}

GalleryView::GalleryView(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("UI primitives"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(32, 28, 32, 40);
    auto* box = new QWidget(this);
    box->setMaximumWidth(960);
    // Must exist before addControls() or addSection() runs, since both append to it.
    m_column = new QVBoxLayout(box);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    // AlignTop keeps the box at its natural height, so a tall window does not pull the sections
    // apart.
    outer->addWidget(box, 1, Qt::AlignTop);
    m_column->addWidget(makeHeading(QStringLiteral("UI primitives"), box, TextSize::Xl));
    addControls();
    // Runs after the built-in controls, so registered sections come below them in the order they
    // were registered.
    for (const auto& [title, build] : extraSections()) {
        addSection(title, build());
    }
}

GalleryView::~GalleryView()
{
    // The dialog is created on the window, not on this view, so it would otherwise outlive the
    // gallery for as long as that window exists. If it was never opened the pointer is null and
    // the delete does nothing.
    delete m_dialog.data();
}

void GalleryView::addSection(const QString& title, QWidget* content)
{
    auto* heading = new TextLabel(title, this, TextSize::Micro, Token::InkFaint, kWeightMedium);
    heading->setMicroCaps(true);
    m_column->addWidget(padded(heading, 0, 18, 0, 2));
    // Adding the content to the column also reparents it, so the caller gives up ownership here.
    m_column->addWidget(content);
}

void GalleryView::addControls()
{
    // Buttons: every variant at both sizes, disabled, with a pictogram.
    auto* buttons = new QWidget;
    auto* grid = new QGridLayout(buttons);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const std::pair<ButtonVariant, QString> variants[] = {{ButtonVariant::Primary, QStringLiteral("Primary")},
                                                          {ButtonVariant::Secondary, QStringLiteral("Secondary")},
                                                          {ButtonVariant::Ghost, QStringLiteral("Ghost")},
                                                          {ButtonVariant::Danger, QStringLiteral("Danger")}};
    // Column index: each variant fills one column, with Md in row 0, Sm in row 1 and disabled in
    // row 2. After the four variants c is 4, so the button with the icon goes to column 4 and the
    // empty column 5 takes the slack.
    int c = 0;
    for (const auto& [variant, name] : variants) {
        grid->addWidget(new Button(name, nullptr, variant, ControlSize::Md), 0, c);
        grid->addWidget(new Button(name + QStringLiteral(" sm"), nullptr, variant, ControlSize::Sm), 1, c);
        grid->addWidget(disabled(new Button(name, nullptr, variant)), 2, c);
        ++c;
    }
    auto* withIcon = new Button(QStringLiteral("Save"), nullptr, ButtonVariant::Secondary, ControlSize::Sm);
    withIcon->setIconName(IconName::Save);
    grid->addWidget(withIcon, 0, c);
    grid->setColumnStretch(c + 1, 1);
    addSection(QStringLiteral("Button — variants, sizes, disabled"), buttons);

    addSection(
        QStringLiteral("IconButton — ghost, secondary, sm, current, disabled"),
        row({new IconButton(IconName::Search, QStringLiteral("Search")),
             new IconButton(IconName::Copy, QStringLiteral("Copy"), nullptr, ButtonVariant::Secondary),
             new IconButton(IconName::Close, QStringLiteral("Close"), nullptr, ButtonVariant::Ghost, ControlSize::Sm),
             [] {
                 // Built in a lambda that is called at once, because the current state is set by a
                 // separate call after construction and the list needs the pointer.
                 auto* b = new IconButton(IconName::Chart, QStringLiteral("Current"));
                 b->setCurrent(true);
                 return b;
             }(),
             disabled(new IconButton(IconName::Trash, QStringLiteral("Delete")))}));

    auto* icons = new QWidget;
    auto* iconRow = new QHBoxLayout(icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->setSpacing(14);
    // Walks the enum by number, so it relies on IconName running from 0 without gaps. Reload is
    // the inclusive end: an icon added after it would not be shown until this bound is moved.
    for (int i = 0; i <= static_cast<int>(IconName::Reload); ++i) {
        iconRow->addWidget(new Icon(static_cast<IconName>(i), icons));
    }
    iconRow->addStretch(1);
    addSection(QStringLiteral("Icon — 16 px, 1.5 px line"), icons);

    addSection(QStringLiteral("Kbd"),
               row({new Kbd(QStringLiteral("⌘")), new Kbd(QStringLiteral("K")),
                    new TextLabel(QStringLiteral("opens the command palette"), nullptr, TextSize::Xs, Token::InkMuted)},
                   4));

    auto* warnWithAction = new Callout(Tone::Warn, QStringLiteral("Two standards fall outside ±20 % of nominal."),
                                       nullptr, QStringLiteral("Check the standards"));
    // The action is added after construction, so this callout is built ahead of the list that
    // holds the others.
    warnWithAction->addAction(new Button(QStringLiteral("Review"), nullptr, ButtonVariant::Secondary, ControlSize::Sm));
    addSection(
        QStringLiteral("Callout — info, warn, danger, ok"),
        stack({new Callout(Tone::Info, QStringLiteral("Concentrations are reported in µg/mL; R² uses 4 decimals.")),
               warnWithAction,
               new Callout(Tone::Danger, QStringLiteral("computeSerialDilution: no wells selected."), nullptr,
                           QStringLiteral("Could not apply")),
               new Callout(Tone::Ok, QStringLiteral("No layout problems."))}));

    auto* spinner = new Spinner(QStringLiteral("Reading plate.csv…"));
    spinner->setFixedWidth(240);
    addSection(QStringLiteral("Spinner — running"), row({spinner}));

    auto* invalid = new TextInput(nullptr, QStringLiteral("Plate name"));
    invalid->setText(QStringLiteral("Plate 1"));
    // The state is forced by hand; no validation of the text takes place here. The error on the
    // Field further down is set directly in the same way.
    invalid->setInvalid(true);
    auto* off = new TextInput(nullptr, QStringLiteral("Disabled"));
    off->setEnabled(false);
    auto* plain = new TextInput(nullptr, QStringLiteral("Placeholder"));
    auto* filled = new TextInput;
    filled->setText(QStringLiteral("2.5 µg/mL"));
    for (QWidget* w : {static_cast<QWidget*>(plain), static_cast<QWidget*>(filled), static_cast<QWidget*>(invalid),
                       static_cast<QWidget*>(off)}) {
        // Equal widths make the four states comparable, since row() does not stretch its widgets.
        w->setFixedWidth(200);
    }
    addSection(QStringLiteral("TextInput — empty, filled, invalid, disabled"), row({plain, filled, invalid, off}));

    auto* hinted = new Field(QStringLiteral("Sample name"), new TextInput(nullptr, QStringLiteral("e.g. S1")));
    hinted->setHint(QStringLiteral("Shown in the results table."));
    auto* erroring = new Field(QStringLiteral("Top concentration"), new TextInput, nullptr, true);
    erroring->setError(QStringLiteral("Enter a number greater than 0."));
    hinted->setFixedWidth(260);
    erroring->setFixedWidth(260);
    addSection(QStringLiteral("Field — hint, required with error"), row({hinted, erroring}, 24));

    auto* empty = new Select(sampleOptions());
    auto* chosen = new Select(sampleOptions());
    // Must equal the id of an entry in modelRegistry(). The same literal places the tick in the
    // open list below, so if the id is renamed both places have to change, or no row gets a tick.
    chosen->setValue(QStringLiteral("fourPL"));
    auto* offSelect = new Select(sampleOptions());
    offSelect->setEnabled(false);
    for (Select* s : {empty, chosen, offSelect}) {
        s->setFixedWidth(200);
    }
    // The open list, drawn inline so it can be inspected.
    auto* openList = new PopupPanel(nullptr, false);
    // A static picture of the list: the rows are plain labels with no handlers connected. The last
    // option comes out in InkFaint because sampleOptions() marks it disabled.
    for (const SelectOption& option : sampleOptions()) {
        auto* label =
            new TextLabel(option.label + (option.value == QStringLiteral("fourPL") ? QStringLiteral("  ✓") : QString()),
                          openList, TextSize::Sm, option.disabled ? Token::InkFaint : Token::Ink);
        openList->body()->addWidget(padded(label, 8, 6, 8, 6));
    }
    openList->setFixedWidth(200);
    addSection(QStringLiteral("Select — placeholder, chosen, disabled, open list"),
               row({empty, chosen, offSelect, openList}));

    auto* checked = new Checkbox(QStringLiteral("Checked"));
    checked->setChecked(true);
    // Kept as a Checkbox* because setChecked() could not be called on the QWidget* that disabled()
    // returns.
    auto* checkedOff = new Checkbox(QStringLiteral("Checked, disabled"));
    checkedOff->setChecked(true);
    checkedOff->setEnabled(false);
    addSection(QStringLiteral("Checkbox — unchecked, checked, disabled"),
               row({new Checkbox(QStringLiteral("Allow extrapolation")), checked,
                    disabled(new Checkbox(QStringLiteral("Disabled"))), checkedOff},
                   16));

    auto* tipTop = new Button(QStringLiteral("Hover me"));
    Tooltip::attach(tipTop, QStringLiteral("Tooltip above"));
    auto* tipRight = new IconButton(IconName::Info, QStringLiteral("Tooltip to the right"), nullptr,
                                    ButtonVariant::Secondary);
    Tooltip::attach(tipRight, QStringLiteral("Tooltip to the right"), Side::Right);
    addSection(QStringLiteral("Tooltip — 300 ms, above or to the side"), row({tipTop, tipRight}));

    addSection(QStringLiteral("Tabs"),
               row({new Tabs({QStringLiteral("Curve"), QStringLiteral("Residuals"), QStringLiteral("Heatmap")})}));

    // The cells are text, so a reading such as 812 µg/mL and a marker such as > ULOQ can share a
    // column.
    auto* table = new Table(
        {QStringLiteral("Sample"), QStringLiteral("Wells"), QStringLiteral("Mean"), QStringLiteral("Final (µg/mL)")},
        {{QStringLiteral("S1"), QStringLiteral("B5, B6"), QStringLiteral("0.4120"), QStringLiteral("812 µg/mL")},
         {QStringLiteral("S2"), QStringLiteral("C5, C6"), QStringLiteral("1.203"), QStringLiteral("> ULOQ")},
         {QStringLiteral("S3"), QStringLiteral("D5, D6"), QStringLiteral("0.0310"), QStringLiteral("< LLOQ")}});
    table->setRightAligned(2);
    table->setRightAligned(3);
    addSection(QStringLiteral("Table"), row({table}));

    auto* popTrigger = new Button(QStringLiteral("Open popover"));
    // This one is shown inline as part of the page, unlike the one created on each click below.
    auto* inlinePopover = new Popover(nullptr, false);
    inlinePopover->body()->addWidget(
        new TextLabel(QStringLiteral("Popover content"), inlinePopover, TextSize::Sm, Token::Ink, kWeightMedium));
    inlinePopover->body()->addWidget(
        new TextLabel(QStringLiteral("Opens 6 px below its trigger."), inlinePopover, TextSize::Xs, Token::InkMuted));
    // The trigger is also the context object, so the connection ends when the button is destroyed
    // and the captured pointer is not used after that.
    connect(popTrigger, &QAbstractButton::clicked, popTrigger, [popTrigger] {
        auto* popover = new Popover(popTrigger);
        // Each click creates a new popover. Without this attribute the closed ones would pile up
        // as children of the trigger until the button itself is destroyed.
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->body()->addWidget(new TextLabel(QStringLiteral("Popover content"), popover, TextSize::Sm));
        popover->openFor(popTrigger);
    });
    addSection(QStringLiteral("Popover — trigger, open"), row({popTrigger, inlinePopover}, 16));

    auto* openDialog = new Button(QStringLiteral("Open dialog"));
    connect(openDialog, &QAbstractButton::clicked, this, [this] {
        // Created on the first click and reused afterwards. The delay matters for window(): during
        // construction the view may not have been placed in its window yet, and window() would
        // then return the view itself.
        if (!m_dialog) {
            m_dialog = new Dialog(window(), QStringLiteral("Dialog title"),
                                  QStringLiteral("An optional description under the title."));
            m_dialog->content()->addWidget(new TextLabel(QStringLiteral("Free content goes here."), m_dialog->panel()));
            m_dialog->content()->addWidget(
                new Button(QStringLiteral("Done"), m_dialog->panel(), ButtonVariant::Primary));
        }
        m_dialog->open();
    });
    addSection(QStringLiteral("Dialog"), row({openDialog}));
}

} // namespace kestrine::ui
