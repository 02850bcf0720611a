#pragma once
// Wells that one sample name pools although they differ: the analysis groups
// the wells of a role by sample name and takes the lowest well's dilution
// and concentration for all of them, so a name carried by several dilution
// levels ("SPL1" on wells at 1, 2, 4 and 8) silently merges them. These
// findings, and dilution factors below 1 (a fraction of neat strength typed
// where a factor belongs), are the sentences layout validation and the
// analysis both show.

#include "model/Workbook.h"

#include <string>
#include <vector>

namespace kestrine {

/// One sample name whose wells disagree.
struct MixedSample {
    std::string sampleId;
    std::string role;
    std::vector<int> wells;           ///< all the sample's wells, ascending
    bool mixedDilutions = false;      ///< the wells carry different dilution factors
    bool mixedConcentrations = false; ///< the wells carry different concentrations
    std::string message;              ///< the sentence naming the sample and the fix
};

/// The sample names of the layout whose wells carry different dilution
/// factors or concentrations, in the order of their lowest well. Excluded
/// wells count: they keep their name and come back when included.
std::vector<MixedSample> mixedSamples(const Layout& layout, PlateFormat format);

/// Wells whose dilution factor is above 0 and below 1, ascending.
std::vector<int> wellsWithDilutionBelowOne(const Layout& layout);

/// "Wells B1, B2 have a dilution factor below 1: 0.5 means the sample was
/// concentrated twofold; for a 1:2 dilution enter 2."
std::string dilutionBelowOneMessage(const std::vector<int>& wells, PlateFormat format);

} // namespace kestrine
