// parseFile on the bytes of a text export (.csv): decoding, the CSV reader,
// detection, the instrument profiles and the issues, end to end; and the
// same bytes pasted.

#include "FuzzSupport.h"
#include "import/FileIntake.h"

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ImportedFile file{"export.csv", static_cast<double>(size), std::string(fuzz::bytesOf(data, size))};
    fuzz::expectingErrors([&] { fuzz::checkProposal(parseFile(file)); });
    fuzz::expectingErrors([&] { (void)redactGrid(parsePastedText(fuzz::bytesOf(data, size)).raw); });
    return 0;
}
