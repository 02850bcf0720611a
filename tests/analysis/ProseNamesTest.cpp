#include "analysis/ReportMethods.h"
#include "analysis/ResultText.h"
#include "fit/CalibrationModel.h"
#include "fit/Weighting.h"

#include "support/TestSupport.h"

namespace kestrine {
namespace {

// The texts about a fit name each model and scheme as the registries do, so
// that a model or scheme added to a registry reads right everywhere.
TEST(ProseNames, TextsNameModelsAndSchemesAsTheRegistriesDo)
{
    for (const ModelRegistryEntry& entry : modelRegistry()) {
        SCOPED_TRACE(entry.id);
        EXPECT_EQ(modelPhrase(entry.id), entry.prose);
        EXPECT_EQ(modelDisplayName(entry.id), entry.label);
    }
    EXPECT_EQ(modelDisplayName("sixPL"), "sixPL");
    for (const WeightingOption& option : weightingOptions()) {
        SCOPED_TRACE(option.id);
        EXPECT_EQ(weightingPhrase(option.id), option.prose);
    }
}

} // namespace
} // namespace kestrine
