#pragma once
// Layout validation: the problems that would spoil a calibration, found
// before any fit (standards without concentrations, repeated or zig-zagging
// standard levels, too few levels, unassigned wells with a reading, no
// blanks). It never blocks anything.

#include "model/Workbook.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

enum class IssueSeverity { Error, Warn, Info };

/// "error", "warn", "info".
std::string_view issueSeverityText(IssueSeverity severity);

struct LayoutIssue {
    std::string id;
    IssueSeverity severity = IssueSeverity::Info;
    std::string message;
    std::vector<int> wells; // ascending
    bool operator==(const LayoutIssue&) const = default;
};

struct ValidateLayoutOptions {
    PlateFormat format = 96;
    /// The values of the plate's first read, by well index; absent when the
    /// plate has no reads.
    std::optional<std::vector<std::optional<double>>> signalByWell;
};

/// Findings in their fixed order: standard-no-concentration,
/// standard-duplicate-concentration, standard-non-monotonic,
/// unassigned-with-signal, no-blanks, too-few-standard-levels, then one
/// sample-mixed-dilutions or sample-mixed-concentrations per sample name
/// that pools differing wells, and dilution-below-one.
std::vector<LayoutIssue> validateLayout(const Layout& layout, const ValidateLayoutOptions& options);

/// The options the Layout view uses for a plate: its format and its first
/// read's values.
ValidateLayoutOptions validationOptionsFor(const Plate& plate);

/// Whether the two plates give the same findings without validating either:
/// the same layout, format and first read's values.
bool sameValidationInputs(const Plate& a, const Plate& b);

} // namespace kestrine
