#include "fit/CalibrationModel.h"

namespace kestrine {

const std::vector<ModelRegistryEntry>& modelRegistry()
{
    static const std::vector<ModelRegistryEntry> registry = {
        {"linear", "Linear", &linearModel(), fitLinear, "linearColorimetric", "linear", false},
        {"quadratic", "Quadratic", &quadraticModel(), fitQuadratic, "linearColorimetric", "quadratic", false},
        {"fourPL", "4-parameter logistic", &fourPLModel(), fitFourPL, "ligandBinding", "four-parameter logistic",
         true},
        {"fivePL", "5-parameter logistic", &fivePLModel(), fitFivePL, "ligandBinding", "five-parameter logistic",
         true},
    };
    return registry;
}

const ModelRegistryEntry* findModel(std::string_view id)
{
    for (const ModelRegistryEntry& entry : modelRegistry()) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace kestrine
