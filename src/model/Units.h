/*
 * Lists the accepted unit texts by family and declares the checks and conversions built on them.
 * The family of a unit decides which conversion applies and whether it needs a molecular weight.
 */
#pragma once
// Concentration units and their conversions. Units are compared as exact
// texts; the micro sign is U+00B5.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestrine {

using ConcentrationUnit = std::string;

// A unit added here or to molarUnits also needs its factor in Units.cpp, or its conversions give
// NaN.
inline constexpr std::array<std::string_view, 4> massUnits{"ng/mL", "\u00B5g/mL", "mg/mL", "g/L"};
inline constexpr std::array<std::string_view, 5> molarUnits{"pM", "nM", "\u00B5M", "mM", "M"};
inline constexpr std::array<std::string_view, 3> arbitraryUnits{"U/mL", "%", "AU/mL"};
// Repeats the three lists above, 4 + 5 + 3 = 12 entries, and has to be kept in step with them
// because isKnownUnit looks only here.
inline constexpr std::array<std::string_view, 12> concentrationUnits{
    "ng/mL", "\u00B5g/mL", "mg/mL", "g/L", "pM", "nM", "\u00B5M", "mM", "M", "U/mL", "%", "AU/mL"};

bool isKnownUnit(std::string_view unit);
bool isMassUnit(std::string_view unit);
bool isMolarUnit(std::string_view unit);
bool isArbitraryUnit(std::string_view unit);

double massToNanomolar(double value, std::string_view massUnit, double molecularWeight);
double nanomolarToMass(double valueNm, std::string_view massUnit, double molecularWeight);
double convertConcentration(double value, std::string_view from, std::string_view to,
                            std::optional<double> molecularWeight = std::nullopt);

} // namespace kestrine
