// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PreciseNeutrality.h"

#include "engine/FermiSolver.h"

#include <cmath>
#include <limits>
#include <string>

namespace sc {

namespace {

// A bracket wider than this many kT is halved; inside it Newton steps pay off.
constexpr long double NewtonBracketWidthInKT = 16.0L;
// Past a band edge the bracket grows by this many kT, doubling each time.
constexpr long double FirstWideningInKT = 4.0L;
// The free-carrier exponent stays well inside the exponential's range.
constexpr long double LargestWideningInKT = 600.0L;
// Newton steps allowed before the search falls back to halving alone.
constexpr int NewtonStepLimit = 60;
// Halving a bracket of doubles ends long before this.
constexpr int EvaluationLimit = 5000;
// A search from a hinted level steps at least this many doubles at first,
// and doubles its step at most this often before falling back to the band edges.
constexpr long double HintStepInUlps = 4.0L;
constexpr int HintWideningLimit = 40;
// Beyond this |x|, e^x + 2 + e^-x overflows the extended range: f(1 - f) is 0.
constexpr long double OccupancySlopeCutoff = 11000.0L;

// f(1 - f) of a Fermi-Dirac occupancy f = 1/(e^x + 1), without cancellation.
long double OccupancySlope(long double x)
{
    if (std::fabs(x) > OccupancySlopeCutoff)
        return 0.0L;
    return 1.0L / (std::exp(x) + 2.0L + std::exp(-x));
}

// d(balance)/d(Ef) at a trial level, per eV.
long double BalanceSlope(const TBandState& band, const TDopingParams& params, const TTrialDensities& d, double Ef)
{
    const long double kT = ThermalEnergy(band.T);
    const long double donorTerm = params.Nd1 * OccupancySlope((static_cast<long double>(Ef) - band.Ed) / kT);
    const long double acceptorTerm = params.Na1 * OccupancySlope((static_cast<long double>(band.Ea) - Ef) / kT);
    return (static_cast<long double>(d.n) + d.p + donorTerm + acceptorTerm) / kT;
}

bool NoDoubleBetween(double lo, double hi) { return std::nextafter(lo, hi) >= hi; }

void CheckDomain(double T, const TDopingParams& params)
{
    if (!(T > 0.0) || !std::isfinite(T))
        throw ModelDomainError("the temperature must be above 0 K and finite");
    if (!(params.Nd1 >= 0.0) || !(params.Na1 >= 0.0) || !std::isfinite(params.Nd1) || !std::isfinite(params.Na1))
        throw ModelDomainError("the concentrations must be finite and not negative");
    if (!std::isfinite(params.DeltaEd1) || !std::isfinite(params.DeltaEa1))
        throw ModelDomainError("the ionization energies must be finite");
}

// The search state: F(lo) < 0 <= F(hi).
class TNeutralitySearch {
public:
    TNeutralitySearch(const TBandState& band, const TDopingParams& params) : band_(band), params_(params) {}

    long double Balance(double Ef, TTrialDensities& d)
    {
        ++evaluations_;
        if (evaluations_ > EvaluationLimit)
            throw ModelDomainError("the neutrality search did not close its bracket");
        d = EvaluateTrialLevel(band_, params_, Ef, probes_);
        const long double balance = ChargeBalance(d);
        (balance >= 0.0L ? upper_ : lower_) = {Ef, balance};
        return balance;
    }

