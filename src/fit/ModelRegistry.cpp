/*
 * Keeps one fixed table that ties each curve model's id to its descriptor, fit function and group,
 * and looks entries up by id.
 */
#include "fit/CalibrationModel.h"

namespace kestrine {

const std::vector<ModelRegistryEntry>& modelRegistry()
{
    static const std::vector<ModelRegistryEntry> registry = {
        {"linear", "Linear", &linearModel(), fitLinear, "linearColorimetric"},
        {"quadratic", "Quadratic", &quadraticModel(), fitQuadratic, "linearColorimetric"},
        {"fourPL", "4-parameter logistic", &fourPLModel(), fitFourPL, "ligandBinding"},
        {"fivePL", "5-parameter logistic", &fivePLModel(), fitFivePL, "ligandBinding"},
    };
    return registry;
}

const ModelRegistryEntry* findModel(std::string_view id)
{
    for (const ModelRegistryEntry& entry : modelRegistry()) {
        // Ids are compared exactly, so "Linear" finds nothing; callers must handle the null
        // result.
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace kestrine
