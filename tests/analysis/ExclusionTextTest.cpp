/*
 * Tests how manually excluded wells are described and what leaving them out does to a result. The
 * first test checks the text helpers on hand-made values; the others run the ELISA demo through
 * analyzeQuant with wells flagged in the plate layout. The flag changes the numbers, while the
 * reason and time add text to the trace and the report. A baseline is analyzed before the layout
 * is edited, because the later runs are compared with it.
 */
#include "analysis/ExclusionText.h"
#include "analysis/Quantitation.h"
#include "analysis/Report.h"
#include "analysis/ResultCells.h"
#include "model/DemoWorkbooks.h"
#include "plate/PlateFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace kestrine {
namespace {

TEST(ExclusionText, TimeAndNoteForms)
{
    // A time ending in Z is cut to the minute, so 02:51:13 becomes 02:51 UTC. The form with an
    // offset comes back unchanged, which avoids labelling a local time as UTC.
    const struct {
        const char* at;
        const char* time;
    } times[] = {
        {"2027-01-05T02:51:13.000Z", "2027-01-05 02:51 UTC"},
        {"2027-01-05T02:51:13Z", "2027-01-05 02:51 UTC"},
        {"", ""},
        {"yesterday", "yesterday"}, // not a stored time: shown as it is
        {"2027-01-05T02:51:13+01:00", "2027-01-05T02:51:13+01:00"},
    };
    for (const auto& t : times) {
        EXPECT_EQ(exclusionTimeText(t.at), t.time) << t.at;
    }
    // The index and the label name the same well: A7 is 6, and C7 is 2 * 12 + 6 = 30. The second
    // exclusion has an empty time, so its texts carry the reason without a comma or brackets for a
    // time.
    const ReasonedExclusion a{6, "A7", {"outlier", "2027-01-05T02:51:13.000Z"}};
    const ReasonedExclusion b{30, "C7", {"smudged lid", ""}};
    EXPECT_EQ(exclusionNotes({a, b}), "A7 (outlier, 2027-01-05 02:51 UTC), C7 (smudged lid)");
    EXPECT_EQ(exclusionLine(a), "A7 excluded: outlier (2027-01-05 02:51 UTC).");
    EXPECT_EQ(exclusionLine(b), "C7 excluded: smudged lid.");
}

// Holds a private copy of the ELISA plate and config plus one standard and one unknown replicate
// to exclude. GoogleTest builds a new fixture for each test, so edits to the layout do not reach
// the next one.
class ExcludedDemo : public ::testing::Test {
protected:
    ExcludedDemo()
    {
        const Workbook demo = buildDemoWorkbooks().elisa;
        plate = demo.plates.at(0);
        config = demo.analyses.at(0).config;
        // Takes the first standard and the first unknown met in the layout. The index -1 means not
        // found yet; the < 0 checks keep later wells from replacing the first.
        for (const auto& [well, spec] : plate.layout.assignments) {
            if (spec.role == "standard" && standard < 0) {
                standard = well;
            }
            if (spec.role == "unknown" && replicate < 0) {
                replicate = well;
                sample = spec.sampleId.value_or("");
            }
        }
    }

    // The returned reference points into result, which has to outlive it. A missing id throws,
    // because ASSERT macros cannot be used in a function that returns a value.
    const UnknownSample& unknown(const QuantResult& result, const std::string& id) const
    {
        for (const UnknownSample& u : result.unknowns) {
            if (u.sampleId == id) {
                return u;
            }
        }
        throw std::runtime_error("no unknown " + id);
    }

