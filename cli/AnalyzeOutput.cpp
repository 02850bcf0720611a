/*
 * Writes one analysis as a plain-text report to the given stream: header lines, the verdict with
 * its checks, warnings, a table of unknowns and the notes on their intervals. Optional parts of
 * the result are tested first and leave no line behind when absent. The table is built in two
 * passes, because a column's width is known only after all its cells exist as text: cells are
 * collected as strings, measured in code points, then padded and printed.
 */
#include "AnalyzeOutput.h"

#include "analysis/NumberFormat.h"
#include "analysis/Qpcr.h"
#include "analysis/ResultCells.h"
#include "analysis/ResultText.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::cli {

namespace {

// Any level other than "pass" or "warn" is shown as FAIL, so an unfamiliar value reads as a
// failure rather than slipping through as a pass.
std::string levelTag(const std::string& level)
{
    if (level == "pass") return "PASS";
    if (level == "warn") return "WARN";
    return "FAIL";
}

// Display width in code points (good enough for the table: no wide glyphs).
size_t width(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character
        // counts once at its lead byte. An em dash takes three bytes but adds 1.
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

std::string pad(const std::string& s, size_t w, bool right)
{
    size_t have = width(s);
    // The comparison guards the unsigned subtraction, which would wrap to a huge count for text
    // wider than w. Such text is returned whole, never cut.
    std::string fill(w > have ? w - have : 0, ' ');
    return right ? fill + s : s + fill;
}

} // namespace

void printAnalysisText(std::ostream& out, const Plate& plate, const QuantConfig& config, const QuantResult& result)
{
    out << "Plate:     " << plate.name << " (" << plate.format << " wells)\n";
    out << "Model:     " << modelDisplayName(result.modelId) << ", weighting " << config.weighting << ", R\u00B2 "
        << formatFixed(result.confidence.rSquared, 4) << "\n";
    out << "Range:     " << formatSigFigs(result.lloq, 3) << "\u2013" << formatSigFigs(result.uloq, 3) << " "
        << result.assayUnit << " (LLOQ\u2013ULOQ)\n";
    if (result.precisionProfile) {
        out << "Profile:   " << profileRangeText(*result.precisionProfile, result.assayUnit) << "\n";
    }
    if (result.limits) {
        // Limits derived from blanks are in signal units, so they must not carry the assay unit
        // that the other sources get.
        out << "LOD / LOQ: " << formatSigFigs(result.limits->lod, 3) << " / " << formatSigFigs(result.limits->loq, 3)
            << (result.limits->source == "blanks" ? " (signal, from blanks)" : " " + result.assayUnit) << "\n";
    }
    if (result.amplificationEfficiencyPercent) {
        out << amplificationEfficiencyLine(*result.amplificationEfficiencyPercent) << "\n";
    }
    if (result.instrumentAgreement) {
        out << instrumentAgreementLine(*result.instrumentAgreement) << "\n";
    }
    out << "\nVerdict:   " << levelTag(result.qc.overall) << " \u2014 " << result.qc.headline << "\n";
    for (const auto& check : result.qc.checks) {
        out << "  [" << levelTag(check.level) << "] " << check.label << ": " << check.measured << " ("
            << check.threshold << ")";
        if (check.level != "pass") {
            out << " \u2014 " << check.remedy;
        }
        out << "\n";
    }
    if (!result.warnings.empty()) {
        out << "\nWarnings:\n";
        for (const auto& warning : result.warnings) {
            out << "  - " << warning << "\n";
        }
    }
    out << "\n" << unknownsHeading(result) << "\n";
    if (result.unknowns.empty()) {
        out << "  No unknown samples in the layout yet.\n";
        // Leaving here also skips the interval notes, which walk the same empty list.
        return;
    }
    std::vector<std::vector<std::string>> rows;
    // The heading goes in as an ordinary row so that it counts towards the widths. It also fixes
    // the number of columns: widths is sized from it and indexed by cell position, so no later row
    // may have more cells.
    rows.push_back({"Sample", "Wells", "Mean", "%CV", "Dil.", "Final (" + result.displayUnit + ")", "95 % CI"});
    for (const auto& u : result.unknowns) {
        const auto& stats = u.interp.replicateStats;
        rows.push_back({u.sampleId, text::join(u.wellLabels, ", "), formatSigFigs(stats.mean, 4),
                        stats.cv ? formatPercent(*stats.cv) : "\u2014", plainNumber(u.dilutionFactor),
                        finalCellText(u, result.displayUnit), intervalCell(u)});
    }
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], width(row[i]));
        }
    }
    for (const auto& row : rows) {
        out << " ";
        for (size_t i = 0; i < row.size(); ++i) {
            // Sample and Wells are left-aligned and the columns from index 2 on are right-aligned.
            // The last column is among these, so lines are not padded out with trailing spaces.
            out << " " << pad(row[i], widths[i], i >= 2);
        }
        out << "\n";
    }
    // Why an interval has an open limit, or none at all.
    bool noted = false;
    for (const auto& u : result.unknowns) {
        if (u.interp.interval95 && u.interp.interval95->note) {
            // The heading is printed together with the first note found, so a result without notes
            // gets no empty section.
            out << (noted ? "" : "\n95 % CI notes:\n") << "  " << u.sampleId << ": " << *u.interp.interval95->note
                << "\n";
            noted = true;
        }
    }
}

} // namespace kestrine::cli
