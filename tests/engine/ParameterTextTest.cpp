// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter text rule: what is accepted and its value, what is rejected
// and with which message.
#include "engine/ParameterText.h"

#include "engine/Errors.h"
#include "tests/common/TestSupport.h"

#include <cfloat>
#include <cmath>
#include <random>

namespace sc {
namespace {

// Tests ParseParameterText, which turns a parameter box's text and the locale's decimal separator
// into a double, and FormatParameterText, which writes a double back as text. Accepted and
// rejected texts are driven by the AcceptCase and RejectCase tables. An accepted text must give
// the expected value with the same sign bit. A rejected text must throw ConversionError quoting
// the whole text, while magnitudes past the double range throw FloatOverflowError instead. The
// formatting test pins exact outputs, then round-trips 8000 seeded random values through both
// separators, so formatting and parsing must stay exact inverses.
struct AcceptCase {
    const char* name;
    const char* text;
    const char* separator;
    double expected;
};

class AcceptedText : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptedText, HasTheValueItDenotes)
{
    const AcceptCase& c = GetParam();
    const double value = ParseParameterText(c.text, c.separator);
    EXPECT_EQ(value, c.expected);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared on its own; without it
    // the NegativeZero case would pass even if the sign were lost.
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
}

// Some texts here look incomplete but are accepted: a lone separator is 0, an exponent marker
// without digits is ignored ("1e-" gives 1), and a value below the smallest subnormal gives 0
// instead of an error. Long digit strings round to the nearest double, and the separator must
// match exactly, multi-byte ones included.
INSTANTIATE_TEST_SUITE_P(
    Rule, AcceptedText,
    ::testing::Values(
        AcceptCase{"Integer", "39", ".", 39.0}, AcceptCase{"Blanks", " 45 ", ".", 45.0},
        AcceptCase{"Exponent", "1e16", ".", 1e16}, AcceptCase{"LongInteger", "10000000000000000", ".", 1e16},
        AcceptCase{"UpperExponentWithSign", "1E+16", ".", 1e16}, AcceptCase{"SeparatorAlone", ".", ".", 0.0},
        AcceptCase{"NegativeTrailingSeparator", "-5.", ".", -5.0}, AcceptCase{"LeadingSeparator", ".5", ".", 0.5},
        AcceptCase{"PlusSign", "+2.5", ".", 2.5}, AcceptCase{"NegativeZero", "-0", ".", -0.0},
        AcceptCase{"ExponentWithoutDigits", "1e", ".", 1.0}, AcceptCase{"ExponentSignWithoutDigits", "1e-", ".", 1.0},
        AcceptCase{"TinyBecomesZero", "1e-400", ".", 0.0},
        AcceptCase{"Subnormal", "4.9406564584124654e-324", ".", 4.9406564584124654e-324},
        AcceptCase{"LeadingZerosInExponent", "1e0000000000016", ".", 1e16},
        AcceptCase{"LargestDouble", "1.7976931348623157e308", ".", DBL_MAX},
        AcceptCase{"CommaSeparator", "1,5", ",", 1.5}, AcceptCase{"MultiByteSeparator", "1٫5", "٫", 1.5},
        AcceptCase{"ManyDigits", "0.1000000000000000055511151231257827", ".", 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
    const char* name;
    const char* text;
    const char* separator;
    const char* quoted = nullptr; // the text as the message shows it, when escaped
};

class RejectedText : public ::testing::TestWithParam<RejectCase> {};

// Control characters and bytes that are not UTF-8 are escaped inside the
// quotes; the platform's fixed text around them stays as it is.
TEST_P(RejectedText, IsTheConversionErrorQuotingTheWholeText)
{
    const RejectCase& c = GetParam();
    // The expected message is the entire input between single quotes followed by the fixed text,
    // not just the character that failed.
    EXPECT_THROW_MSG(ParseParameterText(c.text, c.separator), ConversionError,
                     std::string("'") + (c.quoted ? c.quoted : c.text) + "' は浮動小数点数ではありません");
}

// ASCII spaces at the edges are trimmed (the Blanks case above), but a tab or a full-width blank
// at the start is rejected, as is any blank inside the number. The other locale's separator is
// never taken as a separator. "1e5000" is a ConversionError while "1e500" in the next test is an
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Rule, RejectedText,
    ::testing::Values(RejectCase{"Empty", "", "."}, RejectCase{"BlanksOnly", "   ", "."},
                      RejectCase{"InnerBlank", "4 5", "."}, RejectCase{"Unit", "45 meV", "."},
                      RejectCase{"FullWidthDigits", "１２", "."}, RejectCase{"ExponentOnly", "e5", "."},
                      RejectCase{"SignOnly", "-", "."}, RejectCase{"TwoSeparators", "1.2.3", "."},
                      RejectCase{"Infinity", "INF", "."}, RejectCase{"Tab", "\t45", ".", "\\x0945"},
                      RejectCase{"FullWidthBlank", "　45", "."}, RejectCase{"CommaWithPeriodLocale", "1,5", "."},
                      RejectCase{"PeriodWithCommaLocale", "1.5", ","}, RejectCase{"TwoSigns", "+-5", "."},
                      RejectCase{"BlankAfterSign", "- 5", "."}, RejectCase{"ExponentPast500", "1e5000", "."},
                      RejectCase{"HexFloat", "0x1p3", "."}, RejectCase{"ThousandsSeparator", "1,000", "."},
                      RejectCase{"TerminalColour", "\x1b[31mX", ".", "\\x1B[31mX"},
                      RejectCase{"NotUtf8", "1\xff\xfe", ".", "1\\xFF\\xFE"},
                      RejectCase{"TruncatedUtf8", "1\xe3\x81", ".", "1\\xE3\\x81"},
                      RejectCase{"C1Control",
                                 "1\xc2\x9b"
                                 "2",
                                 ".", "1\\xC2\\x9B2"},
                      RejectCase{"RightToLeftOverride",
                                 "1\xe2\x80\xae"
                                 "2",
                                 ".", "1\\xE2\\x80\\xAE2"},
                      RejectCase{"DeleteAndNewline", "1\x7f\n", ".", "1\\x7F\\x0A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParameterText, NumbersBeyondDoubleRangeAreTheOverflowError)
{
    // Each text is a number beyond DBL_MAX, for example 1.8e308 just past 1.7976931348623157e308;
    // the negative case shows that the sign does not change the error.
    for (const char* text : {"1e309", "1e400", "1e499", "1e500", "-1e500", "1.8e308"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW_MSG(ParseParameterText(text, "."), FloatOverflowError, "浮動小数点数のオーバーフロー");
    }
}

// The text a fitted value is written back into its box with: the shortest
// round-trip form, which the rule reads back as the same double, in the
// box's separator.
TEST(ParameterText, FormattedValuesAreShortestAndReadBackExactly)
{
    // Whole values drop the separator (45), exponents carry a sign and at least two digits (1e+06,
    // 9.5e-05), and a comma separator replaces the point in the mantissa. 999999.5 and 0.00012
    // stay in plain form while 1e6 and 9.5e-5 switch to exponent form. 0.1 + 0.2 needs 17 digits
    // to read back exactly.
    const struct {
        double value;
        const char* separator;
        const char* text;
    } cases[] = {{44.19, ".", "44.19"},
                 {45.0, ".", "45"},
                 {2.3e15, ",", "2,3e+15"},
                 {1e16, ".", "1e+16"},
                 {0.1 + 0.2, ".", "0.30000000000000004"},
                 {2.2715121688789615e15, ",", "2,2715121688789615e+15"},
                 {3.7108224466e13, ",", "3,7108224466e+13"},
                 {999999.5, ".", "999999.5"},
                 {1e6, ".", "1e+06"},
                 {9.5e-5, ".", "9.5e-05"},
                 {0.00012, ".", "0.00012"},
                 {5e22, ".", "5e+22"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatParameterText(c.value, c.separator), c.text);
    }
    // Values across the fit's ranges, energies and concentrations.
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> energy(0.0, 1170.0);
    // 10 raised to an exponent drawn from [0, 22.7) spreads values from 1 up to about 5e22, evenly
    // across decades.
    std::uniform_real_distribution<double> decades(0.0, 22.7);
    for (int i = 0; i < 2000; ++i) {
        for (const double value : {energy(random), std::pow(10.0, decades(random))}) {
            for (const char* separator : {".", ","}) {
                const std::string text = FormatParameterText(value, separator);
                // 2000 draws of two values each, in two separators, give 8000 round trips. ASSERT
                // stops at the first mismatch, and the formatted text is printed with it.
                ASSERT_EQ(ParseParameterText(text, separator), value) << text;
            }
        }
    }
}

} // namespace
} // namespace sc
