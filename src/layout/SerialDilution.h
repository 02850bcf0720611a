#pragma once
// Dilution series: wells grouped into levels down the rows, across the
// columns or one well at a time along a serpentine path, each level the
// previous one divided by the dilution factor.

#include "model/Workbook.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

enum class DilutionDirection { Down, Across, Serpentine };

/// "down", "across", "serpentine".
std::string_view dilutionDirectionText(DilutionDirection direction);
std::optional<DilutionDirection> parseDilutionDirection(std::string_view text);

struct SerialDilutionParams {
    std::vector<int> wells;
    PlateFormat format = 96;
    double topConcentration = 0;
    double dilutionFactor = 0;
    std::string unit;
    DilutionDirection direction = DilutionDirection::Down;
    std::optional<std::string> role;           // "standard" when absent
    std::optional<std::string> sampleIdPrefix; // "STD" when absent; an empty text stays empty
    std::optional<std::string> groupName;      // the prefix when absent
};

struct SerialDilutionLevel {
    int level = 0;
    std::string sampleId;
    double concentration = 0;
    std::vector<int> wells;
    bool operator==(const SerialDilutionLevel&) const = default;
};

struct SerialDilutionResult {
    std::vector<SerialDilutionLevel> levels;
    std::map<int, WellSpec> assignments;
};

/// The levels and the new spec of every well (role, sample id,
/// concentration, unit and group). Fails with "computeSerialDilution: …"
/// for no wells or a top concentration or dilution factor that is not a
/// finite number greater than 0, and for wells outside the plate.
SerialDilutionResult computeSerialDilution(const SerialDilutionParams& params);

} // namespace kestrine
