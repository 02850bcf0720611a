#pragma once
// The signal of a plate's wells: the primary read with the reference read
// subtracted well by well. The quantitation reads its signals through this,
// and the heat map shows it whether or not an analysis succeeds.

#include "model/Workbook.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// Signals of the primary read with the reference read subtracted well by well.
class SignalReader {
public:
    /// `reference` may be null. The plate and the reads must outlive the reader.
    SignalReader(const Plate& plate, const Read& primary, const Read* reference)
        : m_plate(plate)
        , m_primary(primary)
        , m_reference(reference)
    {
    }

    /// The well's signal, whether or not the well is excluded: none without a
    /// primary value, the primary value alone where the reference has none.
    std::optional<double> signal(int well) const;

    /// The signal as a reading for the quantitation: none for an excluded well.
    std::optional<double> reading(int well) const { return isExcluded(well) ? std::nullopt : signal(well); }

    bool isExcluded(int well) const;

    /// The readings of `wells` in order, wells without one skipped; the wells
    /// that gave them are appended to `producedBy` when it is given.
    std::vector<double> readings(const std::vector<int>& wells, std::vector<int>* producedBy = nullptr) const;

private:
    const Plate& m_plate;
    const Read& m_primary;
    const Read* m_reference;
};

/// The read of the plate with this id, or null (also for no id).
const Read* findRead(const Plate& plate, const std::optional<std::string>& id);

/// The configured primary read, else the plate's default signal read (a qPCR
/// plate's Ct/Cq read, else its first read; see defaultSignalRead); null
/// without reads.
const Read* primaryRead(const Plate& plate, const QuantConfig& config);

/// The wells of the plate's format, or the primary read's length for a
/// plate whose format is not a known one.
int plateWellCount(const Plate& plate, const Read& primary);

/// Every well's signal under the configuration's primary and reference
/// reads, without blank subtraction. A plate without reads gives a map with
/// no values.
std::vector<std::optional<double>> plateSignal(const Plate& plate, const QuantConfig& config);

} // namespace kestrine
