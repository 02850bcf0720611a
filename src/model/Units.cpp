/*
 * Recognises concentration units and converts between them. Mass units pass through ng/mL and
 * molar units through nM, each by one factor, and crossing from one family to the other needs a
 * molecular weight. Conversions that cannot be done end in fail, which the code relies on not to
 * return.
 */
#include "model/Units.h"

#include "util/Error.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

namespace {

template <size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view unit)
{
    return std::find(list.begin(), list.end(), unit) != list.end();
}

// Factor of a mass unit in ng/mL, or of a molar unit in nM.
double factor(std::string_view unit)
{
    if (unit == "ng/mL") return 1;
    if (unit == "\u00B5g/mL") return 1000;
    if (unit == "mg/mL") return 1000000;
    if (unit == "g/L") return 1000000;
    if (unit == "pM") return 0.001;
    if (unit == "nM") return 1;
    if (unit == "\u00B5M") return 1000;
    if (unit == "mM") return 1000000;
    if (unit == "M") return 1000000000;
    // NaN carries through the arithmetic, so an unlisted unit cannot pass as a plausible number.
    return std::nan("");
}

void checkWeight(double molecularWeight)
{
    // The negated comparison refuses NaN along with zero and negative weights.
    if (!(molecularWeight > 0)) {
        fail("Molecular weight must be a positive number of g/mol.");
    }
}

} // namespace

bool isKnownUnit(std::string_view unit)
{
    return contains(concentrationUnits, unit);
}
bool isMassUnit(std::string_view unit)
{
    return contains(massUnits, unit);
}
bool isMolarUnit(std::string_view unit)
{
    return contains(molarUnits, unit);
}
bool isArbitraryUnit(std::string_view unit)
{
    return contains(arbitraryUnits, unit);
}

// 1 µg/mL at 50000 g/mol is 1 × 1000 × 1000 / 50000 = 20 nM; the second 1000 turns µmol/L into nM.
double massToNanomolar(double value, std::string_view massUnit, double molecularWeight)
{
    checkWeight(molecularWeight);
    return value * factor(massUnit) * 1000 / molecularWeight;
}

double nanomolarToMass(double valueNm, std::string_view massUnit, double molecularWeight)
{
    checkWeight(molecularWeight);
    return valueNm * molecularWeight / 1000 / factor(massUnit);
}

double convertConcentration(double value, std::string_view from, std::string_view to,
                            std::optional<double> molecularWeight)
{
    // Equal units return before any check, so even an arbitrary unit converts to itself.
    if (from == to) {
        return value;
    }
    if (isMassUnit(from) && isMassUnit(to)) {
        return value * factor(from) / factor(to);
    }
    if (isMolarUnit(from) && isMolarUnit(to)) {
        return value * factor(from) / factor(to);
    }
    const std::string f(from), t(to);
    // Tested before the weight, so nobody is asked for a weight that could not help.
    if (isArbitraryUnit(from) || isArbitraryUnit(to)) {
        fail("Cannot convert " + f + " to " + t
             + ": arbitrary units (U/mL, %, AU/mL) have no fixed relationship to mass or molar concentration.");
    }
    if (!molecularWeight) {
        fail("Converting between " + f + " and " + t + " requires a molecular weight (g/mol).");
    }
    if (isMassUnit(from) && isMolarUnit(to)) {
        return massToNanomolar(value, from, *molecularWeight) / factor(to);
    }
    if (isMolarUnit(from) && isMassUnit(to)) {
        return nanomolarToMass(value * factor(from), to, *molecularWeight);
    }
    // With a weight given, this is reached when a unit belongs to none of the three families.
    fail("Unhandled unit conversion from " + f + " to " + t);
}

} // namespace kestrine
