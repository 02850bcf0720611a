// detectBlocks on a grid built from the input: lines are rows, commas split
// cells (no quoting, so every byte lands in a cell). Also the proposal built
// on that grid (profiles, issues, format) and a block from a hand-drawn
// region whose corners come from the first four bytes.

#include "FuzzSupport.h"
#include "import/FileIntake.h"
#include "import/GridDetection.h"

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    // Signed corners, so that inverted and negative regions are tried too.
    const auto corner = [&](size_t i) { return static_cast<int>(static_cast<int8_t>(data[i])); };
    const Region region{corner(0) % 40, corner(0) % 40 + corner(1) % 40, corner(2) % 56,
                        corner(2) % 56 + corner(3) % 56};
    const std::string_view text = fuzz::bytesOf(data + 4, size - 4);

    RawGrid grid(1);
    for (char c : text) {
        if (c == '\n') grid.emplace_back();
        else if (c == ',' || grid.back().empty()) grid.back().emplace_back(c == ',' ? "" : std::string(1, c));
        else grid.back().back().push_back(c);
    }

    for (const auto& block : detectBlocks(grid))
        fuzz::checkBlock(block);
    fuzz::expectingErrors([&] { fuzz::checkBlock(blockFromRegion(grid, region)); });
    fuzz::expectingErrors([&] {
        ImportProposal proposal = buildProposal(grid);
        for (const auto& block : proposal.blocks)
            fuzz::checkBlock(block);
    });
    return 0;
}
