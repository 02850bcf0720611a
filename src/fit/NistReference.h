#pragma once
// The NIST StRD regression problems as a check of the fitting engine: their
// models, the reading of the reference files, and how many significant digits
// of the certified values a fit reaches.

#include "fit/LevenbergMarquardt.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine::nist {

/// One observation: the response first, then the predictors (y, x; Nelson: y, x1, x2).
using Row = std::vector<double>;
/// A problem's model: the response predicted for one row under parameters b.
using Model = std::function<double(const Row& row, const Vector& b)>;

struct Problem {
    std::string name;
    std::string difficulty; ///< "lower", "average" or "higher"
    std::vector<Row> rows;
    Vector start1; ///< empty for the linear problems
    Vector start2;
    Vector certified; ///< certified parameter values, in the file's order
};

/// The problems of an index (the JSON summary of the reference files), each
/// with the observations of its file; `fileText` gives a file's text by name.
/// Fails with Error on an index or file it cannot read.
std::vector<Problem> loadProblems(std::string_view indexJson,
                                  const std::function<std::string(const std::string& file)>& fileText);

/// The model of a nonlinear problem, or nullptr for a name it does not know.
const Model* modelOf(const std::string& name);

/// Significant digits of agreement (the log relative error), from 0 to `cap`.
double agreementDigits(double estimate, double certified, double cap = 11);

struct NonlinearOutcome {
    LmResult result;
    double digits = 0; ///< the fewest digits of agreement over the parameters
    /// The fit continued from where the solver stopped (relative tests and a
    /// relative-step Jacobian), and its digits; set by solveNonlinearRefined.
    std::optional<LmResult> refined;
    double refinedDigits = 0;
};

/// Builds the Jacobian the solver uses from the problem's model function.
using JacobianFactory = std::function<JacobianFunction(const ModelFunction& fn)>;

/// The solver from one of the certified starts, with its default options, no
/// bounds and its numeric Jacobian unless `jacobian` gives another (Nelson is
/// fitted on its log scale).
NonlinearOutcome solveNonlinear(const Problem& problem, const Vector& start, const JacobianFactory& jacobian = {});

/// solveNonlinear, then the refinement of fit/BoundedRefinement.h from where
/// the solver stopped, with a relative-step Jacobian: what the engine reaches
/// when it is allowed to go on.
NonlinearOutcome solveNonlinearRefined(const Problem& problem, const Vector& start);

} // namespace kestrine::nist
