/*
 * Renames later repeats in place and leaves the first bearer of a label untouched; reads that
 * differ in kind, time or wavelength may share one.
 */
#include "model/ReadLabels.h"

#include <set>
#include <tuple>

namespace kestrine {

void distinguishReadLabels(std::vector<Read>& reads)
{
    using Key = std::tuple<std::string, std::string, std::optional<double>, std::optional<double>>;
    std::set<Key> seen;
    // Holds every label from the start, so a new suffix cannot collide with a later read: A, A, A
    // (2) becomes A, A (3), A (2).
    std::set<std::string> labels;
    for (const Read& read : reads) {
        labels.insert(read.label);
    }
    for (Read& read : reads) {
        Key key{read.label, read.kind, read.timeSeconds, read.wavelengthNm};
        if (seen.insert(key).second) {
            continue;
        }
        for (int n = 2;; ++n) {
            std::string candidate = read.label + " (" + std::to_string(n) + ")";
            if (labels.insert(candidate).second) {
                read.label = std::move(candidate);
                break;
            }
        }
        seen.insert({read.label, read.kind, read.timeSeconds, read.wavelengthNm});
    }
}

} // namespace kestrine
