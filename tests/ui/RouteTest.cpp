/*
 * Checks the way from a fragment to a view and back: parseRoute turns text into a ViewId, and
 * Navigator starts from a fragment, then rewrites it and signals when told to navigate.
 */
#include "ui/app/Route.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace kestrine::ui {
namespace {

TEST(Route, ParsesTheFragmentExactly)
{
    struct Case {
        const char* fragment;
        ViewId expected;
    };
    // One leading "#" and then one "/" may be left out or present; the rest must match exactly.
    // "##/layout" keeps a "#" too many and "#/Layout" differs in case, so both fall back to
    // Library.
    const Case cases[] = {
        {"", ViewId::Library},           {"#", ViewId::Library},          {"#/", ViewId::Library},
        {"#/settings", ViewId::Library}, {"#/library/", ViewId::Library}, {"#layout", ViewId::Layout},
        {"#/layout", ViewId::Layout},    {"/analyze", ViewId::Analyze},   {"report", ViewId::Report},
        {"#/dev-ui", ViewId::DevUi},     {"#//layout", ViewId::Library},  {"#/Layout", ViewId::Library},
        {"##/layout", ViewId::Library},  {"#/import ", ViewId::Library},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        EXPECT_EQ(parseRoute(c.fragment), c.expected);
    }
}

TEST(Route, NavigateWritesTheFragmentAndAnnouncesTheView)
{
    Navigator navigator(QStringLiteral("#/nowhere"));
    EXPECT_EQ(navigator.current(), ViewId::Library);
    QSignalSpy spy(&navigator, &Navigator::routeChanged);
    navigator.navigateTo(ViewId::DevUi);
    // The fragment is kept without its "#".
    EXPECT_EQ(navigator.fragment(), QStringLiteral("/dev-ui"));
    EXPECT_EQ(navigator.current(), ViewId::DevUi);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(viewTitle(ViewId::Analyze), QStringLiteral("Analyse"));
    EXPECT_EQ(viewTitle(ViewId::DevUi), QStringLiteral("Dev — UI gallery"));
}

} // namespace
} // namespace kestrine::ui
