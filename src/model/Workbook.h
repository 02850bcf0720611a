#pragma once
// The workbook records: a workbook of plates, each with reads, a layout and
// its source, plus the analysis settings. Records are plain values; a change
// makes a new copy.
//
// Each record's `otherMembers` holds the members of its JSON form that this
// version does not know (null when there are none), as read from a file or
// the library; they are written back after the known fields, so a workbook
// from a newer version keeps them through an edit and an autosave.

#include "model/WorkbookJson.h"
#include "plate/PlateFormat.h"
#include "util/Json.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

struct DetectedBlock;

/// One flagged cell: "saturated", "underflow", "nonNumeric" or "overflow".
struct CellFlag {
    int well = 0;
    std::string kind;
    std::string raw;
    Json otherMembers;
    bool operator==(const CellFlag&) const = default;
};

inline constexpr std::array<std::string_view, 4> flagKinds{"saturated", "underflow", "nonNumeric", "overflow"};

/// One measurement of every well of a plate.
struct Read {
    std::string id;
    std::string label;
    std::string kind = "endpoint"; // "endpoint", "kinetic" or "spectrum"
    std::optional<double> wavelengthNm;
    std::optional<double> timeSeconds;
    std::optional<double> temperatureC;
    std::vector<std::optional<double>> values;
    std::vector<CellFlag> flags;
    Json otherMembers;
    bool operator==(const Read&) const = default;
};

/// The value of a well in a read, or none past the end of the values.
std::optional<double> readValue(const Read& read, int well);

struct DetectedRegion {
    int startRow = 0;
    int endRow = 0;
    int startCol = 0;
    int endCol = 0;
    Json otherMembers;
    bool operator==(const DetectedRegion&) const = default;
};

struct PlateSource {
    std::string fileName;
    double fileSize = 0;
    std::string sha256;
    std::string importedAt;
    std::string parserId;
    std::string parserVersion;
    std::string rawText;
    DetectedRegion detectedRegion;
    bool userCorrected = false;
    /// Set when a workbook file's integrity check failed for this plate
    /// ("rawTextChanged", "valuesChanged" or "digestMissing"); kept with the
    /// plate from then on, so every later open and save still reports it.
    /// Written only when set.
    std::optional<std::string> integrityFailure;
    Json otherMembers;
    bool operator==(const PlateSource&) const = default;
};

inline constexpr std::array<std::string_view, 7> wellRoles{"standard",        "unknown", "blank",    "positiveControl",
                                                           "negativeControl", "vehicle", "reference"};
bool isWellRole(std::string_view role);

/// Why and when a well was excluded: the reason as the user gave it
/// ("pipetting error", "outlier", or their own words) and the time in UTC
/// ("2027-01-05T02:51:13.000Z").
struct WellExclusion {
    std::string reason;
    std::string at;
    bool operator==(const WellExclusion&) const = default;
};

/// One well's assignment. `excluded` is written only when true, and
/// `exclusion` (member "exclusion") only with it; a reason on a well that is
/// not excluded is not read.
struct WellSpec {
    std::string role;
    std::optional<std::string> sampleId;
    std::optional<double> concentration;
    std::optional<std::string> unit;
    std::optional<double> dilutionFactor;
    std::optional<std::string> group;
    bool excluded = false;
    std::optional<WellExclusion> exclusion;
    Json otherMembers;
    bool operator==(const WellSpec&) const = default;
};

struct Layout {
    std::map<int, WellSpec> assignments; // well index → spec, ascending
    std::optional<std::string> templateId;
    Json otherMembers;
    bool operator==(const Layout&) const = default;
};

/// The concentrations the instrument's own software computed for the wells,
/// kept for comparison with the analysis and never used as a read. A value
/// is what the instrument found in the well, before any dilution correction.
struct InstrumentResults {
    std::string label;                         // as the export names them: "[Concentration]"
    std::vector<std::optional<double>> values; // one per well, row-major; null where none
    std::optional<int> decimals;               // the most decimals a value was written with
    std::optional<std::string> readLabel;      // the read they were computed from, as the export names it
    std::optional<std::string> modelId;        // the instrument's curve model, where the export names one
    Json otherMembers;
    bool operator==(const InstrumentResults&) const = default;
};

struct Plate {
    std::string id;
    std::string name;
    PlateFormat format = 96;
    std::vector<Read> reads;
    Layout layout;
    PlateSource source;
    std::optional<InstrumentResults> instrumentResults; // written only when present
    Json otherMembers;
    bool operator==(const Plate&) const = default;
};

inline constexpr std::array<std::string_view, 5> modelIds{"linear", "quadratic", "fourPL", "fivePL", "logLinear"};
inline constexpr std::array<std::string_view, 7> weightingIds{
    "none", "1/y", "1/y2", "1/yhat2", "1/x", "1/x2", "replicateVariance"};

struct QuantConfig {
    std::string modelId = "linear";
    std::string weighting = "none";
    std::optional<std::string> primaryReadId;   // written as null when absent
    std::optional<std::string> referenceReadId; // written as null when absent
    bool extrapolationAllowed = false;
    std::optional<std::string> displayUnit;
    std::optional<double> molecularWeightGPerMol;
    bool operator==(const QuantConfig&) const = default;
};

inline const QuantConfig defaultQuantConfig{};

struct Analysis {
    std::string id;
    std::string kind = "quant";
    std::string plateId;
    std::vector<std::string> readIds;
    QuantConfig config;
    std::string engineVersion;
    Json otherMembers;
    Json otherConfigMembers; // of `config`, beside the settings QuantConfig holds
    bool operator==(const Analysis&) const = default;
};

struct Workbook {
    int schemaVersion = 1;
    std::string id;
    std::string name;
    std::string createdAt;
    std::string updatedAt;
    std::string appVersion;
    std::vector<Plate> plates;
    std::vector<Analysis> analyses;
    std::optional<bool> isDemo;
    /// Set when a workbook file's check of everything beside the raw texts
    /// and read values failed ("recordChanged" or "digestMissing"); kept like
    /// a plate's `source.integrityFailure`. Written only when set.
    std::optional<std::string> integrityFailure;
    Json otherMembers;
    bool operator==(const Workbook&) const = default;
};

Layout emptyLayout();
Layout cloneLayout(const Layout& layout);
/// A new Read from a detected block taken at `position` among the chosen blocks.
Read readFromBlock(const DetectedBlock& block, int position);
/// A copy with updatedAt set to now.
Workbook touchWorkbook(const Workbook& workbook);
/// The normalised config of the first "quant" analysis, whatever its plate.
std::optional<QuantConfig> quantConfigFromWorkbook(const Workbook& workbook);

} // namespace kestrine
