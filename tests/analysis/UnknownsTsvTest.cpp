/*
 * Fixes the tab-separated export of unknowns: its header, the rounding of each column and what
 * stands in place of a missing value. Rows are built by a helper that sets the common fields; the
 * tests then add the interval and the concentration before dilution to the row just pushed. Absent
 * values leave empty cells, so the columns stay in place.
 */
#include "analysis/UnknownsTsv.h"
#include "support/TestSupport.h"

namespace kestrine {
namespace {

// Leaves the interval and the concentration before dilution unset, so a test has to add them after
// pushing the row.
UnknownSample unknown(const std::string& id, std::vector<std::string> labels, double mean, std::optional<double> sd,
                      std::optional<double> cv, double dilution, std::optional<double> final, const char* flag)
{
    UnknownSample u;
    u.sampleId = id;
    u.wellLabels = std::move(labels);
    u.dilutionFactor = dilution;
    u.interp.replicateStats.mean = mean;
    u.interp.replicateStats.sd = sd;
    u.interp.replicateStats.cv = cv;
    u.interp.finalConcentration = final;
    u.interp.displayUnit = "\u00B5g/mL";
    u.interp.rangeFlag = flag;
    return u;
}

constexpr const char* kHeader = "sample\twells\tmean\tsd\tcv_percent\tdilution\tfinal_concentration\tunit\tflag"
                                "\tci95_lower\tci95_upper\tconcentration_before_dilution";

TEST(UnknownsTsv, HeaderAndRows)
{
    QuantResult r;
    // Without unknowns the text is the header alone, with no line break after it.
    EXPECT_EQ(unknownsTsv(r), kHeader);
    r.unknowns.push_back(unknown("S1", {"B5", "B6"}, 0.123456, 0.0123456, 10.0051, 2, 431.26, "inRange"));
    r.unknowns.back().interp.interpolatedAssayUnit = 215.63;
    r.unknowns.back().interp.interval95 = ConcentrationInterval{401.04, 462.9, std::nullopt};
    // Has no final concentration, and its last column stays empty although 2500 is set on the next
    // line.
    r.unknowns.push_back(unknown("S2", {"C1"}, 1.5, std::nullopt, std::nullopt, 0.5, std::nullopt, "aboveULOQ"));
    r.unknowns.back().interp.interpolatedAssayUnit = 2500;
    // Means and concentrations take four figures and the SD three: 431.26 becomes 431.3 and
    // 0.0123456 becomes 0.0123. Wells are separated by spaces, as a tab would split the column.
    EXPECT_EQ(unknownsTsv(r),
              std::string(kHeader)
                  + "\n"
                    "S1\tB5 B6\t0.1235\t0.0123\t10.01\t2\t431.3\t\u00B5g/mL\tinRange\t401.0\t462.9\t215.6\n"
                    "S2\tC1\t1.500\t\t\t0.5\t\t\u00B5g/mL\taboveULOQ\t\t\t");
}

TEST(UnknownsTsv, IntervalColumnsReadApartAndNameOpenLimits)
{
    QuantResult r;
    // Limits that agree to 4 figures get as many more as they need, and the
    // concentration is written to the same figures.
    r.unknowns.push_back(unknown("S1", {"A1"}, 0.5, std::nullopt, std::nullopt, 1, 1220.31, "inRange"));
    r.unknowns.back().interp.interval95 = ConcentrationInterval{1220.04, 1220.38, std::nullopt};
    // An open limit is named by its side; without an interval both are empty.
    r.unknowns.push_back(unknown("S2", {"A2"}, 0.1, std::nullopt, std::nullopt, 1, 3.2, "inRange"));
    ConcentrationInterval open{std::nullopt, 5.5, "open"};
    open.lowerOpen = OpenLimit::belowLowest;
    r.unknowns.back().interp.interval95 = open;
    ConcentrationInterval none;
    // An interval that is present but marked as not computed must read as empty, not as an open
    // limit.
    none.computed = false;
    r.unknowns.push_back(unknown("S3", {"A3"}, 0.1, std::nullopt, std::nullopt, 1, 3.2, "inRange"));
    r.unknowns.back().interp.interval95 = none;
    const std::string tsv = unknownsTsv(r);
    EXPECT_NE(tsv.find("\t1220.3\t\u00B5g/mL\tinRange\t1220.0\t1220.4\t"), std::string::npos) << tsv;
    EXPECT_NE(tsv.find("\tinRange\t< LLOQ\t5.500\t"), std::string::npos) << tsv;
    EXPECT_NE(tsv.find("S3\tA3\t0.1000\t\t\t1\t3.200\t\u00B5g/mL\tinRange\t\t\t"), std::string::npos) << tsv;
}

} // namespace
} // namespace kestrine
