// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' shared helpers, one header for all: relative tolerance for
// reference values, checks of an error's type and exact message together,
// and (through TempDir.h) scratch folders and whole-file helpers. Qt tests
// add ModalBoxReader.h for the boxes a command shows.
#pragma once

#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sc::testing {

// |actual - expected| <= rel * |expected| (exact match for expected == 0).
inline ::testing::AssertionResult RelativelyNear(double actual, double expected, double rel)
{
    if (expected == 0.0 ? actual == 0.0 : std::fabs(actual - expected) <= rel * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected << " by more than " << rel
                                         << " relative";
}

// Relative tolerance of a value quoted to `digits` significant digits.
inline double SignificantDigits(int digits) { return 0.5 * std::pow(10.0, 1 - digits); }

} // namespace sc::testing

// Runs statement and expects an exception of exactly type ex whose what() is msg.
#define EXPECT_THROW_MSG(statement, ex, msg)                                                                           \
    do {                                                                                                               \
        try {                                                                                                          \
            statement;                                                                                                 \
            ADD_FAILURE() << "expected " #ex " with message \"" << std::string(msg) << "\"";                           \
        } catch (const ex& e) {                                                                                        \
            EXPECT_EQ(std::string(e.what()), std::string(msg));                                                        \
        }                                                                                                              \
    } while (false)
