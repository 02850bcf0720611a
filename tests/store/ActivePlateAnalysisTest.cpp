#include "store/ActivePlateAnalysis.h"

#include "persistence/SampleWorkbook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

TEST(ActivePlateAnalysis, RecomputesOnlyWhenThePlateOrTheSettingsChange)
{
    WorkbookStore store;
    QuantConfigStore config(store);
    int runs = 0;
    ActivePlateAnalysis analysis(store, config, [&](const Plate& plate, const QuantConfig& settings) {
        ++runs;
        return QuantOutcome{std::nullopt, plate.name + " " + settings.modelId};
    });
    // With no workbook open there is nothing to analyse, and the getter returns null instead of an
    // outcome holding an error.
    EXPECT_EQ(analysis.quantResultForActivePlate(), nullptr);

    Workbook wb = test::sampleWorkbook();
    Plate second = wb.plates[0];
    second.id = "second";
    second.name = "Second";
    wb.plates.push_back(second);
    openWorkbook(store, config, wb);
    auto first = analysis.quantResultForActivePlate();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->error, "Plate 1 fourPL");
    // Compares pointers, not contents: a repeated call must hand back the very same outcome.
    EXPECT_EQ(analysis.quantResultForActivePlate(), first);

    // A new workbook value with the same plate and settings: no recompute.
    store.upsertQuantAnalysis(config.config(), {"another read list"});
    // Settings are read back from the changed workbook. They are equal to the earlier ones, so the
    // cached outcome has to survive and the run count stays at 1.
    config.adoptFromWorkbook(*store.state().workbook);
    EXPECT_EQ(analysis.quantResultForActivePlate(), first);
    EXPECT_EQ(runs, 1);

    // Removing the assignment of well 0 alters the plate itself, unlike the step above, so a new
    // outcome is required even though the plate's name and the settings stay the same.
    store.editLayout(
        [](Layout l) {
            l.assignments.erase(0);
            return l;
        },
        "Clear");
    EXPECT_NE(analysis.quantResultForActivePlate(), first);
    EXPECT_EQ(runs, 2);

    QuantConfigPatch patch;
    patch.modelId = "linear";
    config.setConfig(patch);
    EXPECT_EQ(analysis.quantResultForActivePlate()->error, "Plate 1 linear");
    EXPECT_EQ(runs, 3);

    // The model chosen earlier stays in force across a plate switch, hence "Second linear". The
    // second plate is a copy of the first with another id and name.
    store.setActivePlate(std::string("second"));
    EXPECT_EQ(analysis.quantResultForActivePlate()->error, "Second linear");
    EXPECT_EQ(runs, 4);
    store.setActivePlate(std::nullopt);
    EXPECT_EQ(analysis.quantResultForActivePlate(), nullptr);
}

TEST(ActivePlateAnalysis, UsesTheQuantitationByDefault)
{
    WorkbookStore store;
    QuantConfigStore config(store);
    ActivePlateAnalysis analysis(store, config);
    openWorkbook(store, config, test::sampleWorkbook());
    auto outcome = analysis.quantResultForActivePlate();
    ASSERT_NE(outcome, nullptr);
    // No calculation was injected here, so the outcome is compared with a direct call on the same
    // plate and settings. Only the error and the presence of a result are compared, not the
    // computed figures.
    QuantOutcome direct = analyzeQuantOutcome(*activePlate(store.state()), config.config());
    EXPECT_EQ(outcome->error, direct.error);
    EXPECT_EQ(outcome->result.has_value(), direct.result.has_value());
}

TEST(ActivePlateAnalysis, PublishesEachNewOutcomeToItsSubscribers)
{
    WorkbookStore store;
    QuantConfigStore config(store);
    int runs = 0;
    ActivePlateAnalysis analysis(store, config, [&](const Plate&, const QuantConfig& settings) {
        ++runs;
        return QuantOutcome{std::nullopt, settings.modelId};
    });
    // Declared before the subscription, whose callback holds a reference to it, so the list is
    // destroyed after the subscription.
    std::vector<std::string> seen;
    const Subscription subscription = analysis.subscribe([&](const ActivePlateOutcome& now, const ActivePlateOutcome&) {
        seen.push_back(now.plate ? now.plate->name + ": " + now.outcome->error : now.outcome->error);
    });
    // Unlike the getter, which gives null when no plate is active, the published state carries an
    // outcome with a message. The callback relies on this when it reads the outcome without a
    // plate.
    EXPECT_EQ(analysis.state().outcome->error, kNoPlateOpenMessage);
    EXPECT_TRUE(analysis.state().signal->empty());

    openWorkbook(store, config, test::sampleWorkbook());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "Plate 1: fourPL");
    // Opening may publish more than once as the stores are filled, so later checks count from here
    // and only the last entry is asserted.
    const std::size_t afterOpen = seen.size();
    const auto signal = analysis.state().signal;
    EXPECT_EQ(signal->size(), 96u);

    // Recording the same settings again changes the workbook, not the outcome.
    QuantConfigPatch same;
    same.modelId = "fourPL";
    config.setConfig(same);
    EXPECT_EQ(seen.size(), afterOpen);

    QuantConfigPatch linear;
    linear.modelId = "linear";
    config.setConfig(linear);
    // One settings change must give exactly one notification, with no intermediate outcome.
    EXPECT_EQ(seen.size(), afterOpen + 1);
    EXPECT_EQ(seen.back(), "Plate 1: linear");
    // The model does not change which reads the heat map shows.
    EXPECT_EQ(analysis.state().signal, signal);
    const int runsSoFar = runs;
    // The outcome was already computed for publishing, so asking for it now must reuse it and
    // leave the run count alone.
    EXPECT_EQ(analysis.quantResultForActivePlate()->error, "linear");
    EXPECT_EQ(runs, runsSoFar);

    // Deselecting the plate is published too, and subscribers then receive the message with no
    // plate set.
    store.setActivePlate(std::nullopt);
    EXPECT_EQ(seen.back(), kNoPlateOpenMessage);
}

} // namespace
} // namespace kestrine
