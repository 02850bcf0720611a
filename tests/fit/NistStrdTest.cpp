// Measures the solver on the NIST StRD nonlinear regression problems: from
// both certified starting points, with default options, no bounds and the
// numeric Jacobian, how many significant digits of the certified parameters
// it reaches (log relative error, capped at the 11 certified digits), and
// what the fit reaches when it is continued from there. The table is printed;
// the problems any sound solver handles are pinned, and every continued fit.

#include "fit/CalibrationModel.h"
#include "fit/LevenbergMarquardt.h"
#include "fit/NistReference.h"
#include "util/Json.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

using namespace kestrine;

namespace {

using nist::agreementDigits;
using nist::Row;

std::vector<nist::Problem> loadAll()
{
    return nist::loadProblems(
        test::readFileBytes(test::fixturePath("nist-strd/index.json")),
        [](const std::string& file) { return test::readFileBytes(test::fixturePath("nist-strd/" + file)); });
}

std::vector<nist::Problem> loadDatasets()
{
    std::vector<nist::Problem> out;
    for (nist::Problem& problem : loadAll()) {
        if (!problem.start1.empty()) { // the linear files have no starts
            out.push_back(std::move(problem));
        }
    }
    return out;
}

struct Measurement {
    double minDigits = 0;
    LmResult result;
};

// Central differences with a step relative to each parameter, for comparison
// with the solver's own gradient, whose step never falls below 1e-6.
Vector relativeStepGradient(const ModelFunction& fn, double x, const Vector& p)
{
    Vector g(p.size());
    Vector shifted = p;
    for (std::size_t a = 0; a < p.size(); ++a) {
        const double h = p[a] == 0 ? 1e-8 : 1e-6 * std::fabs(p[a]);
        shifted[a] = p[a] + h;
        const double plus = fn(x, shifted);
        shifted[a] = p[a] - h;
        const double minus = fn(x, shifted);
        shifted[a] = p[a];
        g[a] = (plus - minus) / (2 * h);
    }
    return g;
}

Measurement solve(const nist::Problem& d, const Vector& start, bool relativeStep = false)
{
    nist::JacobianFactory jacobian;
    if (relativeStep) {
        jacobian = [](const ModelFunction& fn) {
            return JacobianFunction([fn](double x, const Vector& b) { return relativeStepGradient(fn, x, b); });
        };
    }
    const nist::NonlinearOutcome outcome = nist::solveNonlinear(d, start, jacobian);
    return {outcome.digits, outcome.result};
}

std::vector<Row> linearRows(const std::string& name)
{
    for (const nist::Problem& problem : loadAll()) {
        if (problem.name == name) {
            return problem.rows;
        }
    }
    return {};
}

std::vector<DataPoint> points(const std::vector<Row>& rows)
{
    std::vector<DataPoint> out;
    for (const Row& r : rows) {
        out.push_back({r[1], r[0]});
    }
    return out;
}

} // namespace

TEST(NistStrd, SolverDigitsOfCertifiedParameters)
{
    const std::vector<nist::Problem> datasets = loadDatasets();
    ASSERT_EQ(datasets.size(), 27U);
    // Problems that any sound Levenberg-Marquardt solver gets from both starts.
    const std::map<std::string, double> pinned = {
        {"Misra1a", 6}, {"Chwirut2", 6}, {"Chwirut1", 6}, {"DanWood", 6}, {"Misra1b", 6},
        {"Misra1c", 6}, {"Misra1d", 6},  {"Kirby2", 4},   {"Nelson", 6},  {"Gauss1", 8},
        {"Gauss2", 8},  {"Gauss3", 8},   {"Roszman1", 5},
    };
    std::printf("%-9s %-8s | %-8s %4s %6s | %-8s %4s %6s | relative-step Jacobian: digits 1, 2 | continued: "
                "converged, iterations, digits from start 1 | from start 2\n",
                "problem", "level", "start1", "iter", "digits", "start2", "iter", "digits");
    for (const nist::Problem& d : datasets) {
        const Measurement one = solve(d, d.start1);
        const Measurement two = solve(d, d.start2);
        auto tag = [](const LmResult& r) {
            if (!r.converged) {
                return r.reason.rfind("Reached", 0) == 0 ? "limit"
                                                         : (r.reason.rfind("Lambda", 0) == 0 ? "lambda" : "singular");
            }
            return r.reason.rfind("Gradient", 0) == 0 ? "grad" : (r.reason.rfind("Param", 0) == 0 ? "step" : "chi2");
        };
        const double relOne = solve(d, d.start1, true).minDigits;
        const double relTwo = solve(d, d.start2, true).minDigits;
        const nist::NonlinearOutcome refOne = nist::solveNonlinearRefined(d, d.start1);
        const nist::NonlinearOutcome refTwo = nist::solveNonlinearRefined(d, d.start2);
        std::printf("%-9s %-8s | %-8s %4d %6.1f | %-8s %4d %6.1f | %4.1f %4.1f | %-3s %4d %4.1f | %-3s %4d %4.1f\n",
                    d.name.c_str(), d.difficulty.c_str(), tag(one.result), one.result.iterations, one.minDigits,
                    tag(two.result), two.result.iterations, two.minDigits, relOne, relTwo,
                    refOne.refined->converged ? "yes" : "no", refOne.refined->iterations, refOne.refinedDigits,
                    refTwo.refined->converged ? "yes" : "no", refTwo.refined->iterations, refTwo.refinedDigits);
        {
            // Continued from where the run stopped: 6 digits from the second
            // start, and from the first either 6 or a fit that says it did not converge.
            SCOPED_TRACE(d.name + " continued");
            EXPECT_GE(refTwo.refinedDigits, 6);
            EXPECT_TRUE(refTwo.refined->converged) << refTwo.refined->reason;
            if (refOne.refinedDigits < 6) {
                EXPECT_FALSE(refOne.refined->converged) << refOne.refined->reason;
            }
        }
        const auto pin = pinned.find(d.name);
        if (pin != pinned.end()) {
            SCOPED_TRACE(d.name);
            EXPECT_GE(one.minDigits, pin->second);
            EXPECT_GE(two.minDigits, pin->second);
        }
    }
}

TEST(NistStrd, ClosedFormRegressions)
{
    // Norris: y = B0 + B1·x.
    const LinearCoefficients norris = linearRegression(points(linearRows("Norris")));
    const double norrisDigits = std::min(agreementDigits(norris.intercept, -0.262323073774029),
                                         agreementDigits(norris.slope, 1.00211681802045));
    // Pontius: y = B0 + B1·x + B2·x² (ill-conditioned normal equations).
    const QuadraticCoefficients pontius = quadraticRegression(points(linearRows("Pontius")));
    const double pontiusDigits =
        std::min({agreementDigits(pontius.c, 0.673565789473684E-03), agreementDigits(pontius.b, 0.732059160401003E-06),
                  agreementDigits(pontius.a, -0.316081871345029E-14)});
    std::printf("Norris linearRegression: %.1f digits; Pontius quadraticRegression: %.1f digits\n", norrisDigits,
                pontiusDigits);
    EXPECT_GE(norrisDigits, 10);
    EXPECT_GE(pontiusDigits, 5);
}
