/*
 * Checks plateSignal, which gives one optional signal per well: the primary read less the
 * reference read. The tests use a small six-well plate, and also show that the signal does not
 * depend on the quantitation succeeding or on wells being excluded.
 */
#include "analysis/PlateSignal.h"

#include "analysis/Quantitation.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

Read readOf(const char* id, std::vector<std::optional<double>> values)
{
    Read read;
    read.id = id;
    read.label = id;
    read.values = std::move(values);
    // Pads the list with empty wells up to the six of the plate format.
    read.values.resize(6);
    return read;
}

Plate sixWellPlate()
{
    Plate plate;
    plate.id = "p";
    plate.format = 6;
    plate.reads.push_back(readOf("r450", {1.0, 2.0, std::nullopt, 4.0}));
    plate.reads.push_back(readOf("r570", {0.25, std::nullopt, 0.5, 1.0}));
    return plate;
}

TEST(PlateSignal, PrimaryMinusReferenceWhereBothHaveAValue)
{
    const Plate plate = sixWellPlate();
    QuantConfig config;
    using Values = std::vector<std::optional<double>>;
    // With no read ids in the config, the first read is the primary one.
    EXPECT_EQ(plateSignal(plate, config), (Values{1.0, 2.0, std::nullopt, 4.0, std::nullopt, std::nullopt}));

    config.referenceReadId = "r570";
    // Well 0 gives 1.0 - 0.25 = 0.75. Well 1 has no reference value and keeps 2.0, while well 2
    // has only a reference value and stays empty.
    EXPECT_EQ(plateSignal(plate, config), (Values{0.75, 2.0, std::nullopt, 3.0, std::nullopt, std::nullopt}));

    config.primaryReadId = "r570";
    config.referenceReadId = "gone";
    // A reference id that matches no read is ignored.
    EXPECT_EQ(plateSignal(plate, config), (Values{0.25, std::nullopt, 0.5, 1.0, std::nullopt, std::nullopt}));

    Plate noReads = plate;
    noReads.reads.clear();
    // Without reads the size comes from the plate format.
    EXPECT_EQ(plateSignal(noReads, config), Values(6));
}

TEST(PlateSignal, ShownWhetherOrNotTheAnalysisSucceeds)
{
    Plate plate = sixWellPlate();
    // Two standard levels: too few for any model, yet the signal is there.
    for (int well : {0, 1}) {
        WellSpec spec;
        spec.role = "standard";
        spec.concentration = well + 1.0;
        plate.layout.assignments[well] = spec;
    }
    QuantConfig config;
    config.referenceReadId = "r570";
    EXPECT_FALSE(analyzeQuantOutcome(plate, config).result);
    EXPECT_EQ(plateSignal(plate, config)[0], 0.75);

    // An excluded well keeps its signal on the map.
    plate.layout.assignments[0].excluded = true;
    EXPECT_EQ(plateSignal(plate, config)[0], 0.75);
}

} // namespace
} // namespace kestrine
