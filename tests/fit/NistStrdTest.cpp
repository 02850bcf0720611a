// Measures the solver on the NIST StRD nonlinear regression problems: from
// both certified starting points, with default options, no bounds and the
// numeric Jacobian, how many significant digits of the certified parameters
// it reaches (log relative error, capped at the 11 certified digits). The
// table is printed; the problems any sound solver handles are pinned.

#include "fit/CalibrationModel.h"
#include "fit/LevenbergMarquardt.h"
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

using Row = std::vector<double>; // y, x (Nelson: y, x1, x2)
using NistModel = std::function<double(const Row& row, const Vector& b)>;

const std::map<std::string, NistModel>& nistModels()
{
    using std::exp;
    static const double pi = std::numbers::pi;
    static const NistModel gauss = [](const Row& r, const Vector& b) {
        const double x = r[1];
        return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-(x - b[3]) * (x - b[3]) / (b[4] * b[4]))
            + b[5] * std::exp(-(x - b[6]) * (x - b[6]) / (b[7] * b[7]));
    };
    static const std::map<std::string, NistModel> models = {
        {"Misra1a", [](const Row& r, const Vector& b) { return b[0] * (1 - exp(-b[1] * r[1])); }},
        {"Chwirut2", [](const Row& r, const Vector& b) { return exp(-b[0] * r[1]) / (b[1] + b[2] * r[1]); }},
        {"Chwirut1", [](const Row& r, const Vector& b) { return exp(-b[0] * r[1]) / (b[1] + b[2] * r[1]); }},
        {"Lanczos3",
         [](const Row& r, const Vector& b) {
             return b[0] * exp(-b[1] * r[1]) + b[2] * exp(-b[3] * r[1]) + b[4] * exp(-b[5] * r[1]);
         }},
        {"Lanczos1",
         [](const Row& r, const Vector& b) {
             return b[0] * exp(-b[1] * r[1]) + b[2] * exp(-b[3] * r[1]) + b[4] * exp(-b[5] * r[1]);
         }},
        {"Lanczos2",
         [](const Row& r, const Vector& b) {
             return b[0] * exp(-b[1] * r[1]) + b[2] * exp(-b[3] * r[1]) + b[4] * exp(-b[5] * r[1]);
         }},
        {"Gauss1", gauss},
        {"Gauss2", gauss},
        {"Gauss3", gauss},
        {"DanWood", [](const Row& r, const Vector& b) { return b[0] * std::pow(r[1], b[1]); }},
        {"Misra1b", [](const Row& r, const Vector& b) { return b[0] * (1 - std::pow(1 + b[1] * r[1] / 2, -2)); }},
        {"Kirby2",
         [](const Row& r, const Vector& b) {
             const double x = r[1];
             return (b[0] + b[1] * x + b[2] * x * x) / (1 + b[3] * x + b[4] * x * x);
         }},
        {"Hahn1",
         [](const Row& r, const Vector& b) {
             const double x = r[1];
             return (b[0] + b[1] * x + b[2] * x * x + b[3] * x * x * x)
                 / (1 + b[4] * x + b[5] * x * x + b[6] * x * x * x);
         }},
        {"Nelson", [](const Row& r, const Vector& b) { return b[0] - b[1] * r[1] * exp(-b[2] * r[2]); }},
        {"MGH17",
         [](const Row& r, const Vector& b) { return b[0] + b[1] * exp(-r[1] * b[3]) + b[2] * exp(-r[1] * b[4]); }},
        {"Misra1c", [](const Row& r, const Vector& b) { return b[0] * (1 - std::pow(1 + 2 * b[1] * r[1], -0.5)); }},
        {"Misra1d", [](const Row& r, const Vector& b) { return b[0] * b[1] * r[1] / (1 + b[1] * r[1]); }},
        {"Roszman1",
         [](const Row& r, const Vector& b) { return b[0] - b[1] * r[1] - std::atan(b[2] / (r[1] - b[3])) / pi; }},
        {"ENSO",
         [](const Row& r, const Vector& b) {
             const double x = r[1];
             return b[0] + b[1] * std::cos(2 * pi * x / 12) + b[2] * std::sin(2 * pi * x / 12)
                 + b[4] * std::cos(2 * pi * x / b[3]) + b[5] * std::sin(2 * pi * x / b[3])
                 + b[7] * std::cos(2 * pi * x / b[6]) + b[8] * std::sin(2 * pi * x / b[6]);
         }},
        {"MGH09",
         [](const Row& r, const Vector& b) {
             const double x = r[1];
             return b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]);
         }},
        {"Thurber",
         [](const Row& r, const Vector& b) {
             const double x = r[1];
             return (b[0] + b[1] * x + b[2] * x * x + b[3] * x * x * x)
                 / (1 + b[4] * x + b[5] * x * x + b[6] * x * x * x);
         }},
        {"BoxBOD", [](const Row& r, const Vector& b) { return b[0] * (1 - exp(-b[1] * r[1])); }},
        {"Rat42", [](const Row& r, const Vector& b) { return b[0] / (1 + exp(b[1] - b[2] * r[1])); }},
        {"MGH10", [](const Row& r, const Vector& b) { return b[0] * exp(b[1] / (r[1] + b[2])); }},
        {"Eckerle4",
         [](const Row& r, const Vector& b) {
             const double z = (r[1] - b[2]) / b[1];
             return (b[0] / b[1]) * exp(-0.5 * z * z);
         }},
        {"Rat43",
         [](const Row& r, const Vector& b) { return b[0] / std::pow(1 + exp(b[1] - b[2] * r[1]), 1 / b[3]); }},
        {"Bennett5", [](const Row& r, const Vector& b) { return b[0] * std::pow(b[1] + r[1], -1 / b[2]); }},
    };
    return models;
}

