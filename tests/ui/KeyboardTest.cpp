// The shared controls from the keyboard alone: buttons press with Enter and
// Space, an open drop-down moves with the arrows and picks with Enter, and a
// dialog applies with Enter and cancels with Escape.

#include "UiTestSupport.h"
#include "support/WaitFor.h"

#include "ui/controls/Button.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Dialog.h"
#include "ui/controls/PopupPanel.h"
#include "ui/controls/Select.h"
#include "ui/controls/TextInput.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Rail.h"

#include <QTest>
#include <QVBoxLayout>

namespace kestrine::ui::test {
namespace {

using kestrine::test::waitFor;

// Test fixture for the shared controls. GoogleTest builds a new instance for each test, so no
// focus, dialog or counter carries over from one test to the next.
struct ControlsByKeyboard : ::testing::Test {
    TestApp app;
    // Borrowed from the window inside app. Members are initialised in declaration order, so app
    // has to stay above this line.
    Frame* frame = app.window->frame();

    /// A dialog over the frame: a name field, a check box, Cancel and Apply.
    struct Form {
        // These pointers are borrowed: destroying a Form deletes none of the widgets. The two
        // counters record which button's click handler ran.
        Dialog* dialog;
        TextInput* name;
        Checkbox* check;
        Button* apply;
        int applied = 0;
        int cancelled = 0;
    };
    // Builds the dialog, wires both buttons and returns with it already open. The caller must keep
    // the returned Form alive while a button can still be clicked, because the handlers write to
    // its counters.
    std::unique_ptr<Form> openForm()
    {
        auto form = std::make_unique<Form>();
        form->dialog = new Dialog(frame, QStringLiteral("Rename plate"));
        form->name = new TextInput(form->dialog->panel());
        form->name->setAccessibleName(QStringLiteral("Plate name"));
        form->check = new Checkbox(QStringLiteral("Keep the old name"), form->dialog->panel());
        auto* cancel = new Button(QStringLiteral("Cancel"), form->dialog->panel());
        form->apply = new Button(QStringLiteral("Rename"), form->dialog->panel(), ButtonVariant::Primary);
        // The element type is spelled out because the four pointers have different types, and a
        // bare braced list would not deduce one.
        for (QWidget* w : std::initializer_list<QWidget*>{form->name, form->check, cancel, form->apply}) {
            form->dialog->content()->addWidget(w);
        }
        // The handlers capture this plain pointer, since the unique_ptr is handed to the caller.
        // The Form is on the heap, so its address stays valid after that.
        Form* f = form.get();
        QObject::connect(cancel, &QAbstractButton::clicked, form->dialog, [f] {
            ++f->cancelled;
            f->dialog->close();
        });
        QObject::connect(form->apply, &QAbstractButton::clicked, form->dialog, [f] {
            ++f->applied;
            f->dialog->close();
        });
        form->dialog->setInitialFocus(form->name);
        form->dialog->open();
        return form;
    }
};

// The counters run on across the reopenings of one form: applied is 1 after Return, still 1 after
// Escape, and 2 after the keypad's Enter.
TEST_F(ControlsByKeyboard, EnterInAFieldAppliesAndEscapeCancels)
{
    QWidget* anchor = frame->rail()->button(ViewId::Library);
    // Focus is placed here before the dialog opens, which gives the later checks a known widget
    // for it to return to.
    anchor->setFocus();
    auto form = openForm();
    ASSERT_EQ(QApplication::focusWidget(), form->name);
    QTest::keyClicks(form->name, QStringLiteral("BCA 2"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(form->applied, 1);
    EXPECT_FALSE(form->dialog->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), anchor);

    form->dialog->open();
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(form->dialog->isOpen());
    EXPECT_EQ(form->applied, 1);
    EXPECT_EQ(QApplication::focusWidget(), anchor);

    // Enter on a check box still applies; Space toggles it.
    form->dialog->open();
    form->check->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(form->check->isChecked());
    // Qt reports the keypad's Enter as Key_Enter, a different code from the Key_Return used above,
    // so this covers the second key.
    pressKey(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form->applied, 2);
}

TEST_F(ControlsByKeyboard, AFocusedButtonPressesWithEnterAndSpace)
{
    auto form = openForm();
    // Tab from the field: the check box, Cancel.
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_Tab);
    // Looked up by its name because Form keeps no pointer to the Cancel button.
    auto* cancel = findNamed<Button>(form->dialog, QStringLiteral("Cancel"));
    ASSERT_EQ(QApplication::focusWidget(), cancel);
    pressKey(Qt::Key_Return); // Cancel, not the default button
    EXPECT_EQ(form->cancelled, 1);
    EXPECT_EQ(form->applied, 0);

    form->dialog->open();
    form->apply->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The Return on Cancel left applied at 0, so this 1 comes from the Space press alone.
    EXPECT_EQ(form->applied, 1);
}

TEST_F(ControlsByKeyboard, AnOpenDropDownMovesWithArrowsAndPicksWithEnter)
{
    auto* select = new Select({{QStringLiteral("linear"), QStringLiteral("Linear")},
                               {QStringLiteral("4pl"), QStringLiteral("4-parameter logistic")},
                               {QStringLiteral("old"), QStringLiteral("Retired"), true},
                               {QStringLiteral("5pl"), QStringLiteral("5-parameter logistic")}},
                              frame->mainView());
    select->setAccessibleName(QStringLiteral("Curve model"));
    // Set by the option's id, not its label. Starting at the second of four options puts the
    // disabled third one directly in the way of the first Down.
    select->setValue(QStringLiteral("4pl"));
    // Qt leaves a child hidden when it is added to a parent already on screen, and a hidden widget
    // cannot take the focus given next.
    select->show();
    select->setFocus(Qt::TabFocusReason);

    pressKey(Qt::Key_Return);
    ASSERT_TRUE(select->list() && select->list()->isVisible());
    // Reads the focus afresh on each call and gives an empty string when nothing has it, so the
    // wait can poll while the focus is moving.
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString();
    };
    (void)waitFor([&] { return focusName() == QStringLiteral("4-parameter logistic"); });
    // The wait's own result is dropped; this check decides, and on failure it prints the name that
    // was found.
    ASSERT_EQ(focusName(), QStringLiteral("4-parameter logistic"));
    pressKey(Qt::Key_Down); // past the disabled option
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("5-parameter logistic"));
    // If the list wrapped round, this press would land on Linear and Return would set "linear"
    // instead of "5pl".
    pressKey(Qt::Key_Down); // stops at the last
    pressKey(Qt::Key_Return);
    EXPECT_EQ(select->value(), QStringLiteral("5pl"));
    EXPECT_FALSE(select->list()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), select);

    // Down opens it too; Home goes to the first option; Escape keeps the value.
    pressKey(Qt::Key_Down);
    ASSERT_TRUE(select->list()->isVisible());
    pressKey(Qt::Key_Home);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Linear"));
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(select->list()->isVisible());
    // Home had moved the focus to Linear, so an unchanged "5pl" shows that moving through the list
    // does not set the value by itself.
    EXPECT_EQ(select->value(), QStringLiteral("5pl"));

    // Space opens and picks as well.
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), select);
    ASSERT_TRUE(select->list()->isVisible());
    pressKey(Qt::Key_Up); // past the disabled option
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // One Up from "5pl" gives "4pl" only if the list opened at the current value and the disabled
    // "old" was skipped.
    EXPECT_EQ(select->value(), QStringLiteral("4pl"));
}

} // namespace
} // namespace kestrine::ui::test
