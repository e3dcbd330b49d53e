// SPDX-License-Identifier: GPL-3.0-or-later
// The search for a neutral Fermi level to full double precision, shared by
// the model of the sweep and the general model: bracket the root (widening
// past a band edge when it lies beyond), then halve wide brackets and take
// safeguarded Newton steps in narrow ones until the bounds are neighbouring
// doubles.
#pragma once

#include "analysis/PreciseNeutrality.h"
#include "engine/FermiSolver.h"

#include <cmath>
#include <string>

namespace sc {

namespace neutrality {

// A bracket wider than this many kT is halved; inside it Newton steps pay off.
inline constexpr long double NewtonBracketWidthInKT = 16.0L;
// Past a band edge the bracket grows by this many kT, doubling each time.
inline constexpr long double FirstWideningInKT = 4.0L;
// The free-carrier exponent stays well inside the exponential's range.
inline constexpr long double LargestWideningInKT = 600.0L;
// Newton steps allowed before the search falls back to halving alone.
inline constexpr int NewtonStepLimit = 60;
// Halving a bracket of doubles ends long before this.
inline constexpr int EvaluationLimit = 5000;
// Beyond this |x|, e^x + 2 + e^-x overflows the extended range: f(1 - f) is 0.
inline constexpr long double OccupancySlopeCutoff = 11000.0L;

// f(1 - f) of a Fermi-Dirac occupancy f = 1/(e^x + 1), without cancellation.
inline long double OccupancySlope(long double x)
{
    if (std::fabs(x) > OccupancySlopeCutoff)
        return 0.0L;
    return 1.0L / (std::exp(x) + 2.0L + std::exp(-x));
}

inline bool NoDoubleBetween(double lo, double hi) { return std::nextafter(lo, hi) >= hi; }

} // namespace neutrality

// The search state: F(lo) < 0 <= F(hi). TModel gives Band() (the band edges
// and T), Balance(Ef, d) (n + NaMinus - p - NdPlus, filling d) and
// Slope(Ef, d) (its derivative per eV at the densities d of Ef).
template <class TModel>
class TNeutralitySearch {
public:
    explicit TNeutralitySearch(TModel& model) : model_(model), band_(model.Band()) {}

    long double Balance(double Ef, TTrialDensities& d)
    {
        ++evaluations_;
        if (evaluations_ > neutrality::EvaluationLimit)
            throw ModelDomainError("the neutrality search did not close its bracket");
        return model_.Balance(Ef, d);
    }

    // Sets lo and hi around the root, widening past the band edge it lies beyond.
    void Bracket()
    {
        TTrialDensities d;
        const long double kT = ThermalEnergy(band_.T);
        lo_ = band_.Ev;
        hi_ = band_.Ec;
        if (Balance(hi_, d) < 0.0L) {
            for (long double widening = neutrality::FirstWideningInKT * kT; Balance(hi_, d) < 0.0L; widening *= 2.0L) {
                CheckWidening(widening / kT, "above Ec");
                lo_ = hi_;
                hi_ = StoreDouble(static_cast<long double>(band_.Ec) + widening);
            }
        } else if (Balance(lo_, d) >= 0.0L) {
            for (long double widening = neutrality::FirstWideningInKT * kT; Balance(lo_, d) >= 0.0L; widening *= 2.0L) {
                CheckWidening(widening / kT, "below Ev");
                hi_ = lo_;
                lo_ = StoreDouble(static_cast<long double>(band_.Ev) - widening);
            }
        }
    }

    // Halves wide brackets, takes safeguarded Newton steps in narrow ones,
    // and stops once lo and hi are neighbouring doubles.
    double Close()
    {
        const long double kT = ThermalEnergy(band_.T);
        int newtonSteps = 0;
        double x = Midpoint();
        TTrialDensities d;
        while (!neutrality::NoDoubleBetween(lo_, hi_)) {
            const long double f = Balance(x, d);
            (f >= 0.0L ? hi_ : lo_) = x;
            if (neutrality::NoDoubleBetween(lo_, hi_))
                break;
            const bool narrow = static_cast<long double>(hi_) - lo_ <= neutrality::NewtonBracketWidthInKT * kT;
            x = narrow && newtonSteps < neutrality::NewtonStepLimit ? NewtonPoint(x, f, d, newtonSteps) : Midpoint();
        }
        // Report the bound whose balance is nearer zero.
        const long double fLo = std::fabs(Balance(lo_, d));
        const long double fHi = std::fabs(Balance(hi_, d));
        return fLo < fHi ? lo_ : hi_;
    }

    int Evaluations() const { return evaluations_; }

private:
    void CheckWidening(long double widthInKT, const char* side) const
    {
        if (widthInKT > neutrality::LargestWideningInKT)
            throw ModelDomainError(std::string("the neutral level lies too far ") + side +
                                   " at T = " + std::to_string(band_.T) + " K");
    }

    double Midpoint() const { return StoreDouble((static_cast<long double>(lo_) + hi_) * 0.5L); }

    // The Newton point from x, kept strictly inside the bracket: a step that
    // rounds onto a bound moves one double toward the other, one that leaves
    // the bracket gives way to halving.
    double NewtonPoint(double x, long double f, const TTrialDensities& d, int& newtonSteps)
    {
        ++newtonSteps;
        const long double slope = model_.Slope(x, d);
        if (!(slope > 0.0L) || !std::isfinite(static_cast<double>(slope)))
            return Midpoint();
        const long double target = static_cast<long double>(x) - f / slope;
        if (!(target >= lo_ && target <= hi_))
            return Midpoint();
        const double next = static_cast<double>(target);
        if (next <= lo_)
            return std::nextafter(lo_, hi_);
        if (next >= hi_)
            return std::nextafter(hi_, lo_);
        return next;
    }

    TModel& model_;
    const TBandState& band_;
    double lo_ = 0.0;
    double hi_ = 0.0;
    int evaluations_ = 0;
};

} // namespace sc
