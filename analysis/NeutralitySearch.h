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
#include <limits>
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
// A search from a hinted level steps at least this many doubles at first,
// and doubles its step at most this often before falling back to the band edges.
inline constexpr long double HintStepInUlps = 4.0L;
inline constexpr int HintWideningLimit = 40;
// The stored densities place a level when their rounding moves the root by
// less than this many doubles of the gap's size; elsewhere the balance is formed without the
// cancellation of the ionized impurities.
inline constexpr long double PlacedWithinUlps = 16.0L;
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
// and T), Balance(Ef, d) (n + NaMinus - p - NdPlus of the stored densities,
// filling d), UndecidedMargin(Ef, d) (how far that balance may lie from the
// model's), UncancelledBalance(Ef) (the balance free of the cancellation of
// the ionized impurities, asked for within that margin where the stored
// densities cannot place the level) and Slope(Ef, d) (its derivative per eV
// at the densities d of Ef).
template <class TModel>
class TNeutralitySearch {
public:
    explicit TNeutralitySearch(TModel& model) : model_(model), band_(model.Band()) {}

    long double Balance(double Ef, TTrialDensities& d)
    {
        ++evaluations_;
        if (evaluations_ > neutrality::EvaluationLimit)
            throw ModelDomainError("the neutrality search did not close its bracket");
        long double balance = model_.Balance(Ef, d);
        if (std::fabs(balance) <= model_.UndecidedMargin(Ef, d) && !PlacesLevel(Ef, d))
            balance = model_.UncancelledBalance(Ef);
        (balance >= 0.0L ? upper_ : lower_) = {Ef, balance};
        return balance;
    }

    // Sets lo and hi around the root from a level near it: the Newton step
    // from there, doubled until the balance changes sign. Returns false when
    // the hint is of no use (the caller then brackets from the band edges).
    bool BracketFrom(double hint)
    {
        const long double kT = ThermalEnergy(band_.T);
        const long double widest = neutrality::LargestWideningInKT * kT;
        if (!std::isfinite(hint) || static_cast<long double>(hint) > band_.Ec + widest ||
            static_cast<long double>(hint) < band_.Ev - widest)
            return false;
        TTrialDensities d;
        const long double f = Balance(hint, d);
        const long double slope = model_.Slope(hint, d);
        if (f == 0.0L || !(slope > 0.0L) || !std::isfinite(static_cast<double>(slope)))
            return false;
        // Twice the Newton step, at least a few doubles, toward the root.
        const long double direction = f > 0.0L ? -1.0L : 1.0L;
        long double step = std::fmax(2.0L * std::fabs(f / slope), neutrality::HintStepInUlps *
                                                                      std::fabs(static_cast<long double>(hint)) *
                                                                      std::numeric_limits<double>::epsilon());
        double from = hint;
        for (int k = 0; k < neutrality::HintWideningLimit; ++k) {
            const long double target = static_cast<long double>(from) + direction * step;
            if (target > band_.Ec + widest || target < band_.Ev - widest)
                return false;
            const double to = StoreDouble(target);
            if (to == from)
                return false;
            const long double g = Balance(to, d);
            if ((g >= 0.0L) != (f >= 0.0L)) {
                lo_ = direction > 0.0L ? from : to;
                hi_ = direction > 0.0L ? to : from;
                return true;
            }
            from = to;
            step *= 2.0L;
        }
        return false;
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
        // Report the bound whose balance is nearer zero (each was the last
        // level found on its side of the root).
        const long double fLo = std::fabs(lower_.Ef == lo_ ? lower_.Balance : Balance(lo_, d));
        const long double fHi = std::fabs(upper_.Ef == hi_ ? upper_.Balance : Balance(hi_, d));
        return fLo < fHi ? lo_ : hi_;
    }

    int Evaluations() const { return evaluations_; }

private:
    // True when the stored densities place the root to within a few doubles
    // of the gap's size: their rounding shifts the balance by less than its
    // change over that span. Where large ionized densities cancel (equal
    // totals of donors and acceptors) it shifts it over a wide range of
    // levels, and where they underflow it says nothing.
    bool PlacesLevel(double Ef, const TTrialDensities& d) const
    {
        const long double scale =
            std::fmax(std::fabs(static_cast<long double>(Ef)), static_cast<long double>(band_.Ec) - band_.Ev);
        const long double span = neutrality::PlacedWithinUlps * scale * std::numeric_limits<double>::epsilon();
        return model_.UndecidedMargin(Ef, d) < model_.Slope(Ef, d) * span;
    }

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

    // A trial level and its balance.
    struct TTrial {
        double Ef = std::numeric_limits<double>::quiet_NaN();
        long double Balance = 0.0L;
    };

    TModel& model_;
    const TBandState& band_;
    TTrial lower_; // the last level evaluated below the root
    TTrial upper_; // and above it
    double lo_ = 0.0;
    double hi_ = 0.0;
    int evaluations_ = 0;
};

} // namespace sc
