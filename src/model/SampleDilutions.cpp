/*
 * Finds sample names whose wells disagree on dilution or concentration, finds dilution factors
 * between 0 and 1, and words the messages for both. mixedSamples walks the assignments twice in
 * the same map order: the first walk gives each role and name a key and notes whether its wells
 * differ, the second gathers wells and values for the differing ones. keyOfWell ties the two walks
 * together, one entry per assignment. Names and roles are held as views into the layout, which
 * must stay unchanged meanwhile.
 */
#include "model/SampleDilutions.h"

#include "util/NumberText.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace kestrine {

namespace {

// Writes at most `most` labels and marks a longer list with an ellipsis: by default nine wells
// give eight labels and the ellipsis.
std::string wellList(const std::vector<int>& wells, PlateFormat format, size_t most = 8)
{
    std::string out;
    for (size_t i = 0; i < wells.size() && i < most; ++i) {
        out += (i ? ", " : "") + indexToLabel(wells[i], format);
    }
    if (wells.size() > most) {
        out += ", \u2026";
    }
    return out;
}

// Takes its list by value, so sorting and erasing leave the caller's alone. std::unique drops only
// neighbouring equals, hence the sort first: 4, 1, 4, 2 becomes 1, 2, 4.
std::string valueList(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::string out;
    for (size_t i = 0; i < values.size() && i < 6; ++i) {
        out += (i ? ", " : "") + plainNumber(values[i]);
    }
    if (values.size() > 6) {
        out += ", \u2026";
    }
    return out;
}

// One name of one role as the first pass sees it: the first well's values
// and whether any later well differs.
struct Seen {
    std::string_view role;
    std::string_view sampleId;
    double dilution = 1;
    // The first concentration met, which may come from a later well than the first.
    std::optional<double> concentration;
    bool mixedDilutions = false;
    bool mixedConcentrations = false;
};

} // namespace

