/*
 * Converts between well labels and indices and builds a WellSpec in one call, so that tests can
 * name wells as they are read on a plate.
 */
#pragma once
// Small helpers shared by the layout tests.

#include "model/Workbook.h"
#include "plate/PlateFormat.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine::test {

// Keeps the order given and any repeats, so a test can pass a selection that is not sorted.
inline std::vector<int> wells(std::initializer_list<std::string_view> labels, PlateFormat format = 96)
{
    std::vector<int> out;
    for (auto label : labels) {
        out.push_back(labelToIndex(label, format));
    }
    return out;
}

inline std::vector<std::string> labels(const std::vector<int>& indices, PlateFormat format = 96)
{
    std::vector<std::string> out;
    for (int i : indices) {
        out.push_back(indexToLabel(i, format));
    }
    return out;
}

// The index depends on the format: B1 is 12 on a 96-well plate, whose rows hold 12 wells.
inline int well(std::string_view label, PlateFormat format = 96)
{
    return labelToIndex(label, format);
}

// Fields that are not passed keep WellSpec's defaults. An empty sampleId is stored as given and is
// not the same as nullopt.
inline WellSpec spec(std::string role, std::optional<std::string> sampleId = std::nullopt,
                     std::optional<double> concentration = std::nullopt)
{
    WellSpec s;
    s.role = std::move(role);
    s.sampleId = std::move(sampleId);
    s.concentration = concentration;
    return s;
}

} // namespace kestrine::test
