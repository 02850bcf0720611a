#pragma once
// The JSON forms of the workbook records, as the files and the library keep
// them: fields in a fixed order, members this version does not know written
// back after them.

#include "plate/PlateFormat.h"
#include "util/Json.h"

#include <string>

namespace kestrine {

struct CellFlag;
struct Read;
struct PlateSource;
struct WellSpec;
struct Layout;
struct InstrumentResults;
struct Plate;
struct QuantConfig;
struct Analysis;
struct Workbook;

// JSON forms, fields in the order the files and the library keep.
Json toJson(const CellFlag& flag);
Json toJson(const Read& read);
Json toJson(const PlateSource& source);
Json toJson(const WellSpec& spec);
Json toJson(const Layout& layout);
Json toJson(const InstrumentResults& results);
Json toJson(const Plate& plate);
Json toJson(const QuantConfig& config);
Json toJson(const Analysis& analysis);
Json toJson(const Workbook& workbook);

/// A valid config built field by field from any JSON value.
QuantConfig normalizeQuantConfig(const Json& record);

/// Reads records back. Fails with Error naming the first missing or
/// ill-typed field ("plates[0].reads[1].values[3] is not a number or null.")
/// when the JSON does not hold a complete, well-formed record: well indices
/// inside the plate, formats among the seven, finite numbers, known roles
/// and flag kinds. Unknown members are kept in `otherMembers`.
Workbook workbookFromJson(const Json& json);
Plate plateFromJson(const Json& json, const std::string& path = "plate");
Layout layoutFromJson(const Json& json, PlateFormat format, const std::string& path = "layout");
WellSpec wellSpecFromJson(const Json& json, const std::string& path = "spec");
Read readFromJson(const Json& json, PlateFormat format, const std::string& path = "read");
InstrumentResults instrumentResultsFromJson(const Json& json, PlateFormat format,
                                            const std::string& path = "instrumentResults");

} // namespace kestrine
