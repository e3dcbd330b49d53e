// SPDX-License-Identifier: GPL-3.0-or-later
// The measured-data reader: the layouts a lab writes are read alike, and a
// malformed line is named by line and field with nothing returned; the
// header line is kept, and the density it names is found.
#include "analysis/MeasuredData.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

struct LayoutCase {
    const char* name;
    const char* text;
};

class MeasuredLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Every layout holds the same two points: 20 K 1.5e12 (uncertainty 3e10), 300.5 K 2e16 (4e14).
TEST_P(MeasuredLayouts, ReadTheSamePoints)
{
    const std::vector<TMeasuredPoint> points = ParseMeasuredText(GetParam().text, "m.txt");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].T, 20.0);
    EXPECT_EQ(points[0].Density, 1.5e12);
    EXPECT_EQ(points[0].Uncertainty, 3e10);
    EXPECT_EQ(points[1].T, 300.5);
    EXPECT_EQ(points[1].Density, 2e16);
    EXPECT_EQ(points[1].Uncertainty, 4e14);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MeasuredLayouts,
    ::testing::Values(LayoutCase{"Commas", "20,1.5e12,3e10\n300.5,2e16,4e14\n"},
                      LayoutCase{"CommasWithBlanks", "20 , 1.5e12 ,3e10\n300.5,  2e16,\t4e14"},
                      LayoutCase{"Tabs", "20\t1.5e12\t3e10\n300.5\t2e16\t4e14\n"},
                      LayoutCase{"BlankRuns", "  20   1.5E12  3e+10 \n300.5 +2e16 4e14\n"},
                      LayoutCase{"Semicolons", "20;1.5e12;3e10\n300.5 ; 2e16 ; 4e14\n"},
                      LayoutCase{"SemicolonsDecimalCommas", "T;n;u\n20;1,5e12;3e10\n300,5;2e16;4,0e14\n"},
                      LayoutCase{"TabsDecimalCommas", "20\t1,5E12\t3e10\n300,5\t2e16\t4e14\n"},
                      LayoutCase{"BlanksDecimalCommas", "20  1,5e12 3e10\n300,5 +2e16  4e14\n"},
                      LayoutCase{"HeaderCommentsAndCrLf",
                                 "\xEF\xBB\xBF# sample A\r\nT (K)  n (cm^-3)  sigma\r\n\r\n20 1.5e12 3e10 # cold\r\n"
                                 "# warm\r\n300.5 2e16 4e14\r\n"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    const char* text;
    const char* message;
};

class MalformedMeasured : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedMeasured, NamesTheLineAndField)
{
    EXPECT_THROW_MSG(ParseMeasuredText(GetParam().text, "m.txt"), MeasuredDataError, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMeasured,
    ::testing::Values(
        MalformedCase{"NotANumber", "T,n\n10,1e15\n20,abc\n",
                      "m.txt: line 3: field 2 (density): 'abc' is not a number"},
        MalformedCase{"SecondHeader", "T,n\nT,n\n", "m.txt: line 2: field 1 (T): 'T' is not a number"},
        MalformedCase{"HeaderAfterData", "10 1e15\nT n\n", "m.txt: line 2: field 1 (T): 'T' is not a number"},
        MalformedCase{"NonFinite", "nan 1e15\n", "m.txt: line 1: field 1 (T): 'nan' is not a finite number"},
        MalformedCase{"BeyondDouble", "10 1e400\n", "m.txt: line 1: field 2 (density): '1e400' is not a finite number"},
        MalformedCase{"ZeroTemperature", "0 1e15\n", "m.txt: line 1: field 1 (T): '0' must be above 0"},
        MalformedCase{"NegativeDensity", "10,-1e15\n", "m.txt: line 1: field 2 (density): '-1e15' must be above 0"},
        MalformedCase{"ZeroUncertainty", "10,1e15,0\n", "m.txt: line 1: field 3 (uncertainty): '0' must be above 0"},
        MalformedCase{"EmptyField", "10,,1e13\n", "m.txt: line 1: field 2 (density): empty"},
        MalformedCase{"TooManyFields", "10,1e15,1e13,\n",
                      "m.txt: line 1: expected 2 or 3 fields (T, density, optional uncertainty), found 4"},
        MalformedCase{"OneField", "10 1e15\n20\n",
                      "m.txt: line 2: expected 2 or 3 fields (T, density, optional uncertainty), found 1"},
        MalformedCase{"UncertaintyMissing", "10 1e15 1e13\n20 2e15\n",
                      "m.txt: line 2: gives no uncertainty, but line 1 does (give it on every line or on none)"},
        MalformedCase{"UncertaintyAdded", "10 1e15\n20 2e15 1e13\n",
                      "m.txt: line 2: gives an uncertainty, but line 1 does not (give it on every line or on none)"},
        MalformedCase{
            "BeyondTheModel", "5000 1e15\n",
            "m.txt: line 1: field 1 (T): '5000' is beyond the model's range (the band gap closes near 3000 K)"},
        MalformedCase{
            "FarTooHot", "4e216 1e15\n",
            "m.txt: line 1: field 1 (T): '4e216' is beyond the model's range (the band gap closes near 3000 K)"},
        MalformedCase{"TooCold", "1e-310 1e15\n",
                      "m.txt: line 1: field 1 (T): '1e-310' is below the model's range (0.01 K)"},
        MalformedCase{"BinaryBytes", "10 1e15\n20 \x01\xFF\n",
                      "m.txt: line 2: field 2 (density): '\\x01\\xFF' is not a number"},
        // A comma that could separate fields in one line and be a decimal comma in another.
        MalformedCase{"CommaSeparatorAfterDecimalComma", "20\t1,5e12\n300,5\n",
                      "m.txt: line 2: commas separate the fields, but line 1 reads commas as decimal commas (a comma "
                      "could be read either way: separate the fields by semicolons or tabs on every line)"},
        MalformedCase{"DecimalCommaAfterCommaSeparator", "T,n\n20,1.5e12\n300;2,5e16\n",
                      "m.txt: line 3: reads commas as decimal commas, but line 2 separates its fields by commas (a "
                      "comma could be read either way: separate the fields by semicolons or tabs on every line)"},
        MalformedCase{"ThousandsAndDecimal", "20;1.500,5\n",
                      "m.txt: line 1: field 2 (density): '1.500,5' is not a number"},
        MalformedCase{"TwoDecimalCommas", "20\t1,5,0\n", "m.txt: line 1: field 2 (density): '1,5,0' is not a number"},
        MalformedCase{"SemicolonFieldCount", "20;1,5e12;3e10;1\n",
                      "m.txt: line 1: expected 2 or 3 fields (T, density, optional uncertainty), found 4"},
        MalformedCase{"OnlyComments", "# nothing\n\n   \n", "m.txt: no data points"},
        MalformedCase{"Empty", "", "m.txt: no data points"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// Lines the reader took before decimal commas keep their reading.
TEST(MeasuredLayouts, CommaSeparatedLinesReadAsBefore)
{
    const struct {
        const char* text;
        std::size_t points;
        double density;
    } cases[] = {
        {"20 ,\t1.5e12\n", 1, 1.5e12},       // tabs beside commas pad comma fields
        {"20 1.5e12\n30,2e12\n", 2, 1.5e12}, // blank lines without commas beside comma lines
        {"20,1,5e12\n", 1, 1.0},             // three comma fields, as always
        {"a;5\n20 1.5e12\n", 1, 1.5e12},     // a header with a semicolon stays one
        {"T, 5 K\n20 1.5e12\n", 1, 1.5e12},  // so does one whose blank split holds a number
    };
    for (const auto& c : cases) {
        const std::vector<TMeasuredPoint> points = ParseMeasuredText(c.text, "m.txt");
        ASSERT_EQ(points.size(), c.points) << c.text;
        EXPECT_EQ(points[0].Density, c.density) << c.text;
    }
}

TEST(MeasuredFile, UnreadableFilesAreNamed)
{
    const sc::testing::TempDir dir;
    EXPECT_THROW_MSG(LoadMeasuredFile(dir.File("absent.txt")), MeasuredDataError,
                     dir.File("absent.txt") + ": cannot open: No such file or directory");
    EXPECT_THROW_MSG(LoadMeasuredFile(dir.Path().string()), MeasuredDataError,
                     dir.Path().string() + ": cannot read: Is a directory");
}

TEST(MeasuredSeries, KeepsTheHeaderLineTheReaderSkipped)
{
    // After comments and blank lines, its comment and blanks dropped.
    const TMeasuredSeries series =
        ParseMeasuredSeries("\xEF\xBB\xBF# p-type sample\r\n\r\n  T_K, n_cm3  # Hall\r\n20,1.5e12\r\n", "m.txt");
    EXPECT_EQ(series.Header, "T_K, n_cm3");
    ASSERT_EQ(series.Points.size(), 1u);
    EXPECT_EQ(series.Points[0].Density, 1.5e12);
    // No header: a comment naming a density is no header.
    EXPECT_EQ(ParseMeasuredSeries("# holes\n20 1.5e12\n", "m.txt").Header, "");
    const sc::testing::TempDir dir;
    sc::testing::WriteBytes(dir.File("h.txt"), "T p\n20 1.5e12\n");
    EXPECT_EQ(LoadMeasuredSeries(dir.File("h.txt")).Header, "T p");
}

TEST(MeasuredSeries, CommentHeadsTheColumnsWithoutAHeaderLine)
{
    const struct {
        const char* text;
        const char* header;
    } cases[] = {
        {"# Hall run 3\n# T [K], n [cm^-3], u [cm^-3]\n# ----\n20,1.5e12,3e10\n", "T [K], n [cm^-3], u [cm^-3]"},
        {"## Temperature (K)\tp (cm-3) # dark\r\n20\t1,5e12\r\n", "Temperature (K)\tp (cm-3)"},
        {"#\xE6\xB8\xA9\xE5\xBA\xA6 K, \xE6\xAD\xA3\xE5\xAD\x94\n20 1.5e12\n",
         "\xE6\xB8\xA9\xE5\xBA\xA6 K, \xE6\xAD\xA3\xE5\xAD\x94"},
        // The header line wins; comments after the first point, remarks and
        // comments holding a number head nothing.
        {"# T, p\nT n\n20 1.5e12\n", "T n"},
        {"20 1.5e12\n# T n\n30 2e12\n", ""},
        {"# p-type sample\n20 1.5e12\n", ""},
        {"# T = 300 K, n-type\n20 1.5e12\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMeasuredSeries(c.text, "m.txt").Header, c.header) << c.text;
}

TEST(MeasuredSeries, HeaderNamesTheDensity)
{
    const struct {
        const char* header;
        std::optional<TCarrier> carrier;
    } cases[] = {
        {"T_K,n_cm3,sigma_n_cm3", TCarrier::Electrons},
        {"T (K)  p (cm^-3)", TCarrier::Holes},
        {"temperature, Electron density, error", TCarrier::Electrons},
        {"T\tHOLES\tsigma", TCarrier::Holes},
        {"T [K], \xE9\x9B\xBB\xE5\xAD\x90\xE5\xAF\x86\xE5\xBA\xA6", TCarrier::Electrons}, // 電子密度
        {"T, \xE6\xAD\xA3\xE5\xAD\x94", TCarrier::Holes},                                 // 正孔
        {"T (K), density (cm^-3)", std::nullopt},
        {"T, N", std::nullopt},      // a capital letter names no density
        {"T, n, p", std::nullopt},   // both
        {"T, pn, np", std::nullopt}, // letters inside words
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CarrierNamedIn(c.header), c.carrier) << c.header;
}

} // namespace
} // namespace sc
