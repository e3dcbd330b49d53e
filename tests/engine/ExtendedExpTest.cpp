// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's extended exponential against the C library's expl: at most
// 1 ulp of the long double result apart over the whole argument range, and
// close to the exact value (checked at 113-bit precision).

#include "engine/ExtendedExp.h"

#include "engine/CarrierModel.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr long long ArgumentsPerFamily = 4'500'000; // ~3 s optimised, ~12 s under the sanitizers

constexpr double Lowest = sc::ExpUnderflowThreshold;
constexpr double Highest = sc::ExpOverflowThreshold;

// One unit in the last place of a normal long double.
long double UlpOf(long double value)
{
    int exponent = 0;
    std::frexp(value, &exponent);
    return std::ldexp(1.0L, exponent - LDBL_MANT_DIG);
}

// A family of arguments: the i-th of count arguments from a seeded generator.
struct ArgumentFamily {
    std::string name;
    long long count;
    std::function<double(std::mt19937_64&, long long)> argument;
};

std::vector<ArgumentFamily> Families()
{
    return {
        {"uniform over the whole open interval", ArgumentsPerFamily,
         [](std::mt19937_64& rng, long long) {
             double x = std::uniform_real_distribution<double>(Lowest, Highest)(rng);
             return x == Lowest ? std::nextafter(Lowest, 0.0) : x;
         }},
        {"dense over the range a sweep uses", ArgumentsPerFamily,
         [](std::mt19937_64& rng, long long) {
             double x = std::uniform_real_distribution<double>(Lowest, 50.0)(rng);
             return x == Lowest ? std::nextafter(Lowest, 0.0) : x;
         }},
        {"tiny magnitudes down to the denormals", ArgumentsPerFamily / 4,
         [](std::mt19937_64& rng, long long i) {
             const int exponent = -static_cast<int>(i % 1075); // 2^0 .. 2^-1074
             const double mantissa = std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
             return std::ldexp(mantissa, exponent);
         }},
        {"integers and half-integers", 2 * 1418,
         [](std::mt19937_64&, long long i) { return -708.0 + 0.5 * static_cast<double>(i); }},
        {"neighbours of both thresholds", 20'000,
         [](std::mt19937_64&, long long i) {
             // Both thresholds lie in [512, 1024), where doubles are 2^-43 apart.
             const double steps = std::ldexp(static_cast<double>(i / 2 + 1), -43);
             return i % 2 == 0 ? Lowest + steps : Highest - steps;
         }},
    };
}

TEST(ExtendedExpTest, ZeroGivesExactlyOne)
{
    EXPECT_EQ(sc::ExpExtended(0.0L), 1.0L);
    EXPECT_EQ(sc::ExpExtended(-0.0L), 1.0L);
}

TEST(ExtendedExpTest, WithinOneUlpOfExplOverEveryFamily)
{
    long long total = 0;
    for (const ArgumentFamily& family : Families()) {
        std::mt19937_64 rng(20240601);
        long double worstUlps = 0.0L;
        double worstArgument = 0.0;
        long long differing = 0;
        for (long long i = 0; i < family.count; ++i) {
            const double x = family.argument(rng, i);
            ASSERT_GT(x, Lowest) << family.name;
            ASSERT_LT(x, Highest) << family.name;
            const long double ours = sc::ExpExtended(x);
            const long double reference = std::exp(static_cast<long double>(x));
            const long double ulps = std::fabs(ours - reference) / UlpOf(reference);
            if (ours != reference)
                ++differing;
            if (!(ulps <= worstUlps)) { // also catches NaN
                worstUlps = ulps;
                worstArgument = x;
            }
        }
        total += family.count;
        EXPECT_LE(worstUlps, 1.0L) << family.name << ": worst at x = " << worstArgument;
        std::printf("  %-40s %9lld arguments, %6.3f%% differ from expl, worst %.0Lf ulp\n", family.name.c_str(),
                    family.count, 100.0 * static_cast<double>(differing) / static_cast<double>(family.count),
                    worstUlps);
    }
    EXPECT_GE(total, 10'000'000);
}

// expl itself is off by up to ~0.9 ulp; the promise of the header is 0.51 ulp
// of the exact value, measured here against 113-bit arithmetic.
TEST(ExtendedExpTest, WithinHalfAnUlpAndALittleOfTheExactValue)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> anywhere(Lowest, Highest);
    std::uniform_real_distribution<double> nearZero(-1.0, 1.0);
    double worst = 0.0;
    double worstArgument = 0.0;
    for (int i = 0; i < 200'000; ++i) {
        double x = i % 2 == 0 ? anywhere(rng) : std::ldexp(nearZero(rng), -(i % 80));
        if (x == Lowest)
            continue;
        const __float128 exact = expq(static_cast<__float128>(x));
        const long double ours = sc::ExpExtended(x);
        const double ulps = std::fabs(static_cast<double>(
            (static_cast<__float128>(ours) - exact) / static_cast<__float128>(UlpOf(static_cast<long double>(exact)))));
        if (ulps > worst) {
            worst = ulps;
            worstArgument = x;
        }
    }
    EXPECT_LE(worst, 0.51) << "worst at x = " << worstArgument;
}

} // namespace
