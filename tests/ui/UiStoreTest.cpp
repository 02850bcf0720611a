/*
 * Checks the stored window layout on its way from record to live state and back. Reading is
 * lenient: uiStateFromRecord and storedThemeAttribute turn missing or malformed JSON into defaults
 * or nothing. UiStore is strict with changes: its setters clamp sizes, rewrite the record under
 * "kestrine:ui" and notify subscribers.
 */
#include "store/uiStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrine {
namespace {

TEST(UiStore, RestoresStoredFieldsOverDefaults)
{
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        UiState expected;
    };
    const UiState defaults;
    // Expected states list the theme, inspector width, drawer height and collapsed flag, with
    // defaults of System, 360, 220 and false. Each bad field falls back on its own. Reading does
    // not clamp, so 600 and 40 survive although the setters would limit them, while -5e9 and 1e308
    // are dropped. A record without "version" is still read.
    const std::vector<Case> cases{
        {"missing entry", std::nullopt, defaults},
        {"not JSON", std::string("{state:"), defaults},
        {"no state member", std::string(R"({"version":0})"), defaults},
        {"state not an object", std::string(R"({"state":"dark","version":0})"), defaults},
        {"all fields",
         std::string(
             R"({"state":{"themeMode":"dark","inspectorWidth":400,"drawerHeight":300,"drawerCollapsed":true},"version":0})"),
         {ThemeMode::Dark, 400, 300, true}},
        {"sizes are taken unclamped",
         std::string(R"({"state":{"inspectorWidth":600,"drawerHeight":40},"version":0})"),
         {ThemeMode::System, 600, 40, false}},
        {"sizes no screen has count as absent",
         std::string(R"({"state":{"inspectorWidth":-5e9,"drawerHeight":1e308},"version":0})"), defaults},
        {"a size of nothing is a size",
         std::string(R"({"state":{"inspectorWidth":0,"drawerHeight":16384}})"),
         {ThemeMode::System, 0, 16384, false}},
        {"unknown theme counts as system", std::string(R"({"state":{"themeMode":"sepia"}})"), defaults},
        {"wrong types count as absent",
         std::string(R"({"state":{"themeMode":7,"inspectorWidth":"400","drawerHeight":null,"drawerCollapsed":"yes"}})"),
         defaults},
        {"partial record keeps other defaults",
         std::string(R"({"state":{"themeMode":"light"}})"),
         {ThemeMode::Light, 360, 220, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uiStateFromRecord(c.stored), c.expected);
    }
}

TEST(UiStore, ThemeAttributeBeforeFirstPaintOnlyForLightOrDark)
{
    struct Case {
        std::optional<std::string> stored;
        std::optional<ThemeMode> expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {std::string("not json"), std::nullopt},
        {std::string(R"({"state":{"themeMode":"dark"},"version":0})"), ThemeMode::Dark},
        {std::string(R"({"state":{"themeMode":"light"},"version":0})"), ThemeMode::Light},
        {std::string(R"({"state":{"themeMode":"system"},"version":0})"), std::nullopt},
        {std::string(R"({"state":{"themeMode":"sepia"},"version":0})"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        // Fresh storage for each case keeps one case's record from reaching the next, and leaves
        // it empty when nothing is stored.
        auto storage = makeMemoryKeyValueStorage();
        if (c.stored) {
            storage->setItem("kestrine:ui", *c.stored);
        }
        EXPECT_EQ(storedThemeAttribute(storage.get()), c.expected);
    }
    // Null storage is allowed and reads as no stored theme.
    EXPECT_EQ(storedThemeAttribute(nullptr), std::nullopt);
}

TEST(UiStore, SettersClampAndRewriteTheRecord)
{
    auto storage = makeMemoryKeyValueStorage();
    UiStore store(storage.get());
    // Widths are held to 320 to 480 and heights to 120 to 480, so 1000 becomes 480, 10 becomes
    // 320, -5 becomes 120 and 481 becomes 480.
    store.setInspectorWidth(1000);
    EXPECT_EQ(store.state().inspectorWidth, 480);
    store.setInspectorWidth(10);
    EXPECT_EQ(store.state().inspectorWidth, 320);
    store.setDrawerHeight(-5);
    EXPECT_EQ(store.state().drawerHeight, 120);
    store.setDrawerHeight(481);
    EXPECT_EQ(store.state().drawerHeight, 480);
    store.toggleDrawerCollapsed();
    store.setThemeMode(ThemeMode::Dark);
    // The text is compared whole, so the order of the members and the plain whole numbers are part
    // of the format.
    EXPECT_EQ(
        storage->getItem("kestrine:ui").value(),
        R"({"state":{"themeMode":"dark","inspectorWidth":320,"drawerHeight":480,"drawerCollapsed":true},"version":0})");

    // A second store over the same storage must start from what the first one wrote.
    UiStore reopened(storage.get());
    EXPECT_EQ(reopened.state(), store.state());
}

TEST(UiStore, NotifiesOncePerActionUntilTheHandleGoes)
{
    // Without storage the store still works, holding its state in memory only.
    UiStore store(nullptr);
    std::vector<std::pair<double, double>> seen;
    {
        // The handle keeps the subscription alive; leaving the block destroys it, so the later
        // width of 330 is not seen.
        auto subscription = store.subscribe([&](const UiState& now, const UiState& before) {
            seen.emplace_back(before.inspectorWidth, now.inspectorWidth);
        });
        store.setInspectorWidth(400);
        store.setInspectorWidth(400); // an action that changes nothing still notifies
        store.toggleDrawerCollapsed();
    }
    store.setInspectorWidth(330);
    // Pairs are width before and after: 360 to 400 for the first call, then 400 to 400 for the
    // repeat and again for the toggle, which leaves the width alone.
    const std::vector<std::pair<double, double>> expected{{360, 400}, {400, 400}, {400, 400}};
    EXPECT_EQ(seen, expected);
}

TEST(UiStore, ThemeCycleWrapsToSystem)
{
    EXPECT_EQ(nextThemeMode(ThemeMode::System), ThemeMode::Light);
    EXPECT_EQ(nextThemeMode(ThemeMode::Light), ThemeMode::Dark);
    EXPECT_EQ(nextThemeMode(ThemeMode::Dark), ThemeMode::System);
}

} // namespace
} // namespace kestrine
