// A read holding the standards' concentrations or well numbers is refused as
// the signal, whichever way it became the signal; real readings pass.

#include "analysis/Quantitation.h"
#include "analysis/SignalReadGuard.h"
#include "util/Error.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// Standards 1000, 500, 250, 125 in A1-D1 and A2-D2, blanks in E1-E2.
Plate plateWithStandards(std::vector<std::optional<double>> values)
{
    // Keeps the layout fixed and takes only the readings from the caller, so a refusal depends on
    // the values alone.
    Plate plate;
    plate.id = "p";
    plate.format = 96;
    const double levels[] = {1000, 500, 250, 125};
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 4; ++row) {
            WellSpec spec;
            spec.role = "standard";
            spec.sampleId = "S" + std::to_string(row + 1);
            spec.concentration = levels[row];
            spec.unit = "ng/mL";
            // Wells are numbered along the rows, twelve to a row: A1 is 0, A2 is 1, and D2 is 3 *
            // 12 + 1 = 37.
            plate.layout.assignments[row * 12 + col] = spec;
        }
        WellSpec blank;
        blank.role = "blank";
        plate.layout.assignments[4 * 12 + col] = blank;
    }
    Read read;
    read.id = "r";
    read.label = "Conc/Dil";
    read.values = std::move(values);
    // Pads a short list with empty wells, or cuts a long one, so the read always matches the
    // 96-well format.
    read.values.resize(96);
    plate.reads.push_back(read);
    return plate;
}

TEST(SignalReadGuard, RefusesConcentrationsAndCountingNumbers)
{
    struct Case {
        const char* name;
        std::vector<std::optional<double>> values;
        std::optional<std::string> refusal;
    };
    // All four start with empty wells; the first two are filled only where standards lie, so their
    // blanks have no reading.
    std::vector<std::optional<double>> nominal(96);
    std::vector<std::optional<double>> measured(96);
    std::vector<std::optional<double>> downColumns(96);
    std::vector<std::optional<double>> wellNumbers(96);
    const double levels[] = {1000, 500, 250, 125};
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 4; ++row) {
            nominal[static_cast<size_t>(row * 12 + col)] = levels[row];
            // Proportional to the concentrations but not equal to them: 1000 gives 1.70 in the
            // first column and 1.71 in the second. Such a read must pass.
            measured[static_cast<size_t>(row * 12 + col)] = levels[row] * 0.0017 + 0.01 * col;
        }
    }
    for (int well = 0; well < 96; ++well) {
        downColumns[static_cast<size_t>(well)] = well / 12 + 1;                   // 1..8 down every column
        // Well 0 gets 1, well 12 (B1) gets 2, well 1 (A2) gets 9 and well 95 (H12) gets 96.
        wellNumbers[static_cast<size_t>(well)] = (well % 12) * 8 + well / 12 + 1; // 1..96 column after column
    }
    const Case cases[] = {
        {"nominal concentrations", nominal,
         "The read \"Conc/Dil\" holds the standards' nominal concentrations, not readings, so it cannot be the "
         "signal; choose a measured read."},
        {"1 to 8 down each column", downColumns,
         "The read \"Conc/Dil\" holds the numbers 1, 2, 3, \u2026 down its columns (well or sample numbers), not "
         "readings, so it cannot be the signal; choose a measured read."},
        {"1 to 96 down the plate", wellNumbers,
         "The read \"Conc/Dil\" holds the numbers 1, 2, 3, \u2026 down its columns (well or sample numbers), not "
         "readings, so it cannot be the signal; choose a measured read."},
        {"real readings", measured, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plate plate = plateWithStandards(c.values);
        // The expected value is the full sentence, or nullopt for a read that passes.
        EXPECT_EQ(refusedSignalRead(plate, plate.reads[0]), c.refusal);
        if (c.refusal) {
            // The analysis refuses it too, with the same sentence.
            try {
                analyzeQuant(plate, QuantConfig{});
                // Reached only when nothing was thrown; without it an analysis that accepted the
                // read would pass unnoticed.
                ADD_FAILURE() << "the analysis took the read";
            } catch (const Error& e) {
                EXPECT_EQ(e.what(), *c.refusal);
            }
        }
    }
    // Only one standard level matching is no mix-up (a single point can coincide).
    std::vector<std::optional<double>> oneLevel = measured;
    // Wells 0 and 1 are the two replicates of the 1000 standard, so one level matches completely
    // while the other three keep their measured values.
    oneLevel[0] = 1000;
    oneLevel[1] = 1000;
    const Plate plate = plateWithStandards(oneLevel);
    EXPECT_EQ(refusedSignalRead(plate, plate.reads[0]), std::nullopt);
}

} // namespace
} // namespace kestrine
