#pragma once
// Rules for what plate readers actually write, on top of the standard
// detection, one family to a file. Each rule applies only where the standard
// rules find nothing or find something plainly wrong (a temperature taken for
// a wavelength, a matrix cut short by a word the reader wrote), and each
// leaves a note of its own on the blocks it shapes, so that the user sees why
// a block was found. ImportRules.cpp runs them in order.

#include "import/detect/BlockBuilder.h"
#include "import/detect/CellGrid.h"
#include "import/detect/LabelRuns.h"
#include "model/ImportRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine::detect {

// ---- The rules, in the order they run -------------------------------------

/// Lettered matrices the standard reader misses or cuts short: small plates,
/// stacked data sets, sparse row lists, SoftMax Pro sections without letters.
void extendMatrices(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// Lettered matrices named by the data set's name at the end of every row.
void nameMatricesByNameColumn(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// SoftMax Pro sections with one line of readings under well labels.
void extendSingleFrames(const CellGrid& cells, const std::vector<LabelRunAcross>& runs,
                        std::vector<DetectedBlock>& blocks);
/// Kinetic tables with a time and a temperature column before the well labels.
void extendTimeTemperatureTables(const CellGrid& cells, const std::vector<LabelRunAcross>& runs,
                                 std::vector<DetectedBlock>& blocks);
/// Frames first read as spectra whose lead is a temperature or a cycle.
void relabelKineticFrames(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// One named read or timed frame per line under well labels.
void extendNamedRowTables(const CellGrid& cells, const std::vector<LabelRunAcross>& runs,
                          std::vector<DetectedBlock>& blocks);
/// Bare matrices under an "Iteration" line.
void extendIterationBlocks(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// One line per well and one column per time point.
void extendWellRowKinetics(const CellGrid& cells, const std::vector<LabelRunDown>& runs,
                           std::vector<DetectedBlock>& blocks);
/// Magellan kinetic runs written well by well along the lines under their
/// time lines.
void extendWellSeriesGroups(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// Long lists holding each well more than once, split into one block per set.
void extendRepeatedLongLists(const CellGrid& cells, const std::vector<LabelRunDown>& runs,
                             std::vector<DetectedBlock>& blocks);
/// A tidy table of a few wells with a column of seconds, read as kinetic frames.
void extendTidyTimeCourses(const CellGrid& cells, const std::vector<LabelRunDown>& runs,
                           std::vector<DetectedBlock>& blocks);
/// The wavelength above each block, judged more strictly than the standard
/// search does.
void extendWavelengths(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// SkanIt matrices named by the step of their sheet and their corner cell.
void nameSkanItTables(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// SkanIt kinetic readings timed from the raw data sheet.
void timeSkanItReadings(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// Kaleido plates named by their "Results for" line, with their measurement's
/// wavelength.
void nameKaleidoResults(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// EnVision's bare matrices named by the label of their "Plate information".
void nameEnVisionTables(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// Lettered matrices still unnamed, named by a word in their corner cell.
void nameMatricesByCorner(const CellGrid& cells, std::vector<DetectedBlock>& blocks);
/// Leaves out the tables that hold no reading at all: every well blank, a
/// dash or NaN (a Kaleido "Platemap" of dashes, a SkanIt SD of single wells).
/// A table of wells the instrument wrote a word for (saturated, underflowing,
/// "Undetermined") stays.
void dropBlocksWithoutReadings(std::vector<DetectedBlock>& blocks);

// ---- Shared by the rules ----------------------------------------------------

/// A header of column numbers 1..width starting at (row, first); `run` is the
/// length of the whole run of numbers it was cut from.
struct MatrixHeader {
    int row;
    int first;
    int width;
    int run;
};
/// A builder for a matrix under `h` whose plate row plateRows[i] is line
/// lines[i], reading reader words.
BlockBuilder matrixOfLines(const CellGrid& cells, const MatrixHeader& h, const std::vector<int>& lines,
                           const std::vector<int>& plateRows);
/// Whether every cell of line r under the header's columns is a reading.
bool lineHoldsReadings(const CellGrid& cells, int r, const MatrixHeader& h);
bool lineBlankAcross(const CellGrid& cells, int r, int c0, int c1);
bool lineBlankDown(const CellGrid& cells, int c, int r0, int r1);
/// Whether a block overlaps any of `blocks`.
bool overlapsAny(const std::vector<DetectedBlock>& blocks, const Region& region);

/// The SoftMax Pro "Plate:" line governing a header: the nearest such line
/// above it, with no end marker in between.
std::optional<int> softmaxPlateLine(const CellGrid& cells, int headerRow);
/// What a SoftMax Pro "Plate:" line says of its plate: its name, its read type
/// in lower case ("endpoint", "kinetic", "spectrum") and the wavelength of
/// each section side by side (the emission ones of a fluorescence read, with
/// their excitations; none when the line names no wavelength).
struct SoftMaxPlate {
    std::string name;
    std::string readType;
    std::vector<double> wavelengths;
    std::vector<double> excitations;
    bool reducedOnly = false; ///< the export holds the reduced data alone
};
SoftMaxPlate softmaxPlate(const CellGrid& cells, int plateLine);
/// The read name of section `section` (from 1): the plate's name, with the
/// section's wavelength when the plate was read at several.
std::string softmaxSectionLabel(const SoftMaxPlate& plate, int section);
/// The wavelength of an absorbance or luminescence section, if the line names it.
std::optional<double> softmaxSectionWavelength(const SoftMaxPlate& plate, int section);
/// SoftMax Pro plate sections without row letters under `h`.
std::vector<DetectedBlock> softmaxSections(const CellGrid& cells, const MatrixHeader& h, int plateLine);

/// A spectrum frame whose lead is no wavelength at all.
bool isImplausibleSpectrum(const DetectedBlock& block);
/// "Temp. [°C]", "Temperature(°C)", Gen5's "T° 450".
bool mentionsTemperature(std::string_view header);
/// Seconds of a time column's cell: a time label, "1 h 3 min 20 s", or a
/// number in the unit the column header names ("Time [s]", "Time [min]").
std::optional<double> timeOfCell(const CellGrid& cells, int r, int c, std::string_view header);
/// How the note of a kinetic table whose workbook added whole days to its
/// later frames begins ("Frame times jump by 2 days ...").
inline constexpr std::string_view dayJumpNotePrefix = "Frame times jump by ";
/// Durations of the instrument's results written by such a workbook carry
/// the same days once they pass a day: they lose them again.
void mendResultDays(std::vector<DetectedBlock>& blocks);
/// How the time-temperature tables' notes begin: later rules know their
/// frames by it.
inline constexpr std::string_view timeTemperatureNotePrefix = "Kinetic table: the frame time is read from the \"";

struct WavelengthFind {
    double nm;
    std::string text;
};
/// Three digits in 200-1000 that name a wavelength in a line of text.
std::optional<WavelengthFind> wavelengthInRow(const std::string& joined);
void removeWavelengthNotes(DetectedBlock& block);

} // namespace kestrine::detect
