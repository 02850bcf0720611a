/*
 * Pins the exact text of the tab-separated unknowns table, from column order to number format,
 * using rows made by a small builder.
 */
#include "analysis/UnknownsTsv.h"
#include "support/TestSupport.h"

namespace kestrine {
namespace {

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

TEST(UnknownsTsv, HeaderAndRows)
{
    QuantResult r;
    EXPECT_EQ(unknownsTsv(r), "sample\twells\tmean\tsd\tcv_percent\tdilution\tfinal_concentration\tunit\tflag");
    // Precision varies with size: 0.0123456 is cut to four decimals (0.0123), while 431.26 keeps
    // one (431.3). S2 has no sd, cv or final value; those fields stay empty but their tabs remain,
    // so later columns don't shift. Rows are joined by newlines with none after the last.
    r.unknowns.push_back(unknown("S1", {"B5", "B6"}, 0.123456, 0.0123456, 10.0051, 2, 431.26, "inRange"));
    r.unknowns.push_back(unknown("S2", {"C1"}, 1.5, std::nullopt, std::nullopt, 0.5, std::nullopt, "aboveULOQ"));
    EXPECT_EQ(unknownsTsv(r),
              "sample\twells\tmean\tsd\tcv_percent\tdilution\tfinal_concentration\tunit\tflag\n"
              "S1\tB5 B6\t0.1235\t0.0123\t10.01\t2\t431.3\t\u00B5g/mL\tinRange\n"
              "S2\tC1\t1.500\t\t\t0.5\t\t\u00B5g/mL\taboveULOQ");
}

} // namespace
} // namespace kestrine
