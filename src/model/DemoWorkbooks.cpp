/*
 * Builds two fixed 96-well workbooks from model curves plus seeded noise. Each builder fills a
 * vector of well values and a layout under the same well indices, then hands both to assembleDemo,
 * which wraps them in a read, a plate, an analysis and a workbook. The order of the draws is part
 * of the result: adding, dropping or moving one changes the values drawn after it. Ids and
 * timestamps are constants, so nothing depends on the clock.
 */
#include "model/DemoWorkbooks.h"

#include "model/Mulberry32.h"
#include "model/Version.h"
#include "plate/PlateFormat.h"
#include "util/ExactDecimal.h"

#include <cmath>

namespace kestrine {

namespace {

constexpr const char* kDemoTimestamp = "2026-01-01T00:00:00.000Z";
// Serves both as the plate format and as the number of value slots, so it has to equal the 8 rows
// times kDemoCols that rawTextFromValues walks.
constexpr int kDemoFormat = 96;
constexpr int kDemoCols = 12;

/// What differs between the two demos; the rest of the record is shared.
struct DemoSpec {
    std::string workbookId;
    std::string workbookName;
    std::string plateId;
    std::string plateName;
    std::string readId;
    std::string readLabel;
    double wavelengthNm = 0;
    std::string modelId;
};

// Row-major index from a zero-based row and column: row 2, column 4 is 2 * 12 + 4 = 28. Nothing is
// range-checked, and column 12 would land on the first well of the next row.
int wellAt(int row, int col)
{
    return row * kDemoCols + col;
}

// The analysis finds its plate and read by id only, so both ids are taken from the same spec
// fields that name the plate and the read.
Workbook assembleDemo(const DemoSpec& spec, std::vector<std::optional<double>> values, Layout layout)
{
    Read read;
    read.id = spec.readId;
    read.label = spec.readLabel;
    read.kind = "endpoint";
    read.wavelengthNm = spec.wavelengthNm;
    read.values = std::move(values);

    Plate plate;
    plate.id = spec.plateId;
    plate.name = spec.plateName;
    plate.format = kDemoFormat;
    plate.layout = std::move(layout);
    plate.source.fileName = spec.plateId + ".csv";
    plate.source.fileSize = static_cast<double>(read.values.size());
    plate.source.sha256 = "demo";
    plate.source.importedAt = kDemoTimestamp;
    plate.source.parserId = "demo";
    plate.source.parserVersion = "1";
    // Must run before the read is moved into the plate below, which leaves its values unusable.
    plate.source.rawText = rawTextFromValues(read.values);
    // Inclusive bounds: rows 0 to 7 and columns 0 to 11, the whole table that rawTextFromValues
    // writes.
    plate.source.detectedRegion = {0, 7, 0, 11};
    plate.source.userCorrected = false;
    plate.reads.push_back(std::move(read));

    Analysis analysis;
    analysis.id = spec.plateId + "-quant";
    analysis.kind = "quant";
    analysis.plateId = spec.plateId;
    analysis.readIds = {spec.readId};
    analysis.config.modelId = spec.modelId;
    analysis.config.weighting = "none";
    analysis.config.primaryReadId = spec.readId;
    analysis.config.referenceReadId = std::nullopt;
    analysis.config.extrapolationAllowed = false;
    analysis.engineVersion = ENGINE_VERSION;

    Workbook workbook;
    workbook.schemaVersion = SCHEMA_VERSION;
    workbook.id = spec.workbookId;
    workbook.name = spec.workbookName;
    workbook.createdAt = kDemoTimestamp;
    workbook.updatedAt = kDemoTimestamp;
    workbook.appVersion = APP_VERSION;
    workbook.plates.push_back(std::move(plate));
    workbook.analyses.push_back(std::move(analysis));
    workbook.isDemo = true;
    return workbook;
}

// Replicates of a level get the same sample id, which is what groups them: all wells of level 2
// are "STD2".
WellSpec standardSpec(int level, double concentration, const char* unit)
{
    WellSpec spec;
    spec.role = "standard";
    spec.sampleId = "STD" + std::to_string(level);
    spec.concentration = concentration;
    spec.unit = unit;
    return spec;
}

WellSpec unknownSpec(std::string sampleId, double dilutionFactor)
{
    WellSpec spec;
    spec.role = "unknown";
    spec.sampleId = std::move(sampleId);
    spec.dilutionFactor = dilutionFactor;
    return spec;
}

/// Linear response 0.0503 + 0.000842·x (µg/mL), 2 % noise on every well.
Workbook buildBcaDemo()
{
    // The top standard, 2000, gives 0.0503 + 1.684 = 1.7343 before noise; the zero standard gives
    // the bare 0.0503.
    const auto signal = [](double concentration) { return 0.0503 + 0.000842 * concentration; };
    Mulberry32 rng(101);
    std::vector<std::optional<double>> values(kDemoFormat);
    Layout layout;

    for (int col = 0; col < 3; ++col) {
        // Blanks are drawn around 0.0412, below the curve's intercept, so they do not read the
        // same as the zero standard.
        values[wellAt(0, col)] = rng.withNoise(0.0412, 0.02);
        WellSpec blank;
        blank.role = "blank";
        layout.assignments[wellAt(0, col)] = blank;
    }
    // Row 0 holds the blanks, so level k sits in row k. The last level is a real standard with
    // concentration 0, not a blank.
    const double levels[] = {2000, 1000, 500, 250, 125, 0};
    for (int k = 1; k <= 6; ++k) {
        const double concentration = levels[k - 1];
        for (int col = 0; col < 3; ++col) {
            values[wellAt(k, col)] = rng.withNoise(signal(concentration), 0.02);
            layout.assignments[wellAt(k, col)] = standardSpec(k, concentration, "\u00B5g/mL");
        }
    }
    // These concentrations only shape the signal and are not stored in the layout. The factor of
    // 10 is recorded but not applied here: 430 reads about 0.0503 + 0.3621 = 0.4124 before noise.
    const double samples[] = {430, 890, 145};
    for (int k = 1; k <= 3; ++k) {
        for (int col = 4; col < 7; ++col) {
            values[wellAt(k, col)] = rng.withNoise(signal(samples[k - 1]), 0.02);
            layout.assignments[wellAt(k, col)] = unknownSpec("Serum " + std::to_string(k), 10);
        }
    }

    const DemoSpec spec{
        "demo-bca", "Demo \u2014 BCA (protein)", "demo-bca-plate", "BCA standards + serum", "bca-read", "A562", 562,
        "linear"};
    return assembleDemo(spec, std::move(values), std::move(layout));
}

/// Four-parameter logistic response (a 0.05, b 1.2, c 250 ng/mL, d 3.5), 3 %
/// noise; the 125 ng/mL standard reads 40 % high.
Workbook buildElisaDemo()
{
    // At 250 the power term is 1, so the signal is 3.5 - 3.45 / 2 = 1.775, halfway between the
    // asymptotes. At 0 it is 0.05.
    const auto signal = [](double concentration) {
        return 3.5 + (0.05 - 3.5) / (1 + std::pow(concentration / 250, 1.2));
    };
    Mulberry32 rng(202);
    std::vector<std::optional<double>> values(kDemoFormat);
    Layout layout;

    // Two draws stand for a pair of blank wells the plate does not keep.
    rng.next();
    rng.next();
    const double levels[] = {1000, 500, 250, 125, 62.5, 31.25, 15.625, 7.8125};
    for (int k = 1; k <= 8; ++k) {
        const double concentration = levels[k - 1];
        // Both replicates of the 125 level are raised, so they agree with each other but leave the
        // curve: about 1.096 becomes 1.535 before noise. The layout still records 125.
        const double bias = k == 4 ? 1.4 : 1.0;
        for (int col = 0; col < 2; ++col) {
            values[wellAt(k - 1, col)] = rng.withNoise(signal(concentration) * bias, 0.03);
            layout.assignments[wellAt(k - 1, col)] = standardSpec(k, concentration, "ng/mL");
        }
    }
    const double samples[] = {180, 42, 610};
    for (int k = 1; k <= 3; ++k) {
        for (int col = 3; col < 5; ++col) {
            values[wellAt(k - 1, col)] = rng.withNoise(signal(samples[k - 1]), 0.03);
            layout.assignments[wellAt(k - 1, col)] = unknownSpec("Sample " + std::to_string(k), 1);
        }
    }

    const DemoSpec spec{"demo-elisa",
                        "Demo \u2014 ELISA (cytokine)",
                        "demo-elisa-plate",
                        "ELISA 8-point + samples",
                        "elisa-read",
                        "A450",
                        450,
                        "fourPL"};
    return assembleDemo(spec, std::move(values), std::move(layout));
}

} // namespace

// The table is always 8 by 12, whatever the length of the vector: missing entries become empty
// cells and entries past index 95 are ignored.
std::string rawTextFromValues(const std::vector<std::optional<double>>& values)
{
    std::string text;
    for (int row = 0; row < 8; ++row) {
        if (row > 0) {
            text += '\n';
        }
        for (int col = 0; col < kDemoCols; ++col) {
            if (col > 0) {
                text += ',';
            }
            const std::size_t index = static_cast<std::size_t>(wellAt(row, col));
            // The length is tested before the element is read. NaN and infinities are written as
            // empty cells, just like absent values.
            if (index < values.size() && values[index] && std::isfinite(*values[index])) {
                const double value = *values[index];
                text += (value < 0 ? "-" : "") + roundFixedMagnitude(value, 4);
            }
        }
    }
    return text;
}

DemoWorkbooks buildDemoWorkbooks()
{
    // Each builder seeds its own generator, so neither demo's numbers depend on the other.
    return {buildBcaDemo(), buildElisaDemo()};
}

} // namespace kestrine
