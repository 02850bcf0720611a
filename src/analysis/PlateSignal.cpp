/*
 * Turns a plate's raw reads into one signal per well. The reads are looked up by the ids in the
 * configuration, a SignalReader combines them, and plateSignal runs it over the whole plate.
 * plateSignal calls signal() and not reading(), so excluded wells keep their values in the map,
 * while readings() drops them.
 */
#include "analysis/PlateSignal.h"

#include "analysis/PlateDefaults.h"
#include "plate/PlateFormat.h"

namespace kestrine {

std::optional<double> SignalReader::signal(int well) const
{
    const std::optional<double> value = readValue(m_primary, well);
    if (!value) {
        return std::nullopt;
    }
    if (m_reference) {
        // With 0.85 in the primary read and 0.05 in the reference the signal is 0.80; a well the
        // reference lacks stays at 0.85, so subtracted and unsubtracted values can stand side by
        // side.
        if (const std::optional<double> reference = readValue(*m_reference, well)) {
            return *value - *reference;
        }
    }
    return value;
}

bool SignalReader::isExcluded(int well) const
{
    const auto it = m_plate.layout.assignments.find(well);
    return it != m_plate.layout.assignments.end() && it->second.excluded;
}

// The list is appended to, not cleared, so values[i] belongs to producedBy[i] only if the caller
// passes it in empty.
std::vector<double> SignalReader::readings(const std::vector<int>& wells, std::vector<int>* producedBy) const
{
    std::vector<double> values;
    for (int well : wells) {
        if (const std::optional<double> value = reading(well)) {
            values.push_back(*value);
            if (producedBy) {
                producedBy->push_back(well);
            }
        }
    }
    return values;
}

const Read* findRead(const Plate& plate, const std::optional<std::string>& id)
{
    if (!id) {
        return nullptr;
    }
    for (const Read& read : plate.reads) {
        if (read.id == *id) {
            return &read;
        }
    }
    return nullptr;
}

const Read* primaryRead(const Plate& plate, const QuantConfig& config)
{
    if (const Read* found = findRead(plate, config.primaryReadId)) {
        return found;
    }
    return defaultSignalRead(plate);
}

int plateWellCount(const Plate& plate, const Read& primary)
{
    return isPlateFormat(plate.format) ? wellCount(plate.format) : static_cast<int>(primary.values.size());
}

std::vector<std::optional<double>> plateSignal(const Plate& plate, const QuantConfig& config)
{
    const Read* primary = primaryRead(plate, config);
    // A known format still gives a full-sized map of empty entries here; an unknown one gives an
    // empty vector.
    if (!primary) {
        const int wells = isPlateFormat(plate.format) ? wellCount(plate.format) : 0;
        return std::vector<std::optional<double>>(static_cast<std::size_t>(wells));
    }
    const SignalReader signals(plate, *primary, findRead(plate, config.referenceReadId));
    const int wells = plateWellCount(plate, *primary);
    std::vector<std::optional<double>> values;
    values.reserve(static_cast<std::size_t>(wells));
    for (int well = 0; well < wells; ++well) {
        values.push_back(signals.signal(well));
    }
    return values;
}

} // namespace kestrine
