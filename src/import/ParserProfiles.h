#pragma once
// Instrument profiles: which software wrote an export, recognised from
// signature texts anywhere in the table, with small refinements of the
// detected blocks and a confidence bonus for recognised files.

#include "model/ImportRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrine {

/// The text the signatures are tested on: cells joined with TAB, rows with
/// LF. The case-insensitive signatures search it ignoring ASCII case, with
/// no lower-cased copy of a table that may be tens of megabytes.
struct GridText {
    std::string text;
};
GridText gridText(const RawGrid& grid);

struct ParserProfile {
    std::string id;
    std::string version;
    std::function<bool(const GridText&)> detect;
    std::function<void(std::vector<DetectedBlock>&, const RawGrid&, const GridText&)> refine;
};

inline constexpr double profileBonus = 0.15;

/// The eight profiles in their order of trial; "generic" is last.
const std::vector<ParserProfile>& parserProfiles();

const ParserProfile& selectParserProfile(const RawGrid& grid);
const ParserProfile& selectParserProfile(const GridText& text);

struct ProfiledBlocks {
    const ParserProfile* profile = nullptr;
    std::vector<DetectedBlock> blocks;
};
ProfiledBlocks applyParserProfile(std::vector<DetectedBlock> blocks, const RawGrid& grid);
/// The standard profile selection; when it finds only "generic", the
/// signatures real exports carry are tried as well (BMG's "Test name", the
/// Tecan i-control and Spark headers). The bonus and refinements are those of
/// the selected profile.
ProfiledBlocks applyParserProfileForImport(std::vector<DetectedBlock> blocks, const RawGrid& grid);

} // namespace kestrine
