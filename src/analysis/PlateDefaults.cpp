/*
 * Chooses the read and the curve model a plate starts with before anyone has set them. Both
 * functions try qPCR first, then what the instrument's export names, then a fixed fallback. The
 * model depends on the read defaultSignalRead returns, so the two choices agree.
 */
#include "analysis/PlateDefaults.h"

#include "analysis/Qpcr.h"

#include <algorithm>

namespace kestrine {

const Read* defaultSignalRead(const Plate& plate)
{
    if (plate.reads.empty()) {
        return nullptr;
    }
    if (isQpcrPlate(plate)) {
        for (const Read& read : plate.reads) {
            if (isCycleThresholdRead(read)) {
                return &read;
            }
        }
    }
    // The read the instrument computed its own concentrations from.
    if (plate.instrumentResults && plate.instrumentResults->readLabel) {
        // The first read with a matching label wins; a label that matches no read falls through to
        // the first read.
        for (const Read& read : plate.reads) {
            if (read.label == *plate.instrumentResults->readLabel) {
                return &read;
            }
        }
    }
    return &plate.reads.front();
}

QuantConfig defaultQuantConfigFor(const Plate& plate)
{
    QuantConfig config = defaultQuantConfig;
    const Read* read = defaultSignalRead(plate);
    // The read is null for a plate without reads, so it is tested before it is dereferenced.
    if (isQpcrPlate(plate) && read && isCycleThresholdRead(*read)) {
        config.modelId = kLogLinearModelId;
    } else if (plate.instrumentResults && plate.instrumentResults->modelId
               && std::find(modelIds.begin(), modelIds.end(), *plate.instrumentResults->modelId) != modelIds.end()) {
        // The curve the instrument fitted, where its export names it.
        config.modelId = *plate.instrumentResults->modelId;
    }
    return config;
}

} // namespace kestrine
