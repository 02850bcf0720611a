/*
 * Checks the shared Theme and what follows it on screen: token colours, motion, fonts, a tooltip's
 * delay and the repainting of a whole window. Theme::instance() is one object for the process, so
 * tests that change the mode, the system scheme or the motion setting put them back to System,
 * light and full motion for whichever test runs next.
 */
#include "UiTestSupport.h"
#include "support/WaitFor.h"

#include "ui/controls/Tooltip.h"
#include "ui/controls/IconButton.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Rail.h"
#include "ui/theme/SystemAppearance.h"
#include "ui/theme/Theme.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

namespace kestrine::ui::test {
namespace {

using kestrine::test::waitFor;

TEST(Theme, TokensResolveByModeAndSystemScheme)
{
    Theme& t = Theme::instance();
    t.setMode(ThemeMode::Light);
    // The system turns dark while the mode is Light, so the light canvas expected next shows that
    // an explicit mode outranks the system.
    t.setSystemDark(true);
    EXPECT_EQ(t.color(Token::Canvas).name(), QStringLiteral("#f6f5f2"));
    t.setMode(ThemeMode::System);
    EXPECT_EQ(t.color(Token::Canvas).name(), QStringLiteral("#0e1013"));
    t.setSystemDark(false);
    EXPECT_EQ(t.color(Token::Canvas).name(), QStringLiteral("#f6f5f2"));
    for (bool dark : {false, true}) {
        t.setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        EXPECT_EQ(t.color(Token::Heatmap0), t.color(Token::SurfaceSunk));
        EXPECT_EQ(t.color(Token::Heatmap8), t.color(Token::Signal));
        // 40 is a percentage: 40 % of 255 is an alpha of 102.
        EXPECT_EQ(t.color(Token::Ink, 40).alpha(), 102);
        // QColor::rgb() leaves the alpha out, so this compares the colour channels alone.
        EXPECT_EQ(t.color(Token::Ink, 40).rgb(), t.color(Token::Ink).rgb());
    }
    // The channels 13, 124 and 116 become 14, 136 and 128, which fits a factor of 1.1 rounded to
    // the nearest whole number.
    EXPECT_EQ(Theme::brighten(QColor(QStringLiteral("#0d7c74"))), QColor(14, 136, 128));
    t.setMode(ThemeMode::System);
}

TEST(Theme, ReducedMotionStopsTransitions)
{
    Theme& t = Theme::instance();
    t.setReducedMotion(true);
    EXPECT_EQ(t.durationFastMs(), 0);
    t.setReducedMotion(false);
    EXPECT_EQ(t.durationFastMs(), 120);
    EXPECT_NEAR(easeStandard(0.5), 0.9131, 1e-3); // cubic-bezier(0.2, 0.6, 0.2, 1) at x = 0.5
}

TEST(Theme, PortalValuesMapToSchemes)
{
    EXPECT_EQ(SystemAppearance::darkFromPortalValue(1), true);
    EXPECT_EQ(SystemAppearance::darkFromPortalValue(2), false);
    // 0 states no preference, so the answer is empty and not a guess at light or dark.
    EXPECT_EQ(SystemAppearance::darkFromPortalValue(0), std::nullopt);
}

TEST(Theme, ShippedFontsResolveWithoutSyntheticBold)
{
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Instrument Sans")));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("JetBrains Mono")));
    // A weight of 800 is asked for and DemiBold comes back: the weight is capped so that Qt has no
    // bolder face to synthesise.
    const QFont heavy = Theme::font(TextSize::Sm, 800);
    EXPECT_EQ(heavy.weight(), QFont::DemiBold);
    // QFontInfo reports the font that was really matched, while QFont would only repeat the family
    // asked for.
    EXPECT_EQ(QFontInfo(Theme::font(TextSize::Sm, kWeightSemibold)).family(), QStringLiteral("Instrument Sans"));
    EXPECT_EQ(QFontInfo(Theme::font(TextSize::Sm, kWeightMedium, FontFamily::Mono)).family(),
              QStringLiteral("JetBrains Mono"));
    EXPECT_TRUE(QFontInfo(Theme::monoItalic(TextSize::Sm)).italic());
    // µ, ±, ² and ³ come from the packaged fallback, never a random system font.
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Inter")));
}

TEST(Theme, TooltipAppearsAfterThreeHundredMilliseconds)
{
    TestApp app;
    IconButton* button = app.window->frame()->rail()->button(ViewId::Layout);
    auto* tip = button->findChild<Tooltip*>();
    ASSERT_NE(tip, nullptr);
    // The event is sent straight to the button, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    // Half the delay has passed here, so no bubble may exist yet; the wait after it allows a full
    // second for slow machines.
    QTest::qWait(150);
    EXPECT_EQ(tip->bubble(), nullptr);
    ASSERT_TRUE(waitFor([&] { return tip->bubble() != nullptr; }, 1000)) << "no tooltip within a second";
    const QRect bubble = tip->bubble()->geometry();
    // To the right of the button, 6 px away (the bubble carries a 12 px margin).
    EXPECT_EQ(bubble.left() + 12, button->mapToGlobal(QPoint(button->width(), 0)).x() + 6);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(tip->bubble(), nullptr);
}

} // namespace
} // namespace kestrine::ui::test

namespace kestrine::ui::test {
namespace {

TEST(Theme, FollowingTheSystemRepaintsTheWholeWindow)
{
    TestApp app(QStringLiteral("#/analyze"));
    Theme::instance().setSystemDark(false);
    Frame* frame = app.window->frame();
    // Renders the widget afresh and reads one pixel, with p in that widget's own coordinates.
    auto pixelAt = [&](QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p).name(); };
    const QPoint inMain = frame->mainRect().topLeft() + QPoint(5, 5);
    EXPECT_EQ(pixelAt(app.window.get(), inMain), QStringLiteral("#f6f5f2"));
    EXPECT_EQ(pixelAt(frame->rail(), QPoint(2, 300)), QStringLiteral("#ffffff"));

    Theme::instance().setSystemDark(true); // the operating system turns dark
    EXPECT_EQ(pixelAt(app.window.get(), inMain), QStringLiteral("#0e1013"));
    EXPECT_EQ(pixelAt(frame->rail(), QPoint(2, 300)), QStringLiteral("#16191d"));

    app.window->uiStore().setThemeMode(ThemeMode::Light); // an explicit choice wins
    EXPECT_EQ(pixelAt(app.window.get(), inMain), QStringLiteral("#f6f5f2"));
    // Put back through the store, so that the store and the Theme agree while the window still
    // exists.
    app.window->uiStore().setThemeMode(ThemeMode::System);
    Theme::instance().setSystemDark(false);
}

} // namespace
} // namespace kestrine::ui::test
