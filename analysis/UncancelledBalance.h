// SPDX-License-Identifier: GPL-3.0-or-later
// The net charge of a trial level written so that the ionized donors and
// acceptors do not cancel. Where the two nearly balance (a compensated
// sample, or totals that balance only through further species) the densities
// stored as doubles are equal to the last bit over a wide range of levels,
// and their difference says nothing about where the neutral level lies. With
// every impurity's charge counted as its total less its neutral part,
//   n + ΣNa⁻ − p − ΣNd⁺ = (ΣNa − ΣNd) + (n + ΣNd⁰) − (p + ΣNa⁰),
// the totals' difference is exact (zero for equal totals) and the rest are
// small terms kept as logarithms, so their comparison survives where they
// underflow even the extended type.
#pragma once

namespace sc {

// The net charge n + ΣNa⁻ − p − ΣNd⁺ (cm^-3) from its terms: the totals'
// difference, the free carriers as logarithms, each species by its
// concentration and the exponent x of its ionized fraction 1 / (e^x + 1).
class TUncancelledBalance {
public:
    // totalDifference: ΣNa − ΣNd, the net charge with every impurity ionized.
    explicit TUncancelledBalance(long double totalDifference);

    // ln n and ln p of the trial level.
    void AddElectrons(long double lnN);
    void AddHoles(long double lnP);
    // A donor or acceptor species of concentration N (>= 0) whose ionized
    // fraction is 1 / (e^x + 1); its neutral part N / (1 + e^-x) is counted.
    void AddDonor(long double N, long double x);
    void AddAcceptor(long double N, long double x);

    // The net charge. Where the totals balance exactly and the small terms
    // underflow, a value of the smallest magnitude with the sign of their
    // comparison (0 only where they are equal).
    long double Value() const;

private:
    // Σ e^t over the terms t added, as a running maximum and a scaled sum.
    struct TLogSum {
        long double Max = 0.0L; // meaningful once Scaled > 0
        long double Scaled = 0.0L;
        void Add(long double t);
        long double Log() const;
    };
    long double totalDifference_;
    TLogSum positive_; // n and the neutral donors
    TLogSum negative_; // p and the neutral acceptors
};

// How far a density stored as a double may lie from its extended value when
// it was formed as e^x times a factor with x rounded to a double first, its
// factor good to factorUlps units in the last place of a double; a density
// below the doubles' range may lie there whatever its size.
long double StoredExponentialError(long double density, long double x, long double factorUlps = 0.0L);

// How far N / (e^x + 1) stored as a double, with x rounded to a double first,
// may lie from its extended value; ionized is the stored density.
long double StoredIonizedError(long double ionized, long double N, long double x);

// The margin within which a balance of stored densities does not decide its
// sign: the rounding errors summed, with room for the extended sums' own.
long double UndecidedBalanceMargin(long double roundingErrors);

} // namespace sc
