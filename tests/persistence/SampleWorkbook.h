/*
 * Builds one workbook in memory from an id, a plate format, a number of reads and a name. Equal
 * arguments give equal workbooks, with fixed times and no randomness, so tests can compare texts
 * and digests exactly. Ids of the plate, reads and analysis are derived from the workbook id. It
 * needs at least one read, because the analysis refers to the first, and at least four wells,
 * because well 3 is flagged.
 */
#pragma once
// Small workbooks for the persistence and store tests.

#include "model/Workbook.h"

#include <string>

namespace kestrine::test {

/// A workbook with one plate of `format` wells: `reads` reads of distinct
/// values, a few assignments (a standard with every field, an unknown, an
/// excluded blank) and a raw text with a non-ASCII character.
inline Workbook sampleWorkbook(const std::string& id = "wb-1", int format = 96, int reads = 1,
                               const std::string& name = "Assay \xE2\x80\x94 BCA (\xC2\xB5g/mL)")
{
    Workbook wb;
    wb.schemaVersion = 1;
    wb.id = id;
    wb.name = name;
    wb.createdAt = "2026-01-01T00:00:00.000Z";
    wb.updatedAt = "2026-01-02T03:04:05.678Z";
    wb.appVersion = "0.8.0";
    Plate plate;
    plate.id = id + "-plate-1";
    plate.name = "Plate 1";
    plate.format = format;
    for (int r = 0; r < reads; ++r) {
        Read read;
        read.id = id + "-read-" + std::to_string(r + 1);
        read.label = "Read " + std::to_string(r + 1);
        // Several reads make a kinetic series at 0, 30, 60 seconds and so on; a single read is an
        // endpoint and leaves its time unset.
        read.kind = reads > 1 ? "kinetic" : "endpoint";
        read.wavelengthNm = 562;
        if (reads > 1) {
            read.timeSeconds = 30.0 * r;
        }
        for (int w = 0; w < format; ++w) {
            // Well 3 has no value, which matches the nonNumeric flag added below. Others rise by
            // well and read: well 2 of the second read is 0.1 + 0.0274 + 0.001 = 0.1284.
            read.values.emplace_back(w == 3 ? std::optional<double>()
                                            : std::optional<double>(0.1 + w * 0.0137 + r * 0.001));
        }
        read.flags.push_back(CellFlag{3, "nonNumeric", "n/a"});
        plate.reads.push_back(std::move(read));
    }
    WellSpec standard{"standard", std::string("S1"), 2000.0, std::string("\xC2\xB5g/mL"), 1.0, std::string("A"), false};
    plate.layout.assignments[0] = standard;
    plate.layout.assignments[1] = WellSpec{"unknown", std::string("U1"), {}, {}, 2.0, {}, false};
    // The last well of the plate, so its index follows the format: 95 for 96 wells, 383 for 384.
    plate.layout.assignments[format - 1] = WellSpec{"blank", {}, {}, {}, {}, {}, true};
    plate.source.fileName = "export.csv";
    plate.source.fileSize = 1234;
    plate.source.sha256 = std::string(64, 'a');
    plate.source.importedAt = "2026-01-02T03:00:00.000Z";
    plate.source.parserId = "generic";
    plate.source.parserVersion = "1";
    plate.source.rawText = "Plate,1\n0.1,0.2 \xC2\xB5g\n";
    plate.source.detectedRegion = {1, 8, 1, 12};
    wb.plates.push_back(std::move(plate));
    Analysis analysis;
    analysis.id = id + "-analysis";
    // Ids are taken from wb.plates[0] because plate was moved from just above and its contents can
    // no longer be relied on.
    analysis.plateId = wb.plates[0].id;
    analysis.readIds = {wb.plates[0].reads[0].id};
    analysis.config.modelId = "fourPL";
    analysis.config.primaryReadId = wb.plates[0].reads[0].id;
    analysis.engineVersion = "0.8.0";
    wb.analyses.push_back(analysis);
    return wb;
}

} // namespace kestrine::test
