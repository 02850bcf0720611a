#pragma once
// Shared helpers of the fuzz targets. Every reader under test reports bad
// input with kestrine::Error (a sentence for the user); anything else that
// escapes — another exception type, a crash, a sanitizer report — is a bug,
// and so is a result that breaks the invariants checked here.

#include "model/ImportRecords.h"
#include "plate/PlateFormat.h"
#include "util/Error.h"
#include "util/Json.h"
#include "util/Text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kestrine::fuzz {

inline std::string_view bytesOf(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void broken(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what)
{
    if (!ok) broken(what);
}

/// Runs `f`, swallowing only the reader's own failure type.
template <typename F>
void expectingErrors(F&& f)
{
    try {
        f();
    } catch (const Error&) {
    }
}

/// What every detected block promises its readers: one value per well of a
/// plate format, finite values, flags on wells of the plate without a value,
/// a confidence between 0 and 1 and a proper region.
inline void checkBlock(const DetectedBlock& block)
{
    check(isPlateFormat(block.format), "block format is a plate format");
    check(block.values.size() == static_cast<size_t>(wellCount(block.format)), "one value per well");
    for (const auto& value : block.values)
        check(!value || std::isfinite(*value), "finite values");
    for (const auto& flag : block.flags)
        check(flag.well >= 0 && static_cast<size_t>(flag.well) < block.values.size(), "flag on a well");
    check(block.confidence >= 0 && block.confidence <= 1, "confidence in [0, 1]");
    check(block.region.r0 <= block.region.r1 && block.region.c0 <= block.region.c1, "proper region");
}

/// A proposal's blocks and issues hold, and its record, raw table included,
/// is valid UTF-8 JSON text (the workbook and the library store it).
inline void checkProposal(const ImportProposal& proposal)
{
    for (const auto& block : proposal.blocks)
        checkBlock(block);
    check(isPlateFormat(proposal.suggestedPlateFormat), "suggested format is a plate format");
    for (const auto& row : proposal.raw)
        for (const auto& cell : row)
            check(text::isValidUtf8(cell), "raw cells are UTF-8");
    // As the command line's detect --json writes it: nothing in the program
    // writes the raw grid as JSON, and at the cell limit that alone took
    // the fuzzer past its memory limit.
    (void)writeJson(toJson(proposal, false));
}

} // namespace kestrine::fuzz
