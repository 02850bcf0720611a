// The .kestrine reader: JSON with a depth limit (and the member named when a
// number is out of range), the file members, the format version, the record
// check and the digests of each plate's raw text and read values; and the
// record check alone on any JSON value (the library listing runs it on every
// row). A workbook that opens must write back and read back unchanged, with
// the integrity failures it carried and no new one.

#include "FuzzSupport.h"
#include "persistence/WorkbookFile.h"

using namespace kestrine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = fuzz::bytesOf(data, size);
    fuzz::expectingErrors([&] {
        const OpenedWorkbook opened = parseWorkbookFile(text);
        const std::string written = workbookFileText(opened.workbook);
        const OpenedWorkbook again = parseWorkbookFile(written);
        fuzz::check(again.workbook == opened.workbook, "a workbook reads back as written");
        fuzz::check(again.warnings == opened.warnings && again.integrityOk == opened.integrityOk,
                    "a written workbook keeps its integrity failures and gains none");
        fuzz::check(opened.integrityOk == integrityWarnings(opened.workbook).empty(),
                    "the integrity state is the plates' recorded failures");
    });
    fuzz::expectingErrors([&] {
        const Json record = parseJson(text, kMaxWorkbookFileDepth);
        const Workbook workbook = checkedWorkbookRecord(record);
        fuzz::check(checkedWorkbookRecord(toJson(workbook)) == workbook, "a checked record round-trips");
    });
    return 0;
}
