// parseFile on .xlsx bytes: the zip container, its size and ratio limits,
// and whatever XML survives the mutations.

#include "FuzzSupport.h"
#include "import/FileIntake.h"

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ImportedFile file{"plate.xlsx", static_cast<double>(size), std::string(fuzz::bytesOf(data, size))};
    fuzz::expectingErrors([&] { fuzz::checkProposal(parseFile(file)); });
    return 0;
}
