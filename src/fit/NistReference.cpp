// Models and reading of the NIST StRD regression problems.

#include "fit/NistReference.h"

#include "fit/BoundedRefinement.h"

#include "util/Error.h"
#include "util/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <sstream>

namespace kestrine::nist {

namespace {

// JSON null or any other value that is not an array gives an empty vector instead of an error, so
// a problem without starting values ends up with an empty start vector.
Vector toVector(const Json& array)
{
    Vector out;
    if (array.is_array()) {
        for (const Json& v : array) {
            out.push_back(v.get<double>());
        }
    }
    return out;
}

// Lines are counted from 1 and both limits are inclusive. A row holds as many numbers as its line
// starts with; row lengths are not compared, and the models index a row without a check, so the
// chosen range must cover data lines that carry the response and each predictor.
std::vector<Row> readRows(const std::string& text, int firstLine, int lastLine)
{
    std::istringstream lines(text);
    std::vector<Row> rows;
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (number < firstLine || number > lastLine) {
            continue;
        }
        Row row;
        const char* p = line.c_str();
        char* end = nullptr;
        // strtod skips leading blanks and leaves end at p when it finds no number, which ends the
        // loop at the line's end or at the first other text: "1.5 2 abc" gives {1.5, 2}. A line
        // that starts with text or is blank therefore adds no row.
        for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
            row.push_back(v);
            p = end;
        }
        if (!row.empty()) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// An exponential decay plus two Gaussian peaks with centres b[3] and b[6] and widths b[4] and
// b[7]. At x = b[3] the first peak adds its full height b[2].
double gauss(const Row& r, const Vector& b)
{
    const double x = r[1];
    return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-(x - b[3]) * (x - b[3]) / (b[4] * b[4]))
           + b[5] * std::exp(-(x - b[6]) * (x - b[6]) / (b[7] * b[7]));
}

double threeExponentials(const Row& r, const Vector& b)
{
    return b[0] * std::exp(-b[1] * r[1]) + b[2] * std::exp(-b[3] * r[1]) + b[4] * std::exp(-b[5] * r[1]);
}

double chwirut(const Row& r, const Vector& b)
{
    return std::exp(-b[0] * r[1]) / (b[1] + b[2] * r[1]);
}

// The denominator's constant is fixed at 1. With a free constant, scaling numerator and
// denominator together would give the same curve, and the parameters would have no unique
// solution.
double cubicRatio(const Row& r, const Vector& b)
{
    const double x = r[1];
    return (b[0] + b[1] * x + b[2] * x * x + b[3] * x * x * x) / (1 + b[4] * x + b[5] * x * x + b[6] * x * x * x);
}

// Zero at r[1] = 0 and, for positive b[1], levelling off at b[0] as r[1] grows.
double saturation(const Row& r, const Vector& b)
{
    return b[0] * (1 - std::exp(-b[1] * r[1]));
}

// The table is built on the first call and lives until the program ends, so pointers to its
// entries stay valid. Names must match exactly, including case.
const std::map<std::string, Model>& models()
{
    using std::exp;
    // Static storage lets the lambdas below use pi without capturing it.
    static const double pi = std::numbers::pi;
    static const std::map<std::string, Model> table = {
        {"Misra1a", saturation},
        {"Chwirut2", chwirut},
        {"Chwirut1", chwirut},
        {"Lanczos3", threeExponentials},
        {"Lanczos1", threeExponentials},
        {"Lanczos2", threeExponentials},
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
        {"Hahn1", cubicRatio},
        {"Nelson", [](const Row& r, const Vector& b) { return b[0] - b[1] * r[1] * exp(-b[2] * r[2]); }},
        {"MGH17",
         [](const Row& r, const Vector& b) { return b[0] + b[1] * exp(-r[1] * b[3]) + b[2] * exp(-r[1] * b[4]); }},
        {"Misra1c", [](const Row& r, const Vector& b) { return b[0] * (1 - std::pow(1 + 2 * b[1] * r[1], -0.5)); }},
        {"Misra1d", [](const Row& r, const Vector& b) { return b[0] * b[1] * r[1] / (1 + b[1] * r[1]); }},
        {"Roszman1",
         [](const Row& r, const Vector& b) { return b[0] - b[1] * r[1] - std::atan(b[2] / (r[1] - b[3])) / pi; }},
        {"ENSO",
         [](const Row& r, const Vector& b) {
             // The first cycle has the fixed period 12, while b[3] and b[6] are fitted periods of
             // the other two. As they stand in divisors inside the cosines and sines, the model is
             // nonlinear in them.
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
        {"Thurber", cubicRatio},
        {"BoxBOD", saturation},
        {"Rat42", [](const Row& r, const Vector& b) { return b[0] / (1 + exp(b[1] - b[2] * r[1])); }},
        {"MGH10", [](const Row& r, const Vector& b) { return b[0] * exp(b[1] / (r[1] + b[2])); }},
        {"Eckerle4",
         [](const Row& r, const Vector& b) {
             // At r[1] = b[2] z is 0 and the peak has its height b[0] / b[1]; b[1] sets the width
             // as well as the height.
             const double z = (r[1] - b[2]) / b[1];
             return (b[0] / b[1]) * exp(-0.5 * z * z);
         }},
        {"Rat43", [](const Row& r, const Vector& b) { return b[0] / std::pow(1 + exp(b[1] - b[2] * r[1]), 1 / b[3]); }},
        {"Bennett5", [](const Row& r, const Vector& b) { return b[0] * std::pow(b[1] + r[1], -1 / b[2]); }},
    };
    return table;
}

} // namespace

// Problems keep the order of the index, and `fileText` is called once per entry. The keys are read
// with at(), so they must be present; a start value may still be something other than an array,
// which toVector turns into an empty vector.
std::vector<Problem> loadProblems(std::string_view indexJson,
                                  const std::function<std::string(const std::string& file)>& fileText)
{
    const Json index = parseJson(indexJson);
    const Json* datasets = jsonMember(index, "datasets");
    if (!datasets || !datasets->is_array()) {
        fail("The NIST reference index lists no data sets.");
    }
    std::vector<Problem> problems;
    for (const Json& entry : *datasets) {
        Problem problem;
        problem.name = entry.at("name").get<std::string>();
        problem.difficulty = entry.at("difficulty").get<std::string>();
        const Json& lines = entry.at("data_lines");
        // The two entries of data_lines are the first and last line of the observations, in the
        // counting of readRows.
        problem.rows = readRows(fileText(entry.at("file").get<std::string>()), lines.at(0).get<int>(),
                                lines.at(1).get<int>());
        problem.start1 = toVector(entry.at("start1"));
        problem.start2 = toVector(entry.at("start2"));
        problem.certified = toVector(entry.at("certified_values"));
        problems.push_back(std::move(problem));
    }
    return problems;
}

const Model* modelOf(const std::string& name)
{
    const auto it = models().find(name);
    return it == models().end() ? nullptr : &it->second;
}

double agreementDigits(double estimate, double certified, double cap)
{
    if (!std::isfinite(estimate)) {
        return 0;
    }
    // Needed for a certified value of 0 that is met exactly: the quotient below would be 0/0, and
    // the NaN would pass through the clamp.
    if (estimate == certified) {
        return cap;
    }
    // An estimate of 2.0002 for a certified 2 has a relative error of 1e-4 and so 4 digits. An
    // error larger than the certified value itself gives a negative number, which the clamp raises
    // to 0.
    const double lre = -std::log10(std::fabs(estimate - certified) / std::fabs(certified));
    return std::clamp(lre, 0.0, cap);
}

namespace {

// The model function of LmProblem takes a single x, but a row may have several predictors, so x
// carries the row's index and the function looks the row up. The result points into problem.rows:
// `problem` must outlive it and its rows must not change meanwhile.
LmProblem nistProblem(const Problem& problem, const Vector& start)
{
    const Model* model = modelOf(problem.name);
    if (!model) {
        fail("No model for the NIST problem " + problem.name + ".");
    }
    // The Nelson formula in the table yields the logarithm of the response, so the observations
    // have to be put on the same scale, which requires positive responses.
    const bool logResponse = problem.name == "Nelson";
    LmProblem lm;
    for (std::size_t i = 0; i < problem.rows.size(); ++i) {
        lm.xs.push_back(static_cast<double>(i)); // the row's position; the model reads its predictors
        lm.ys.push_back(logResponse ? std::log(problem.rows[i][0]) : problem.rows[i][0]);
    }
    const std::vector<Row>* rows = &problem.rows;
    // The index survives the trip through double exactly, as integers up to 2^53 do, so the cast
    // back finds the same row.
    lm.fn = [rows, model](double x, const Vector& b) { return (*model)((*rows)[static_cast<std::size_t>(x)], b); };
    lm.initialParams = start;
    return lm;
}

// The worst parameter decides: agreements of 9, 4 and 11 digits give 4. The starting value 11
// equals the default cap of agreementDigits, so the two must change together.
double digitsOf(const Problem& problem, const Vector& params)
{
    double digits = problem.certified.empty() ? 0 : 11;
    for (std::size_t i = 0; i < problem.certified.size() && i < params.size(); ++i) {
        digits = std::min(digits, agreementDigits(params[i], problem.certified[i]));
    }
    return digits;
}

} // namespace

NonlinearOutcome solveNonlinear(const Problem& problem, const Vector& start, const JacobianFactory& jacobian)
{
    LmProblem lm = nistProblem(problem, start);
    // The factory receives the function that reads x as a row index, so the Jacobian it builds
    // must pass x on unchanged and must not step or scale it.
    if (jacobian) {
        lm.jacobian = jacobian(lm.fn);
    }
    NonlinearOutcome outcome;
    outcome.result = levenbergMarquardt(lm);
    outcome.digits = digitsOf(problem, outcome.result.params);
    return outcome;
}

NonlinearOutcome solveNonlinearRefined(const Problem& problem, const Vector& start)
{
    NonlinearOutcome outcome = solveNonlinear(problem, start);
    LmProblem lm = nistProblem(problem, start);
    // The lambda holds its own copy of the function, so it does not depend on lm staying in place.
    lm.jacobian = [fn = lm.fn](double x, const Vector& b) { return relativeStepGradient(fn, x, b); };
    Vector from = outcome.result.params;
    // One NaN or infinite parameter is enough to give up the solver's end point, and the
    // refinement then begins at the original start.
    if (!std::all_of(from.begin(), from.end(), [](double v) { return std::isfinite(v); })) {
        from = start;
    }
    outcome.refined = refineWithBounds(lm, from).fit;
    outcome.refinedDigits = digitsOf(problem, outcome.refined->params);
    return outcome;
}

} // namespace kestrine::nist
