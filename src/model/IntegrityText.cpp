/*
 * Turns integrity failures already recorded on a workbook and its plates into sentences for the
 * user. It compares no digests itself, so an empty list means only that no failure was recorded.
 */
#include "model/IntegrityText.h"

namespace kestrine {

std::string integrityWarning(const Workbook& workbook)
{
    const std::string prefix = "Integrity check failed for workbook \"" + workbook.name + "\" \xE2\x80\x94 ";
    // Any other failure text, and an unset one, falls through to the general sentence below.
    if (workbook.integrityFailure.value_or(std::string()) == kDigestMissing) {
        return prefix + "the digest of its layouts and settings is damaged, so edits cannot be ruled out.";
    }
    return prefix
           + "its layouts, analysis settings or other details do not match their recorded digest and may have been "
             "edited.";
}

std::string integrityWarning(const Plate& plate)
{
    const std::string prefix = "Integrity check failed for plate \"" + plate.name + "\" \xE2\x80\x94 ";
    // value_or returns a temporary, and binding it to a const reference keeps it alive until the
    // function ends.
    const std::string& failure = plate.source.integrityFailure.value_or(std::string());
    if (failure == kValuesChanged) {
        return prefix + "its read values do not match their recorded digest and may have been edited.";
    }
    if (failure == kDigestMissing) {
        return prefix + "the file records no digest of its data, so edits cannot be ruled out.";
    }
    // Covers kRawTextChanged and any text not matched above.
    return prefix + "the embedded raw data may have been edited.";
}

std::vector<std::string> integrityWarnings(const Workbook& workbook)
{
    std::vector<std::string> warnings;
    if (workbook.integrityFailure) {
        warnings.push_back(integrityWarning(workbook));
    }
    for (const auto& plate : workbook.plates) {
        if (plate.source.integrityFailure) {
            warnings.push_back(integrityWarning(plate));
        }
    }
    return warnings;
}

} // namespace kestrine