    // Sets lo and hi around the root from a level near it: the Newton step
    // from there, doubled until the balance changes sign. Returns false when
    // the hint is of no use (the caller then brackets from the band edges).
    bool BracketFrom(double hint)
    {
        const long double kT = ThermalEnergy(band_.T);
        if (!std::isfinite(hint) || static_cast<long double>(hint) > band_.Ec + LargestWideningInKT * kT ||
            static_cast<long double>(hint) < band_.Ev - LargestWideningInKT * kT)
            return false;
        TTrialDensities d;
        const long double f = Balance(hint, d);
        const long double slope = BalanceSlope(band_, params_, d, hint);
        if (f == 0.0L || !(slope > 0.0L) || !std::isfinite(static_cast<double>(slope)))
            return false;
        // Twice the Newton step, at least a few doubles, toward the root.
        const long double direction = f > 0.0L ? -1.0L : 1.0L;
        long double step =
            std::fmax(2.0L * std::fabs(f / slope), HintStepInUlps * std::fabs(static_cast<long double>(hint)) *
                                                       std::numeric_limits<double>::epsilon());
        double from = hint;
        for (int k = 0; k < HintWideningLimit; ++k) {
            const long double target = static_cast<long double>(from) + direction * step;
            if (target > band_.Ec + LargestWideningInKT * kT || target < band_.Ev - LargestWideningInKT * kT)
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
            for (long double widening = FirstWideningInKT * kT; Balance(hi_, d) < 0.0L; widening *= 2.0L) {
                CheckWidening(widening / kT, "above Ec");
                lo_ = hi_;
                hi_ = StoreDouble(static_cast<long double>(band_.Ec) + widening);
            }
        } else if (Balance(lo_, d) >= 0.0L) {
            for (long double widening = FirstWideningInKT * kT; Balance(lo_, d) >= 0.0L; widening *= 2.0L) {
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
        while (!NoDoubleBetween(lo_, hi_)) {
            const long double f = Balance(x, d);
            (f >= 0.0L ? hi_ : lo_) = x;
            if (NoDoubleBetween(lo_, hi_))
                break;
            const bool narrow = static_cast<long double>(hi_) - lo_ <= NewtonBracketWidthInKT * kT;
            x = narrow && newtonSteps < NewtonStepLimit ? NewtonPoint(x, f, d, newtonSteps) : Midpoint();
        }
        // Report the bound whose balance is nearer zero (each was the last
        // level found on its side of the root).
        const long double fLo = std::fabs(lower_.Ef == lo_ ? lower_.Balance : Balance(lo_, d));
        const long double fHi = std::fabs(upper_.Ef == hi_ ? upper_.Balance : Balance(hi_, d));
        return fLo < fHi ? lo_ : hi_;
    }

    int Evaluations() const { return evaluations_; }

private:
    void CheckWidening(long double widthInKT, const char* side) const
    {
        if (widthInKT > LargestWideningInKT)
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
        const long double slope = BalanceSlope(band_, params_, d, x);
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

    const TBandState& band_;
    const TDopingParams& params_;
    TExpOverflowCounter probes_; // an overflowing occupancy is exactly 0 here: nothing to report
    TTrial lower_;               // the last level evaluated below the root
    TTrial upper_;               // and above it
    double lo_ = 0.0;
    double hi_ = 0.0;
    int evaluations_ = 0;
};

} // namespace

TPreciseSolution SolveNeutralityPrecisely(double T, const TDopingParams& params)
{
    return SolveNeutralityPrecisely(T, params, std::numeric_limits<double>::quiet_NaN());
}

TPreciseSolution SolveNeutralityPrecisely(double T, const TDopingParams& params, double EfHint)
{
    CheckDomain(T, params);
    TPreciseSolution s;
    s.Band = EvaluateBandModel(T, params);
    if (!(s.Band.Ec > s.Band.Ev))
        throw ModelDomainError("the band gap has closed at T = " + std::to_string(T) + " K");

    TNeutralitySearch search(s.Band, params);
    if (std::isnan(EfHint) || !search.BracketFrom(EfHint))
        search.Bracket();
    s.Ef = search.Close();
    s.Evaluations = search.Evaluations();

    TExpOverflowCounter probes;
    const TTrialDensities d = EvaluateTrialLevel(s.Band, params, s.Ef, probes);
    s.n = d.n;
    s.p = d.p;
    s.NdPlus = d.NdPlus;
    s.NaMinus = d.NaMinus;
    const long double kT = ThermalEnergy(T);
    s.LnN =
        StoreDouble(std::log(static_cast<long double>(s.Band.Nc)) + (static_cast<long double>(s.Ef) - s.Band.Ec) / kT);
    s.LnP =
        StoreDouble(std::log(static_cast<long double>(s.Band.Nv)) - (static_cast<long double>(s.Ef) - s.Band.Ev) / kT);
    s.OutsideGap = s.Ef > s.Band.Ec || s.Ef < s.Band.Ev;
    return s;
}

TFermiSensitivity FermiLevelSensitivity(const TPreciseSolution& s, const TDopingParams& params)
{
    const long double kT = ThermalEnergy(s.Band.T);
    const long double xd = (static_cast<long double>(s.Ef) - s.Band.Ed) / kT;
    const long double xa = (static_cast<long double>(s.Band.Ea) - s.Ef) / kT;
    // The occupancies from the unrounded exponents: the engine's fractions
    // round the exponent to a double first, as the stored model does.
    const long double donorFraction = 1.0L / (std::exp(std::fmin(xd, OccupancySlopeCutoff)) + 1.0L);
    const long double acceptorFraction = 1.0L / (std::exp(std::fmin(xa, OccupancySlopeCutoff)) + 1.0L);
    const long double donorSlope = params.Nd1 * OccupancySlope(xd) / kT;    // -dNdPlus/dEf
    const long double acceptorSlope = params.Na1 * OccupancySlope(xa) / kT; // dNaMinus/dEf

    // balance = n + NaMinus - p - NdPlus; dEf/dθ = -(∂balance/∂θ) / (∂balance/∂Ef).
    const long double perEf = (static_cast<long double>(s.n) + s.p) / kT + donorSlope + acceptorSlope;
    TFermiSensitivity sens;
    // A deeper donor (larger Ec - Ed) lowers Ed and so NdPlus: the balance rises.
    sens.PerDeltaEd1 = StoreDouble(-(MeVToEV * donorSlope) / perEf);
    // A deeper acceptor (larger Ea - Ev) lowers NaMinus: the balance falls.
    sens.PerDeltaEa1 = StoreDouble((MeVToEV * acceptorSlope) / perEf);
    sens.PerNd1 = StoreDouble(donorFraction / perEf);
    sens.PerNa1 = StoreDouble(-acceptorFraction / perEf);
    return sens;
}

} // namespace sc
