/*
 * Checks the functions that turn readings and well specs into colours and text, without creating a
 * widget. Readings pass through heatmapRange, heatmapStep and heatmapToken to become a fill, while
 * roles get theirs from roleFill; wellAppearances brings both together per well. The colour tests
 * resolve the tokens to real colours and measure contrast and hue, so a palette change can fail
 * here. Most cases are table rows, with SCOPED_TRACE naming the one that fails.
 */
#include "ui/platemap/WellAppearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrine;
using namespace kestrine::ui;

namespace {

// A reading that is present but unusable; it is expected to behave like a missing one throughout.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A spec with just its role set, leaving the optional fields empty.
WellSpec spec(const char* role)
{
    WellSpec s;
    s.role = role;
    return s;
}

} // namespace

// Equal readings would give a range of zero width, so it is widened by 1 on both sides: 0.5 gives
// -0.5 to 1.5, which puts the reading in the middle. Without a finite reading the range is 0 to 1.
TEST(HeatmapRange, OverFiniteValuesOnly)
{
    struct Case {
        const char* name;
        std::vector<std::optional<double>> values;
        HeatmapRange range;
    };
    const Case cases[] = {
        {"no values", {}, {0, 1}},
        {"only none", {std::nullopt, std::nullopt}, {0, 1}},
        {"all equal", {0.5, 0.5, std::nullopt}, {-0.5, 1.5}},
        {"spread", {0.2, std::nullopt, 1.4, 0.7}, {0.2, 1.4}},
        {"non-finite counts as none", {kNaN, 3.0, kInf, 1.0, -kInf}, {1.0, 3.0}},
        {"only non-finite", {kNaN, kInf}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(heatmapRange(c.values), c.range);
    }
}

TEST(HeatmapStep, RoundsHalfUpAndClamps)
{
    // Steps run from 0 to 8, so on this range each one spans 2 units and the step is value / 2,
    // rounded.
    const HeatmapRange r{0, 16};
    struct Case {
        double value;
        int step;
    };
    // 1 gives 0.5 and rounds up to 1, where rounding half to even would give 0; 0.999 stays at 0.
    // 7 gives 3.5 and so 4, but 6.99 gives 3. -5 and 400 are clamped to the ends.
    const Case cases[] = {
        {0, 0}, {0.999, 0}, {1, 1}, {2, 1}, {3, 2}, {8, 4}, {15, 8}, {16, 8}, {-5, 0}, {400, 8}, {7, 4}, {6.99, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(heatmapStep(c.value, r), c.step);
    }
    // A span that overflows a double gives no NaN index.
    EXPECT_EQ(heatmapStep(0, {-1.7e308, 1.7e308}), 0);
    EXPECT_EQ(heatmapToken(heatmapStep(8, r)), Token::Heatmap4);
}

TEST(WellAppearances, HeatmapFillsAndMissingValues)
{
    // 6 wells; the values run out after the fourth, one is NaN.
    const std::vector<std::optional<double>> values{0.0, 1.0, kNaN, 0.5};
    const auto wells = wellAppearances(6, PlateMapMode::Heatmap, values, std::nullopt, heatmapRange(values));
    // One entry per well, not per reading. This must hold before the indexing below.
    ASSERT_EQ(wells.size(), 6u);
    EXPECT_EQ(wells[0].fill.token, Token::Heatmap0);
    EXPECT_EQ(wells[1].fill.token, Token::Heatmap8);
    EXPECT_EQ(wells[2].fill.token, Token::Canvas);
    // The range is 0 to 1, as NaN is skipped, so 0.5 falls on step 0.5 × 8 = 4.
    EXPECT_EQ(wells[3].fill.token, Token::Heatmap4);
    EXPECT_EQ(wells[4].fill.token, Token::Canvas);
    EXPECT_EQ(wells[5].fill.token, Token::Canvas);

    // All values 0.5: every well with a value sits on the middle step.
    const std::vector<std::optional<double>> flat{0.5, std::nullopt, 0.5};
    const auto flatWells = wellAppearances(6, PlateMapMode::Heatmap, flat, std::nullopt, heatmapRange(flat));
    // The widened range is -0.5 to 1.5, and (0.5 + 0.5) / 2 × 8 = 4.
    EXPECT_EQ(flatWells[0].fill.token, Token::Heatmap4);
    EXPECT_EQ(flatWells[1].fill.token, Token::Canvas);
    EXPECT_EQ(flatWells[2].fill.token, Token::Heatmap4);
}

TEST(WellAppearances, RoleModeUsesTheLayoutNotTheValues)
{
    Layout layout;
    layout.assignments[0] = spec("standard");
    layout.assignments[1] = spec("blank");
    layout.assignments[2] = spec("empty");
    layout.assignments[40] = spec("unknown"); // off a 6-well plate
    // Readings that would colour the first two wells differently in heat-map mode, so a mix-up of
    // the modes would show.
    const std::vector<std::optional<double>> values{9.0, 1.0};
    const auto wells = wellAppearances(6, PlateMapMode::Role, values, layout, heatmapRange(values));
    EXPECT_EQ(wells[0].fill, (TokenFill{Token::Signal, 80}));
    EXPECT_TRUE(wells[1].hatched);
    EXPECT_EQ(wells[2].fill.token, Token::Canvas);
    // An explicit "empty" assignment keeps its spec yet does not count as a role. Well 3, which
    // has no assignment, looks the same but has no spec.
    EXPECT_TRUE(wells[2].spec.has_value());
    EXPECT_FALSE(hasRole(wells[2].spec));
    EXPECT_EQ(wells[3].fill.token, Token::Canvas);
    EXPECT_FALSE(wells[3].spec.has_value());

    // Heat-map mode keeps the specs for the hover card and labels.
    const auto heat = wellAppearances(6, PlateMapMode::Heatmap, values, layout, heatmapRange(values));
    // The readings span 1 to 9, so 9 is at the top of the range.
    EXPECT_EQ(heat[0].fill.token, Token::Heatmap8);
    EXPECT_EQ(heat[0].spec->role, "standard");
}

// The display name is the capitalised form for the hover card, the spoken name the lower-case form
// for accessible labels. An empty well has neither.
TEST(RoleFill, EveryRole)
{
    struct Case {
        const char* role;
        TokenFill fill;
        bool hatched;
        bool hollow;
        const char* display;
        const char* spoken;
    };
    const Case cases[] = {
        {"standard", {Token::Signal, 80}, false, false, "Standard", "standard"},
        {"unknown", {Token::RoleUnknown, 100}, false, false, "Unknown", "unknown"},
        {"blank", {Token::SurfaceSunk, 100}, true, false, "Blank", "blank"},
        {"positiveControl", {Token::RolePositive, 100}, false, true, "Positive control", "positive control"},
        {"negativeControl", {Token::Series5, 100}, false, false, "Negative control", "negative control"},
        {"vehicle", {Token::Series6, 100}, false, false, "Vehicle", "vehicle"},
        {"reference", {Token::RoleReference, 100}, false, false, "Reference", "reference"},
        {"empty", {Token::Canvas, 100}, false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        const RoleStyle s = roleFill(c.role);
        EXPECT_EQ(s.fill, c.fill);
        EXPECT_EQ(s.hatched, c.hatched);
        EXPECT_EQ(s.hollow, c.hollow);
        EXPECT_EQ(s.displayName, c.display);
        EXPECT_EQ(s.spokenName, c.spoken);
    }
}

/// WCAG relative luminance of a token in one mode.
double luminance(Token token, bool dark)
{
    const QColor c(QLatin1String(tokenHex(token, dark)));
    // Undoes the sRGB transfer curve, which is linear near black and a power curve above, because
    // luminance is a weighted sum of linear light.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The ratio runs from 1 for equal luminance to 21 for black on white (1.05 / 0.05). Taking the
// larger value first makes the order of the arguments irrelevant.
double contrast(Token a, Token b, bool dark)
{
    const double la = luminance(a, dark);
    const double lb = luminance(b, dark);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(RoleFill, DarkRolesAreToldApartAtAGlance)
{
    // Empty wells are the canvas; the blank's hairlines stand on it.
    const Token unknown = roleFill("unknown").fill.token;
    const Token reference = roleFill("reference").fill.token;
    const Token empty = roleFill("empty").fill.token;
    struct Pair {
        Token a, b;
        const char* what;
    };
    const Pair pairs[] = {
        {unknown, empty, "unknown / empty"},
        {reference, empty, "reference / empty"},
        {unknown, reference, "unknown / reference"},
        {Token::BlankHatch, empty, "blank hatch / empty"},
        {unknown, Token::Surface, "unknown / surface"},
        {reference, Token::Surface, "reference / surface"},
        {Token::BlankHatch, Token::Surface, "blank hatch / surface"},
    };
    for (const Pair& p : pairs) {
        // 3:1 is the WCAG minimum for graphical objects. These pairs are checked in dark mode
        // only.
        EXPECT_GE(contrast(p.a, p.b, true), 3.0) << p.what;
    }
    // Standard and positive control: another hue, and a ring against a disc.
    const RoleStyle standard = roleFill("standard");
    const RoleStyle positive = roleFill("positiveControl");
    for (bool dark : {false, true}) {
        const int hueA = QColor(QLatin1String(tokenHex(standard.fill.token, dark))).hslHue();
        const int hueB = QColor(QLatin1String(tokenHex(positive.fill.token, dark))).hslHue();
        // Hue is an angle, so the shorter way round counts: 350 and 10 differ by 340 directly but
        // are 20 degrees apart.
        const int apart = std::min(std::abs(hueA - hueB), 360 - std::abs(hueA - hueB));
        EXPECT_GE(apart, 60) << (dark ? "dark" : "light");
    }
    // The shape has to differ as well, so the two can be told apart without seeing colour.
    EXPECT_NE(standard.hollow, positive.hollow);
}

// The same spec is put into three texts: the full spoken label, the hover card lines and the short
// caption in the disc.
TEST(WellText, AccessibleLabelsAndHoverCard)
{
    WellSpec standard = spec("standard");
    standard.concentration = 2000;
    standard.unit = "µg/mL";
    standard.sampleId = "STD1";
    // The sample name, shown abbreviated in the disc, is read in full.
    EXPECT_EQ(wellAccessibleLabel(0, 96, standard, 0.412), "well A1, standard, STD1, 2000 µg/mL, 0.412");
    WellSpec unnamed = standard;
    unnamed.sampleId.reset();
    EXPECT_EQ(wellAccessibleLabel(0, 96, unnamed, 0.412), "well A1, standard, 2000 µg/mL, 0.412");
    // 95 is 7 × 12 + 11, the last well of row H.
    EXPECT_EQ(wellAccessibleLabel(95, 96, std::nullopt, std::nullopt), "well H12, no reading");
    // The "empty" role is left out of the label, but a reading on such a well is still spoken.
    EXPECT_EQ(wellAccessibleLabel(95, 96, spec("empty"), 1.23456), "well H12, 1.23");

    WellSpec noUnit = spec("unknown");
    noUnit.concentration = 0.5;
    EXPECT_EQ(wellAccessibleLabel(13, 96, noUnit, std::nullopt), "well B2, unknown, 0.500, no reading");
    // 1535 is 31 × 48 + 47: row 32, which is AF after Z and AA, and column 48. The NaN is spoken
    // as no reading.
    EXPECT_EQ(wellAccessibleLabel(1535, 1536, spec("blank"), kNaN), "well AF48, blank, no reading");

    // An excluded well says so, with its reason when it has one.
    WellSpec excluded = noUnit;
    excluded.excluded = true;
    // The exclusion comes before the reading in the label, but as the last line on the hover card.
    EXPECT_EQ(wellAccessibleLabel(13, 96, excluded, 0.31), "well B2, unknown, 0.500, excluded, 0.310");
    EXPECT_EQ(hoverCardLines(13, 96, excluded, 0.31).back(), "Excluded");
    excluded.exclusion = WellExclusion{"bubble", "2027-01-05T02:51:13.000Z"};
    // Only the reason is spoken; the time stored with it appears in neither text.
    EXPECT_EQ(wellAccessibleLabel(13, 96, excluded, 0.31), "well B2, unknown, 0.500, excluded (bubble), 0.310");
    EXPECT_EQ(hoverCardLines(13, 96, excluded, 0.31).back(), "Excluded: bubble");

    // The card puts the reading straight after the well name, whereas the label keeps it for the
    // end.
    EXPECT_EQ(hoverCardLines(0, 96, standard, 0.412),
              (std::vector<std::string>{"A1", "0.412", "Standard", "STD1", "2000 µg/mL"}));
    EXPECT_EQ(hoverCardLines(95, 96, std::nullopt, std::nullopt), (std::vector<std::string>{"H12", "—"}));
    // Three significant digits apply to large readings too, written out without an exponent: 12345
    // becomes 12300.
    EXPECT_EQ(hoverCardLines(1, 6, spec("positiveControl"), 12345.0),
              (std::vector<std::string>{"A2", "12300", "Positive control"}));

    // The caption in the disc: the sample name, else the concentration.
    EXPECT_EQ(wellCaption(standard), "STD1");
    // The unit is left out of the caption, unlike in the label and on the card.
    EXPECT_EQ(wellCaption(unnamed), "2000");
    EXPECT_EQ(wellCaption(noUnit), "0.500");
    EXPECT_EQ(wellCaption(spec("blank")), "");
    EXPECT_EQ(wellCaption(std::nullopt), "");
}
