#pragma once
// How sure a concentration read off the curve is: the 95 % band of a new
// measurement of n replicates, f(x) ± t·√(s²/(n·w(x)) + ∇fᵀC∇f), inverted at
// the unknown's signal: the crossing is bracketed on a grid tabulated once per
// fit and solved inside the bracket by safeguarded inverse interpolation (of
// Brent's family). Limits outside the standards are reported as open, never
// as numbers.

#include "fit/CalibrationModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// Significant figures of the numbers written into an unknown's trace.
inline constexpr int kTraceFigures = 4;

/// Why a limit of an interval is not a number.
enum class OpenLimit {
    none,         ///< the limit is a number
    belowLowest,  ///< the band crosses the signal below the lowest standard
    aboveHighest, ///< the band crosses the signal above the highest standard
    unbounded,    ///< the band never crosses the signal on that side
};

/// Where the band crosses an unknown's signal, in the assay unit.
struct BandCrossing {
    std::optional<double> at;              ///< absent when the band never crosses on that side
    OpenLimit open = OpenLimit::unbounded; ///< none when `at` lies within the standards
};

/// Both crossings of the band around one concentration.
struct BandInversion {
    BandCrossing lower;
    BandCrossing upper;
    double halfWidthAtEstimate = 0; ///< t·√(…) at the estimate, in signal units
    bool defined = true;            ///< false when the band is not a number at the estimate
};

/// A 95 % confidence interval of a reported concentration, in the display
/// unit after the dilution factor. An absent limit is open; `note` says why,
/// and is absent when both limits are numbers.
struct ConcentrationInterval {
    std::optional<double> lower;
    std::optional<double> upper;
    std::optional<std::string> note;
    OpenLimit lowerOpen = OpenLimit::none;
    OpenLimit upperOpen = OpenLimit::none;
    bool computed = true; ///< false when no interval exists at all; `note` says why
};

/// The band of one calibration fit, prepared once and inverted for every
/// unknown: the residual variance, the t quantile, the parameter covariance
/// and the weighting's variance along the curve, on a grid that brackets the
/// crossings inside the standards and beyond them.
class CalibrationBand {
public:
    CalibrationBand(const CalibrationModel& model, const FitResult& fit, CalibratedRange range);

    /// False when no interval can be computed; unavailableReason says why.
    bool available() const { return !m_unavailable; }
    const std::optional<std::string>& unavailableReason() const { return m_unavailable; }

    double tQuantile() const { return m_t; }
    double residualVariance() const { return m_s2; }
    int degreesOfFreedom() const { return m_dof; }
    /// t and s² as every unknown's trace writes them (4 significant figures),
    /// formatted once; empty when not finite.
    const std::string& tText() const { return m_tText; }
    const std::string& residualVarianceText() const { return m_s2Text; }
    /// "t(0.975, ν)", the source of t in every trace.
    const std::string& tSource() const { return m_tSource; }
    const CalibratedRange& range() const { return m_range; }
    /// True when concentrations are spaced on a log scale (the logistic models).
    bool logScale() const { return m_log; }

    /// The crossings of the band for n replicates at the signal y whose
    /// concentration on the curve is xHat. Requires available().
    BandInversion invert(double y, double xHat, int replicates) const;

private:
    /// The band's ingredients at one concentration; u is the search
    /// coordinate (ln x for the logistic models, x otherwise).
    struct Node {
        double u = 0;
        double x = 0;
        double f = 0;
        double meanVariance = 0;   ///< ∇fᵀC∇f
        double varianceFactor = 0; ///< 1/w(x)
    };
    /// How the weighting's variance changes along the curve.
    enum class VarianceShape { constant, signal, signalSquared, concentration, concentrationSquared, replicates };

    Node evaluate(double u, double x) const;
    Node evaluate(double u) const;
    double excess(const Node& node, double y, int replicates) const;
    double halfWidth(const Node& node, int replicates) const;
    BandCrossing crossing(double y, const Node& estimate, int replicates, bool upward) const;
    double solve(const Node& inside, const Node& outside, const Node* before, const Node* after, double y,
                 int replicates) const;
    double bisect(double inside, double outside, double y, int replicates) const;
    double tolerance(double uA, double uB) const;
    double varianceFactor(double x, double f) const;
    void buildGrid();

    const CalibrationModel& m_model;
    Vector m_params;
    std::vector<double> m_covariance; ///< p × p, row by row
    VarianceShape m_shape = VarianceShape::constant;
    Vector m_fitXs;
    Vector m_fitVarianceFactors; ///< 1/w of each fitted point, for replicate-variance weighting
    CalibratedRange m_range;
    bool m_log = false;
    double m_t = 0;
    double m_s2 = 0;
    int m_dof = 0;
    std::string m_tText;
    std::string m_s2Text;
    std::string m_tSource;
    std::optional<std::string> m_unavailable;
    std::vector<Node> m_grid; ///< ascending x
};

/// The unknown's interval from the band's crossings: each limit within the
/// standards times the dilution factor, then through `toDisplayUnit` like
/// the concentration; the open ones named in the note.
ConcentrationInterval concentrationInterval(const BandInversion& inversion, double dilutionFactor,
                                            const std::function<double(double)>& toDisplayUnit);

/// "below the lowest standard", "above the highest standard" or "unbounded".
std::string openLimitPhrase(OpenLimit open);
/// "The lower limit is below the lowest standard." and its kin, one sentence per open limit.
std::string openLimitSentence(bool lowerLimit, OpenLimit open);

/// The interval's table cell: "412–448 ng/mL", open limits as "< LLOQ" or
/// "> ULOQ" ("< LLOQ–448 ng/mL"), "—" without an interval. Numbers to
/// `figures` significant figures.
std::string intervalCellText(const std::optional<ConcentrationInterval>& interval, const std::string& unit,
                             int figures = 3);

} // namespace kestrine
