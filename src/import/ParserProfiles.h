#pragma once
// Instrument profiles: which software wrote an export, recognised from
// signature texts anywhere in the table, with small refinements of the
// detected blocks and a confidence bonus for recognised files.

#include "model/ImportRecords.h"

#include <bitset>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// The text the signatures are tested on: cells joined with TAB, rows with
/// LF (the case-insensitive signatures ignore ASCII case only).
std::string gridText(const RawGrid& grid);
/// One row of gridText, appended to `out`.
void appendRowText(std::string& out, const RawRow& row);

/// Which signature texts occur anywhere in the grid's text, as far as the
/// choice of profile and its refinement need to know. The text of a table of
/// tens of megabytes is searched a part at a time, never held whole.
struct Signatures {
    std::bitset<64> found;
    bool has(size_t signature) const;
};
Signatures findSignatures(const RawGrid& grid);
/// Every signature of `text` searched as one whole.
Signatures findSignatures(std::string_view text);

struct ParserProfile {
    std::string id;
    std::string version;
    std::function<bool(const Signatures&)> detect;
    std::function<void(std::vector<DetectedBlock>&, const RawGrid&, const Signatures&)> refine;
};

inline constexpr double profileBonus = 0.15;

/// The eight profiles in their order of trial; "generic" is last.
const std::vector<ParserProfile>& parserProfiles();

const ParserProfile& selectParserProfile(const RawGrid& grid);
const ParserProfile& selectParserProfile(const Signatures& found);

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
