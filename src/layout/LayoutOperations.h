#pragma once
// The layout edits as pure functions: a layout and the selected wells in, a
// new layout out (layouts are taken by value and changed in that copy).
// store/LayoutEditor.h runs them on the active plate through the workbook
// store, one undo step each; nothing here knows about stores.

#include "layout/SerialDilution.h"
#include "model/Workbook.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrine {

/// The WellSpec fields the Properties section edits.
enum class WellField { SampleId, Concentration, Unit, DilutionFactor, Group, Excluded };

/// A field value: none (remove the field), a text, a number or a flag.
using WellFieldValue = std::variant<std::monostate, std::string, double, bool>;

/// `empty` removes each well's spec; any other role replaces only the role
/// of an existing spec, or makes a spec holding just the role.
Layout layoutWithRole(Layout layout, const std::vector<int>& wells, std::string_view role);

/// Sets or removes one field on each well, starting from a new `unknown`
/// spec where a well has none. An empty text removes a sample id or group;
/// `excluded` is set by true and removed by false or none. Fails for a value
/// of the wrong kind, a number that is not finite and a unit that is not one
/// of the concentration units.
Layout layoutWithProperty(Layout layout, const std::vector<int>& wells, WellField field, const WellFieldValue& value);

/// Excludes each well with the reason and time given, starting from a new
/// `unknown` spec where a well has none. (Clearing `excluded` through
/// layoutWithProperty removes the reason with it.)
Layout layoutWithExclusion(Layout layout, const std::vector<int>& wells, const WellExclusion& exclusion);

/// Writes every spec of the series over its well's entry, whole.
Layout layoutWithSeries(Layout layout, const SerialDilutionResult& series);

/// Copies each selected well's spec one selection-width to the right in the
/// same row; wells without a spec, and targets beyond the last column, are
/// skipped.
Layout layoutWithDuplicates(Layout layout, const std::vector<int>& wells, PlateFormat format);

/// A layout holding copies of exactly these assignments, and the template
/// id when one is given.
Layout replacedLayout(const std::map<int, WellSpec>& assignments, const std::optional<std::string>& templateId);

// Undo labels.
/// "Standard · 3 wells".
std::string roleEditLabel(std::string_view role, std::size_t wellCount);
/// "Standard painted".
std::string strokeLabel(std::string_view role);
/// "Serial dilution · 8 levels" ("levels" also for one).
std::string serialDilutionLabel(std::size_t levelCount);
/// "Duplicate 3 wells to next columns".
std::string duplicateLabel(std::size_t wellCount);
/// "Set sample name", "Set concentration", "Set unit", "Set dilution",
/// "Set group", and "Exclude wells" or "Include wells" for the flag.
std::string propertyLabel(WellField field, const WellFieldValue& value);
/// "Applied template · {name}".
std::string appliedTemplateLabel(std::string_view name);
/// "Imported layout · {file_name}".
std::string importedLayoutLabel(std::string_view fileName);

} // namespace kestrine
