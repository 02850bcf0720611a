#pragma once
// A layout the user saved to reuse on other plates of the same format.

#include "model/Workbook.h"

#include <map>
#include <string>

namespace kestrine {

struct LayoutTemplate {
    std::string id;   ///< random UUID made when it was saved
    std::string name; ///< trimmed
    PlateFormat format = 96;
    std::map<int, WellSpec> assignments;
    std::string createdAt; ///< ISO-8601 UTC with milliseconds
    bool operator==(const LayoutTemplate&) const = default;
};

} // namespace kestrine
