#pragma once
// The most a workbook read from a file may hold, checked before it is taken
// apart: a plate's raw text at most 128 MiB, any other text member at most
// 1 MiB, and a plate at most 5,000,000 read values and 160 MiB of text in
// all. More is refused with a sentence naming the member or the plate.

#include "util/Json.h"

#include <cstddef>

namespace kestrine {

inline constexpr size_t kMaxRawTextBytes = size_t(128) << 20;
inline constexpr size_t kMaxTextMemberBytes = size_t(1) << 20;
inline constexpr size_t kMaxPlateTextBytes = size_t(160) << 20;
inline constexpr size_t kMaxPlateValues = 5'000'000;

/// Fails with Error when the workbook member of a file exceeds a bound.
void checkWorkbookBounds(const Json& workbook);

} // namespace kestrine
