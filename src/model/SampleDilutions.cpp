#include "model/SampleDilutions.h"

#include "util/NumberText.h"

#include <algorithm>
#include <map>

namespace kestrine {

namespace {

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

struct Seen {
    std::string role;
    std::vector<int> wells;
    std::vector<double> dilutions;      // each well's factor, 1 when it has none
    std::vector<double> concentrations; // of the wells that have one
};

} // namespace

std::vector<MixedSample> mixedSamples(const Layout& layout, PlateFormat format)
{
    // Per role and name, as the analysis groups them.
    std::map<std::pair<std::string, std::string>, Seen> byName;
    std::vector<std::pair<std::string, std::string>> order;
    for (const auto& [well, spec] : layout.assignments) {
        if (!spec.sampleId || spec.sampleId->empty() || spec.role == "empty" || spec.role == "blank") {
            continue;
        }
        const auto key = std::make_pair(spec.role, *spec.sampleId);
        auto [it, inserted] = byName.try_emplace(key);
        if (inserted) {
            it->second.role = spec.role;
            order.push_back(key);
        }
        it->second.wells.push_back(well);
        it->second.dilutions.push_back(spec.dilutionFactor.value_or(1));
        if (spec.concentration) {
            it->second.concentrations.push_back(*spec.concentration);
        }
    }
    std::vector<MixedSample> out;
    for (const auto& key : order) {
        const Seen& seen = byName.at(key);
        auto differ = [](const std::vector<double>& v) {
            return !v.empty() && std::any_of(v.begin(), v.end(), [&](double x) { return x != v.front(); });
        };
        MixedSample mixed;
        mixed.sampleId = key.second;
        mixed.role = seen.role;
        mixed.wells = seen.wells;
        mixed.mixedDilutions = differ(seen.dilutions);
        // A replicate without a concentration of its own takes its level's:
        // only two different values disagree.
        mixed.mixedConcentrations = differ(seen.concentrations);
        if (!mixed.mixedDilutions && !mixed.mixedConcentrations) {
            continue;
        }
        const std::string noun = seen.role == "standard" ? "Standard " : "Sample ";
        if (mixed.mixedDilutions) {
            mixed.message = noun + mixed.sampleId + " has wells at different dilutions (" + valueList(seen.dilutions) +
                            "; " + wellList(seen.wells, format) +
                            "), which are pooled as one at the first well's dilution; name each dilution, e.g. " +
                            mixed.sampleId + ":2.";
        } else {
            std::vector<double> values = seen.concentrations;
            mixed.message = noun + mixed.sampleId + " has wells with different concentrations (" + valueList(values) +
                            "; " + wellList(seen.wells, format) +
                            "), which are pooled as one at the first well's concentration; give each its own name, "
                            "e.g. " +
                            mixed.sampleId + ":2.";
        }
        out.push_back(std::move(mixed));
    }
    return out;
}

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
    return std::string(one ? "Well " : "Wells ") + wellList(wells, format) + (one ? " has" : " have") +
           " a dilution factor below 1: 0.5 means the sample was concentrated twofold; for a 1:2 dilution enter 2.";
}

} // namespace kestrine