    Plate plate;
    QuantConfig config;
    int standard = -1;
    int replicate = -1;
    std::string sample;
};

TEST_F(ExcludedDemo, TheTraceAndTheReportNameEachWellWithItsReasonAndTime)
{
    ASSERT_GE(standard, 0);
    ASSERT_GE(replicate, 0);
    // The baseline has to be taken before the flags are set, since the same plate is edited in
    // place.
    const QuantResult before = analyzeQuant(plate, config);

    // Excluded without a reason: the texts are those of a plain exclusion.
    plate.layout.assignments.at(standard).excluded = true;
    plate.layout.assignments.at(replicate).excluded = true;
    const QuantResult plain = analyzeQuant(plate, config);
    EXPECT_EQ(traceText(unknown(plain, sample).interp.trace).find("without"), std::string::npos);
    const std::vector<std::string> plainLines = exclusionLines(plate, plain);
    ASSERT_FALSE(plainLines.empty());
    EXPECT_EQ(plainLines.front(), "2 well(s) manually excluded from analysis.");
    // Each is named, and said to have no reason.
    EXPECT_EQ(std::count_if(plainLines.begin(), plainLines.end(),
                            [](const std::string& l) { return l.ends_with(" excluded: no reason recorded."); }),
              2);

    // With reasons: the same numbers, and the notes.
    plate.layout.assignments.at(standard).exclusion = WellExclusion{"pipetting error", "2027-01-05T02:51:13.000Z"};
    plate.layout.assignments.at(replicate).exclusion = WellExclusion{"bubble", "2027-01-05T02:52:40.000Z"};
    const QuantResult reasoned = analyzeQuant(plate, config);
    // Exact equality, as a reason must not touch the numbers. The next check shows that leaving
    // out the standard did move the fit, so the equality is not trivial.
    EXPECT_EQ(reasoned.fit.params, plain.fit.params);
    EXPECT_NE(reasoned.fit.params, before.fit.params);
    const std::string standardLabel = indexToLabel(standard, plate.format);
    const std::string replicateLabel = indexToLabel(replicate, plate.format);

    const UnknownSample& affected = unknown(reasoned, sample);
    // Guards the indexing below: step 0 is the mean, where a missing replicate is named, and step
    // 2 is the inversion, where a missing standard is named.
    ASSERT_GE(affected.interp.trace.size(), 3u);
    EXPECT_EQ(affected.interp.finalConcentration, unknown(plain, sample).interp.finalConcentration);
    const std::string& mean = affected.interp.trace[0].substituted;
    EXPECT_NE(mean.find(", without " + replicateLabel + " (bubble, 2027-01-05 02:52 UTC)"), std::string::npos) << mean;
    const std::string& invert = affected.interp.trace[2].substituted;
    EXPECT_NE(invert.find("; the curve without " + standardLabel + " (pipetting error, 2027-01-05 02:51 UTC)"),
              std::string::npos)
        << invert;
    // Another unknown names the standard only: its own replicates are all there.
    for (const UnknownSample& other : reasoned.unknowns) {
        // Unknowns with a shorter trace are skipped, as they have no step 2 to read. One other
        // unknown is enough, hence the break.
        if (other.sampleId != sample && other.interp.trace.size() >= 3) {
            EXPECT_EQ(other.interp.trace[0].substituted.find("without"), std::string::npos);
            EXPECT_NE(other.interp.trace[2].substituted.find("the curve without " + standardLabel), std::string::npos);
            break;
        }
    }

    const std::vector<std::string> lines = exclusionLines(plate, reasoned);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "2 well(s) manually excluded from analysis.");
    // The wells are listed by rising index after the headline, so the lower of the two comes
    // first, whichever kind it is.
    const std::string first = standard < replicate ? standardLabel : replicateLabel;
    EXPECT_EQ(lines[1], first + " excluded: "
                            + (standard < replicate ? "pipetting error (2027-01-05 02:51 UTC)."
                                                    : "bubble (2027-01-05 02:52 UTC)."));
}

TEST_F(ExcludedDemo, AnExcludedWellIsNeverOfferedForExclusionAgain)
{
    const QuantResult before = analyzeQuant(plate, config);
    std::optional<int> offered;
    for (const FitDiagnosis& d : before.diagnoses) {
        // Keeps the last diagnosis that names a well; diagnoses without one leave the earlier
        // choice in place.
        offered = d.well ? d.well : offered;
    }
    ASSERT_TRUE(offered); // the demo's standards hold one far from the curve
    // The ELISA warning names D1, index 36. With it flagged, D2 is the one replicate left at that
    // level, so there is no farthest one to speak of.
    plate.layout.assignments.at(*offered).excluded = true;
    const QuantResult after = analyzeQuant(plate, config);
    for (const FitDiagnosis& d : after.diagnoses) {
        // Compares two optionals. Since offered holds a value, a diagnosis that names no well
        // passes.
        EXPECT_NE(d.well, offered) << d.sentence;
        // Its level has one replicate left: the sentence does not call it the farthest.
        EXPECT_EQ(d.sentence.find("the farthest of its replicates"), std::string::npos) << d.sentence;
    }
    // The heat map still shows the excluded well's signal.
    EXPECT_EQ(after.signalByWell.at(*offered), before.signalByWell.at(*offered));
}

} // namespace
} // namespace kestrine
