/*
 * Keeps the one table of calibration models that the rest of the program looks up by id. Each
 * entry ties an id to its model descriptor, its fit function and display texts, among them the
 * forward and inverse formulas. findModel scans the table and inverseFormula builds on findModel,
 * so an entry added to the table is found by both without further change.
 */
#include "fit/CalibrationModel.h"

#include "util/Error.h"

namespace kestrine {

const std::vector<ModelRegistryEntry>& modelRegistry()
{
    // Built on the first call and kept until the program ends, so references to it and pointers to
    // its entries stay valid.
    static const std::vector<ModelRegistryEntry> registry = {
        {"linear", "Linear", &linearModel(), fitLinear, "linearColorimetric", "linear", false, "y = m\u00B7x + b",
         "x = (y − b)/m"},
        {"quadratic", "Quadratic", &quadraticModel(), fitQuadratic, "linearColorimetric", "quadratic", false,
         "y = a\u00B7x\u00B2 + b\u00B7x + c", "x = the root of a·x² + b·x + (c − y) = 0 inside the calibrated range"},
        {"fourPL", "4-parameter logistic", &fourPLModel(), fitFourPL, "ligandBinding", "four-parameter logistic", true,
         "y = d + (a \u2212 d)/(1 + (x/c)^b), where a is the signal at zero concentration, d the signal at "
         "infinite concentration, c the concentration at the inflection point and b the slope factor",
         "x = c · ((a − d)/(y − d) − 1)^(1/b)"},
        {"fivePL", "5-parameter logistic", &fivePLModel(), fitFivePL, "ligandBinding", "five-parameter logistic", true,
         "y = d + (a \u2212 d)\u00B7(1 + (x/c)^b)^(\u2212g), where a is the signal at zero concentration, d the "
         "signal at infinite concentration, c the inflection concentration, b the slope factor and g the "
         "asymmetry",
         "x = c · (((a − d)/(y − d))^(1/g) − 1)^(1/b)"},
        {"logLinear", "Linear (log concentration)", &logLinearModel(), fitLogLinear, "linearColorimetric",
         "log-linear (linear in log₁₀ concentration)", true,
         "y = m·log₁₀(x) + b, where m is the change in signal per tenfold of concentration (the slope of a "
         "qPCR standard curve) and b the signal at x = 1",
         "x = 10^((y − b)/m)"},
    };
    return registry;
}

// Ids match exactly, case included: "fourPL" is found, "fourpl" gives nullptr, which the caller
// must test for.
const ModelRegistryEntry* findModel(std::string_view id)
{
    for (const ModelRegistryEntry& entry : modelRegistry()) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

std::string inverseFormula(std::string_view modelId)
{
    if (const ModelRegistryEntry* entry = findModel(modelId)) {
        return entry->inverse;
    }
    // Nothing is returned after this call, so the function relies on fail not returning.
    fail("inverseFormula: unknown model '" + std::string(modelId) + "'.");
}

} // namespace kestrine
