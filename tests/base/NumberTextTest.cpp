// SPDX-License-Identifier: GPL-3.0-or-later
// The shortest round-trip number text: its forms, and that the C-locale
// reader gives back every double from it bit for bit.

#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace sc {
namespace {

// Each case pins the exact text, not just a text that reads back: 100.0 prints as "100", 1e16 as
// "1e+16", -0.0 keeps its sign, and the infinities and NaN are spelled in lower case.
TEST(ShortestNumber, WritesTheShortestFormThatReadsBack)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"},
        {100.0, "100"},
        {1e16, "1e+16"},
        {-1e-300, "-1e-300"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatShortestNumber(c.value), c.text) << c.text;
}

TEST(ShortestNumber, ReadsBackToTheSameDouble)
{
    // A fixed seed makes a failing bit pattern recur on every run.
    std::mt19937_64 random(20240917);
    for (int i = 0; i < 100000; ++i) {
        // Random 64-bit patterns reinterpreted as doubles reach every exponent, subnormals and
        // both signs.
        const double value = std::bit_cast<double>(random());
        // Only finite values are checked.
        if (!std::isfinite(value))
            continue;
        const std::string text = FormatShortestNumber(value);
        // Comparing bits rather than values tells -0.0 from 0.0; the printed text shows the first
        // failure.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ReadCDouble(text)), std::bit_cast<std::uint64_t>(value)) << text;
    }
}

} // namespace
} // namespace sc
