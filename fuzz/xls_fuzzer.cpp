// parseFile on .xls bytes: the OLE container and BIFF records as the
// spreadsheet reader hands them on.

#include "FuzzSupport.h"
#include "import/FileIntake.h"

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ImportedFile file{"plate.xls", static_cast<double>(size), std::string(fuzz::bytesOf(data, size))};
    fuzz::expectingErrors([&] { fuzz::checkProposal(parseFile(file)); });
    return 0;
}