std::vector<MixedSample> mixedSamples(const Layout& layout, PlateFormat format)
{
    // Per role and name, as the analysis groups them. The first pass keeps
    // only what tells a mixed name; the lists are gathered for those alone.
    std::vector<std::pair<std::string_view, std::unordered_map<std::string_view, size_t>>> byRole;
    // A key is an index into this vector, given out in order of first appearance.
    std::vector<Seen> seen;
    std::vector<size_t> keyOfWell; // per assignment in order, or npos
    keyOfWell.reserve(layout.assignments.size());
    bool anyMixed = false;
    for (const auto& [well, spec] : layout.assignments) {
        // Wells left out here still get an npos entry, or keyOfWell would fall out of step with
        // the map.
        if (!spec.sampleId || spec.sampleId->empty() || spec.role == "empty" || spec.role == "blank") {
            keyOfWell.push_back(std::string::npos);
            continue;
        }
        // A missing factor counts as 1, so such a well agrees with one at 1 and differs from one
        // at 2.
        const double dilution = spec.dilutionFactor.value_or(1);
        // Replicates mostly stand side by side: the previous well's name is
        // tried before the table.
        size_t key = keyOfWell.empty() ? std::string::npos : keyOfWell.back();
        bool inserted = false;
        // npos is no valid index, so it is tested before seen[key]. The role is compared too,
        // because one name under two roles has two keys.
        if (key == std::string::npos || seen[key].sampleId != *spec.sampleId || seen[key].role != spec.role) {
            auto role = std::find_if(byRole.begin(), byRole.end(),
                                     [&wanted = spec.role](const auto& r) { return r.first == wanted; });
            if (role == byRole.end()) {
                byRole.emplace_back(spec.role, std::unordered_map<std::string_view, size_t>{});
                // Growing the vector may invalidate iterators, so `role` is set afresh to the new
                // last entry.
                role = byRole.end() - 1;
                role->second.reserve(layout.assignments.size());
            }
            // A new name gets the index that the push_back below fills; an existing one keeps its
            // key.
            auto found = role->second.try_emplace(*spec.sampleId, seen.size());
            key = found.first->second;
            inserted = found.second;
        }
        if (inserted) {
            seen.push_back({spec.role, *spec.sampleId, dilution, spec.concentration, false, false});
        } else {
            Seen& s = seen[key];
            s.mixedDilutions = s.mixedDilutions || dilution != s.dilution;
            // A well without a concentration never counts as a disagreement: none, 5 and 5 agree,
            // while 5 and 10 differ.
            if (spec.concentration) {
                if (!s.concentration) {
                    s.concentration = spec.concentration;
                } else if (*spec.concentration != *s.concentration) {
                    s.mixedConcentrations = true;
                }
            }
            anyMixed = anyMixed || s.mixedDilutions || s.mixedConcentrations;
        }
        keyOfWell.push_back(key);
    }
    std::vector<MixedSample> out;
    if (!anyMixed) {
        return out;
    }
    // Second pass: the wells and values of the mixed names, in the order of
    // their first well.
    std::vector<size_t> slot(seen.size(), std::string::npos);
    std::vector<std::vector<double>> dilutions;
    std::vector<std::vector<double>> concentrations;
    size_t i = 0;
    for (const auto& [well, spec] : layout.assignments) {
        // The index advances before the continue, so that it counts skipped wells as well.
        const size_t key = keyOfWell[i++];
        if (key == std::string::npos || (!seen[key].mixedDilutions && !seen[key].mixedConcentrations)) {
            continue;
        }
        // Maps a key to its place in `out`, `dilutions` and `concentrations`, which grow together.
        if (slot[key] == std::string::npos) {
            slot[key] = out.size();
            MixedSample mixed;
            mixed.sampleId = std::string(seen[key].sampleId);
            mixed.role = std::string(seen[key].role);
            mixed.mixedDilutions = seen[key].mixedDilutions;
            mixed.mixedConcentrations = seen[key].mixedConcentrations;
            out.push_back(std::move(mixed));
            dilutions.emplace_back();
            concentrations.emplace_back();
        }
        const size_t at = slot[key];
        out[at].wells.push_back(well);
        dilutions[at].push_back(spec.dilutionFactor.value_or(1));
        if (spec.concentration) {
            concentrations[at].push_back(*spec.concentration);
        }
    }
    for (size_t k = 0; k < out.size(); ++k) {
        MixedSample& mixed = out[k];
        const std::string noun = mixed.role == "standard" ? "Standard " : "Sample ";
        // When both kinds differ, the sentence speaks of the dilutions only; the two flags still
        // tell both.
        if (mixed.mixedDilutions) {
            mixed.message = noun + mixed.sampleId + " has wells at different dilutions (" + valueList(dilutions[k])
                            + "; " + wellList(mixed.wells, format)
                            + "), which are pooled as one at the first well's dilution; name each dilution, e.g. "
                            + mixed.sampleId + ":2.";
        } else {
            mixed.message = noun + mixed.sampleId + " has wells with different concentrations ("
                            + valueList(concentrations[k]) + "; " + wellList(mixed.wells, format)
                            + "), which are pooled as one at the first well's concentration; give each its own name, "
                              "e.g. "
                            + mixed.sampleId + ":2.";
        }
    }
    return out;
}

// Wells with a missing, zero or negative factor are passed over, as are those with the role
// "empty".
std::vector<int> wellsWithDilutionBelowOne(const Layout& layout)
{
    std::vector<int> wells;
    for (const auto& [well, spec] : layout.assignments) {
        if (spec.role != "empty" && spec.dilutionFactor && *spec.dilutionFactor > 0 && *spec.dilutionFactor < 1) {
            wells.push_back(well);
        }
    }
    return wells;
}

std::string dilutionBelowOneMessage(const std::vector<int>& wells, PlateFormat format)
{
    const bool one = wells.size() == 1;
    return std::string(one ? "Well " : "Wells ") + wellList(wells, format) + (one ? " has" : " have")
           + " a dilution factor below 1: 0.5 means the sample was concentrated twofold; for a 1:2 dilution enter 2.";
}

} // namespace kestrine