struct Dataset {
    std::string name;
    std::string difficulty;
    std::vector<Row> rows;
    Vector start1;
    Vector start2;
    Vector certified;
};

Vector toVector(const Json& array)
{
    Vector out;
    for (const Json& v : array) {
        out.push_back(v.get<double>());
    }
    return out;
}

std::vector<Row> readRows(const std::string& file, int firstLine, int lastLine)
{
    std::istringstream text(test::readFileBytes(test::fixturePath("nist-strd/" + file)));
    std::vector<Row> rows;
    std::string line;
    for (int number = 1; std::getline(text, line); ++number) {
        if (number < firstLine || number > lastLine) {
            continue;
        }
        Row row;
        const char* p = line.c_str();
        char* end = nullptr;
        for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
            row.push_back(v);
            p = end;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<Dataset> loadDatasets()
{
    const Json index = parseJson(test::readFileBytes(test::fixturePath("nist-strd/index.json")));
    std::vector<Dataset> out;
    for (const Json& entry : index.at("datasets")) {
        if (entry.at("start1").is_null()) {
            continue; // the linear files
        }
        Dataset d;
        d.name = entry.at("name").get<std::string>();
        d.difficulty = entry.at("difficulty").get<std::string>();
        d.rows = readRows(entry.at("file").get<std::string>(), entry.at("data_lines")[0].get<int>(),
                          entry.at("data_lines")[1].get<int>());
        d.start1 = toVector(entry.at("start1"));
        d.start2 = toVector(entry.at("start2"));
        d.certified = toVector(entry.at("certified_values"));
        out.push_back(std::move(d));
    }
    return out;
}

// Significant digits of agreement (log relative error), 0 to 11.
double agreementDigits(double estimate, double certified)
{
    if (!std::isfinite(estimate)) {
        return 0;
    }
    if (estimate == certified) {
        return 11;
    }
    const double lre = -std::log10(std::fabs(estimate - certified) / std::fabs(certified));
    return std::clamp(lre, 0.0, 11.0);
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

Measurement solve(const Dataset& d, const Vector& start, bool relativeStep = false)
{
    const NistModel& model = nistModels().at(d.name);
    const bool logResponse = d.name == "Nelson";
    LmProblem problem;
    for (std::size_t i = 0; i < d.rows.size(); ++i) {
        problem.xs.push_back(static_cast<double>(i)); // the point's row; the model reads its predictors
        problem.ys.push_back(logResponse ? std::log(d.rows[i][0]) : d.rows[i][0]);
    }
    const std::vector<Row>* rows = &d.rows;
    problem.fn = [rows, &model](double x, const Vector& b) { return model((*rows)[static_cast<std::size_t>(x)], b); };
    problem.initialParams = start;
    if (relativeStep) {
        problem.jacobian = [fn = problem.fn](double x, const Vector& b) { return relativeStepGradient(fn, x, b); };
    }
    Measurement m;
    m.result = levenbergMarquardt(problem);
    m.minDigits = 11;
    for (std::size_t i = 0; i < d.certified.size(); ++i) {
        m.minDigits = std::min(m.minDigits, agreementDigits(m.result.params[i], d.certified[i]));
    }
    return m;
}

std::vector<Row> linearRows(const std::string& name)
{
    const Json index = parseJson(test::readFileBytes(test::fixturePath("nist-strd/index.json")));
    for (const Json& entry : index.at("datasets")) {
        if (entry.at("name") == name) {
            return readRows(entry.at("file").get<std::string>(), entry.at("data_lines")[0].get<int>(),
                            entry.at("data_lines")[1].get<int>());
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
    const std::vector<Dataset> datasets = loadDatasets();
    ASSERT_EQ(datasets.size(), 27U);
    // Problems that any sound Levenberg-Marquardt solver gets from both starts.
    const std::map<std::string, double> pinned = {
        {"Misra1a", 6}, {"Chwirut2", 6}, {"Chwirut1", 6}, {"DanWood", 6}, {"Misra1b", 6},
        {"Misra1c", 6}, {"Misra1d", 6},  {"Kirby2", 4},   {"Nelson", 6}, {"Gauss1", 8},
        {"Gauss2", 8},  {"Gauss3", 8},   {"Roszman1", 5},
    };
    std::printf("%-9s %-8s | %-8s %4s %6s | %-8s %4s %6s | relative-step Jacobian: digits 1, 2\n", "problem",
                "level", "start1", "iter", "digits", "start2", "iter", "digits");
    for (const Dataset& d : datasets) {
        const Measurement one = solve(d, d.start1);
        const Measurement two = solve(d, d.start2);
        auto tag = [](const LmResult& r) {
            if (!r.converged) {
                return r.reason.rfind("Reached", 0) == 0 ? "limit" : (r.reason.rfind("Lambda", 0) == 0 ? "lambda" : "singular");
            }
            return r.reason.rfind("Gradient", 0) == 0 ? "grad" : (r.reason.rfind("Param", 0) == 0 ? "step" : "chi2");
        };
        const double relOne = solve(d, d.start1, true).minDigits;
        const double relTwo = solve(d, d.start2, true).minDigits;
        std::printf("%-9s %-8s | %-8s %4d %6.1f | %-8s %4d %6.1f | %4.1f %4.1f\n", d.name.c_str(),
                    d.difficulty.c_str(), tag(one.result), one.result.iterations, one.minDigits, tag(two.result),
                    two.result.iterations, two.minDigits, relOne, relTwo);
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
    const double pontiusDigits = std::min({agreementDigits(pontius.c, 0.673565789473684E-03),
                                           agreementDigits(pontius.b, 0.732059160401003E-06),
                                           agreementDigits(pontius.a, -0.316081871345029E-14)});
    std::printf("Norris linearRegression: %.1f digits; Pontius quadraticRegression: %.1f digits\n", norrisDigits,
                pontiusDigits);
    EXPECT_GE(norrisDigits, 10);
    EXPECT_GE(pontiusDigits, 5);
}
