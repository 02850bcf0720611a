/*
 * Checks a layout and returns a list of issues, each with a code, a severity, a message and the
 * wells it concerns. standardLevels first gathers the standard wells into levels; validateLayout
 * splits these by whether their concentration is usable and then runs its checks in a fixed order,
 * so one layout can raise several issues. validationOptionsFor supplies the plate's format and the
 * readings of its first read. sameValidationInputs compares two plates on those inputs and the
 * layout, so a new input has to be added to both.
 */
#include "layout/LayoutValidation.h"

#include "model/SampleDilutions.h"
#include "util/Text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace kestrine {

std::string_view issueSeverityText(IssueSeverity severity)
{
    switch (severity) {
    case IssueSeverity::Error: return "error";
    case IssueSeverity::Warn: return "warn";
    case IssueSeverity::Info: return "info";
    }
    // Reached only by a value outside the enumerators.
    return "info";
}

namespace {

// One standard level as validation counts them. This grouping is specific
// to validation (named levels in order of first occurrence, then the
// unnamed wells one by one); the analysis groups its own way.
struct StandardLevel {
    // The sample id, or "@" and the well index for a well without one.
    std::string id;
    std::vector<int> wells; // ascending
    std::optional<double> concentration;
    // Zero and negative numbers count as usable. NaN and infinities do not, which also keeps them
    // out of the map keys and comparisons of the later checks.
    bool usable() const { return concentration && std::isfinite(*concentration); }
};

std::vector<StandardLevel> standardLevels(const Layout& layout)
{
    std::vector<StandardLevel> named;
    std::vector<StandardLevel> unnamed;
    // Holds positions in named rather than pointers, because named may move its elements as it
    // grows.
    std::unordered_map<std::string, size_t> byId;
    for (const auto& [well, spec] : layout.assignments) {
        if (spec.role != "standard") {
            continue;
        }
        if (spec.sampleId && !spec.sampleId->empty()) {
            // With "S1" in wells 0 and 2 and an unnamed standard in well 1, the result is S1 with
            // wells 0 and 2, then "@1" with well 1.
            auto [it, inserted] = byId.try_emplace(*spec.sampleId, named.size());
            if (inserted) {
                // The map ascends by well, so the concentration of the lowest well stands for the
                // whole level; later wells add only their index.
                named.push_back({*spec.sampleId, {well}, spec.concentration});
            } else {
                named[it->second].wells.push_back(well);
            }
        } else {
            unnamed.push_back({"@" + std::to_string(well), {well}, spec.concentration});
        }
    }
    named.insert(named.end(), std::make_move_iterator(unnamed.begin()), std::make_move_iterator(unnamed.end()));
    return named;
}

// The value of the run of decimal digits an id ends in (white space after
// it allowed), or none.
std::optional<double> trailingNumber(std::string_view id)
{
    // "STD 10" gives 10, "S007 " gives 7, and "10a" gives none because its last character is not a
    // digit.
    std::string_view s = text::trimEndView(id);
    size_t end = s.size();
    size_t start = end;
    while (start > 0 && text::isDigit(s[start - 1])) {
        --start;
    }
    if (start == end) {
        return std::nullopt;
    }
    // Summing in a double lets a long run of digits lose precision instead of overflowing an
    // integer.
    double value = 0;
    for (size_t i = start; i < end; ++i) {
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

std::string labelList(const std::vector<int>& wells, PlateFormat format, size_t limit = SIZE_MAX)
{
    std::string out;
    size_t n = 0;
    for (int well : wells) {
        // Tested before a label is added, so at most limit labels are written and no separator
        // trails.
        if (n == limit) {
            break;
        }
        if (n++ > 0) {
            out += ", ";
        }
        out += indexToLabel(well, format);
    }
    return out;
}

std::vector<int> wellsOf(const std::vector<const StandardLevel*>& levels)
{
    std::vector<int> wells;
    for (const auto* level : levels) {
        wells.insert(wells.end(), level->wells.begin(), level->wells.end());
    }
    // Levels can interleave on the plate, so the joined list has to be sorted again. Each well
    // belongs to one level and appears once.
    std::sort(wells.begin(), wells.end());
    return wells;
}

} // namespace

std::vector<LayoutIssue> validateLayout(const Layout& layout, const ValidateLayoutOptions& options)
{
    const PlateFormat format = options.format;
    std::vector<LayoutIssue> issues;
    const std::vector<StandardLevel> levels = standardLevels(layout);
    // Both lists point into levels, which is const and outlives them; levels must not be copied or
    // resized while they are in use.
    std::vector<const StandardLevel*> usable;
    std::vector<const StandardLevel*> missing;
    for (const auto& level : levels) {
        (level.usable() ? usable : missing).push_back(&level);
    }

    // 1. Levels without a usable concentration.
    if (!missing.empty()) {
        // The message counts wells, not levels: one level without a concentration in three wells
        // reads as "3 standard wells have".
        std::vector<int> wells = wellsOf(missing);
        const bool one = wells.size() == 1;
        issues.push_back({"standard-no-concentration", IssueSeverity::Error,
                          std::to_string(wells.size()) + " standard " + (one ? "well has" : "wells have")
                              + " no concentration (" + labelList(wells, format)
                              + "). A standard curve cannot be fitted until every level has one.",
                          wells});
    }

    // 2. Levels sharing exactly one concentration (0 and -0 alike).
    {
        // Values are matched exactly, without a tolerance, so 0.3 and 0.1 + 0.2 fall into
        // different groups.
        std::map<double, std::vector<const StandardLevel*>> byValue;
        for (const auto* level : usable) {
            double c = *level->concentration;
            byValue[c == 0 ? 0.0 : c].push_back(level);
        }
        std::vector<const StandardLevel*> shared;
        for (const auto& [value, group] : byValue) {
            // All groups go into one issue: levels at 100, 100, 50 and 50 give a single warning
            // that lists the wells of all four.
            if (group.size() >= 2) {
                shared.insert(shared.end(), group.begin(), group.end());
            }
        }
        if (!shared.empty()) {
            std::vector<int> wells = wellsOf(shared);
            issues.push_back({"standard-duplicate-concentration", IssueSeverity::Warn,
                              "Two standard levels share the same concentration (" + labelList(wells, format)
                                  + "). If these are meant to be replicates, give them the same sample name instead.",
                              wells});
        }
    }

    // 3. Numbered levels whose concentrations rise and fall.
    {
        std::vector<std::pair<double, const StandardLevel*>> numbered;
        for (const auto* level : usable) {
            // Levels whose id does not end in a number have no place in the order and are left
            // out.
            if (auto n = trailingNumber(level->id)) {
                numbered.emplace_back(*n, level);
            }
        }
        // The stable sort keeps levels with equal numbers in the order standardLevels gave them.
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Two values cannot both rise and fall, so a shorter series has nothing to check.
        if (numbered.size() >= 3) {
            bool nonIncreasing = true;
            bool nonDecreasing = true;
            for (size_t i = 1; i < numbered.size(); ++i) {
                double prev = *numbered[i - 1].second->concentration;
                double cur = *numbered[i].second->concentration;
                // Equal neighbours break neither direction. For 100, 50, 75 the first step rules
                // out a rising series and the second a falling one, so the warning is raised.
                nonIncreasing = nonIncreasing && cur <= prev;
                nonDecreasing = nonDecreasing && cur >= prev;
            }
            if (!nonIncreasing && !nonDecreasing) {
                std::string ids;
                std::vector<const StandardLevel*> involved;
                for (const auto& [n, level] : numbered) {
                    if (!ids.empty()) {
                        ids += " \u2192 ";
                    }
                    ids += level->id;
                    involved.push_back(level);
                }
                issues.push_back({"standard-non-monotonic", IssueSeverity::Warn,
                                  "The standard series is not monotonic \u2014 concentrations rise and fall along the "
                                  "level order ("
                                      + ids + "). Check the values or the dilution direction.",
                                  wellsOf(involved)});
            }
        }
    }

    // 4. Wells with a reading that nobody assigned.
    if (options.signalByWell) {
        const auto& signal = *options.signalByWell;
        // The signal list may be shorter or longer than the plate; only indices valid in both are
        // visited.
        const size_t count = std::min(signal.size(), static_cast<size_t>(wellCount(format)));
        std::vector<int> wells;
        for (size_t i = 0; i < count; ++i) {
            // Tests whether a reading is present, not its value, so a reading of 0 counts.
            if (!signal[i]) {
                continue;
            }
            auto it = layout.assignments.find(static_cast<int>(i));
            if (it == layout.assignments.end() || it->second.role == "empty") {
                wells.push_back(static_cast<int>(i));
            }
        }
        if (!wells.empty()) {
            // The text names at most 12 wells, so 15 wells give 12 labels and an ellipsis, while
            // the issue itself carries all 15.
            const bool one = wells.size() == 1;
            issues.push_back({"unassigned-with-signal", IssueSeverity::Warn,
                              std::to_string(wells.size()) + (one ? " well" : " wells") + " with a reading "
                                  + (one ? "is" : "are") + " still unassigned (" + labelList(wells, format, 12)
                                  + (wells.size() > 12 ? ", \u2026" : "")
                                  + "). They will be ignored unless you give them a role.",
                              wells});
        }
    }

    // 5. No blanks in a layout that holds anything.
    if (!layout.assignments.empty()) {
        // The issue carries no wells, since it concerns the layout as a whole.
        bool anyBlank = false;
        for (const auto& [well, spec] : layout.assignments) {
            anyBlank = anyBlank || spec.role == "blank";
        }
        if (!anyBlank) {
            issues.push_back({"no-blanks",
                              IssueSeverity::Info,
                              "No wells are marked as blanks. Most assays need at least one blank to correct for "
                              "background.",
                              {}});
        }
    }

    // 6. Fewer than three usable levels.
    if (usable.size() == 1 || usable.size() == 2) {
        // No usable level at all raises nothing here, so a plate without standards gets no warning
        // about its curve.
        issues.push_back({"too-few-standard-levels", IssueSeverity::Warn,
                          "Only " + std::to_string(usable.size()) + " standard "
                              + (usable.size() == 1 ? "level" : "levels")
                              + " defined. A calibration curve needs at least 3 (5 or more is better).",
                          wellsOf(usable)});
    }

    // 7. One sample name over wells of different dilutions or concentrations.
    for (const MixedSample& mixed : mixedSamples(layout, format)) {
        issues.push_back({mixed.mixedDilutions ? "sample-mixed-dilutions" : "sample-mixed-concentrations",
                          IssueSeverity::Warn, mixed.message, mixed.wells});
    }

    // 8. Dilution factors below 1.
    if (const std::vector<int> wells = wellsWithDilutionBelowOne(layout); !wells.empty()) {
        issues.push_back({"dilution-below-one", IssueSeverity::Warn, dilutionBelowOneMessage(wells, format), wells});
    }
    // Issues stay in the order of the checks and are not sorted by severity.
    return issues;
}

ValidateLayoutOptions validationOptionsFor(const Plate& plate)
{
    ValidateLayoutOptions options;
    options.format = plate.format;
    // Without a read signalByWell stays unset, and validateLayout skips the check for unassigned
    // wells.
    if (!plate.reads.empty()) {
        const Read& first = plate.reads.front();
        // One slot per well of the plate, so the position in the list is the well index that
        // validateLayout looks up.
        std::vector<std::optional<double>> values(static_cast<size_t>(wellCount(plate.format)));
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            values[static_cast<size_t>(i)] = readValue(first, i);
        }
        options.signalByWell = std::move(values);
    }
    return options;
}

bool sameValidationInputs(const Plate& a, const Plate& b)
{
    if (a.format != b.format || a.reads.empty() != b.reads.empty() || !(a.layout == b.layout)) {
        return false;
    }
    // Past the test above, either both plates have reads or neither does, so looking at a alone is
    // enough before front() is called on both. Later reads are not compared because validation
    // does not use them.
    return a.reads.empty() || a.reads.front().values == b.reads.front().values;
}

} // namespace kestrine
