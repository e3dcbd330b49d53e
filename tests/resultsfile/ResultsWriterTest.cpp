// SPDX-License-Identifier: GPL-3.0-or-later
// The writer: %.6g number text, the Shift-JIS header, the line layout and
// whole files compared byte for byte with committed fixtures.

#include "base/NumberText.h"
#include "engine/Sweep.h"
#include "resultsfile/ResultsFile.h"
#include "resultsfile/ResultsReader.h"
#include "tests/common/QuietSweep.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <limits>
#include <random>

namespace sc {
namespace {

using sc::testing::DefaultSweepTable;
using sc::testing::ReadBytes;
using sc::testing::TempDir;

std::string Printf6g(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string Fixture(const char* name) { return ReadBytes(std::string(SC_TEST_DATA_DIR) + "/" + name); }

struct NumberCase {
    double value;
    const char* text;
};

TEST(ResultNumberText, FollowsTheSixDigitGeneralForm)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NumberCase cases[] = {
        {10, "10"},
        {1000, "1000"},
        {0.880881, "0.880881"},
        {0.9649071141, "0.964907"},
        {630.695968, "630.696"},
        {123456.7, "123457"},
        {1234567, "1.23457e+06"},
        {999999.7, "1e+06"},
        {1e16, "1e+16"},
        {9.906737954e15, "9.90674e+15"},
        {1.17e-05, "1.17e-05"},
        {0.0001, "0.0001"},
        {7.19659911e-273, "7.1966e-273"},
        {-0.5, "-0.5"},
        {0, "0"},
        // Where the form switches, and the extremes of the double range.
        {999999.4, "999999"},
        {0.000099999949, "9.99999e-05"},
        {0.000099999951, "0.0001"},
        {1e100, "1e+100"},
        {DBL_MAX, "1.79769e+308"},
        {-DBL_MIN, "-2.22507e-308"},
        {4.9406564584124654e-324, "4.94066e-324"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan, "nan"},
        {std::copysign(nan, -1.0), "-nan"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatResultNumber(c.value), c.text);
    }
}

TEST(ResultNumberText, MatchesPrintfOverTheWholeRange)
{
    std::mt19937_64 random(20240601);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 200000; ++i) {
        double value;
        const std::uint64_t b = bits(random);
        std::memcpy(&value, &b, sizeof value);
        if (std::isnan(value))
            continue;
        ASSERT_EQ(FormatResultNumber(value), Printf6g(value)) << "bits " << std::hex << b;
    }
    // Values just beside six-digit rounding ties.
    for (double v = 0.5e-5; v < 1e7; v *= 10) {
        for (double tie : {0.9999995, 0.9999985, 0.1234565, 0.5000005}) {
            const double x = v * 10 * tie;
            for (double y : {std::nextafter(x, 0.0), x, std::nextafter(x, 1e300)})
                EXPECT_EQ(FormatResultNumber(y), Printf6g(y));
        }
    }
}

// Switches LC_NUMERIC to a locale whose decimal point is a comma for one
// scope, compiling one into `dir` if none is installed.
class CommaLocaleScope {
public:
    explicit CommaLocaleScope(const TempDir& dir) : previous_(std::setlocale(LC_NUMERIC, nullptr))
    {
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_NUMERIC, name) != nullptr)
                return;
        const std::string compile = "localedef -i de_DE -f UTF-8 '" + dir.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(compile.c_str()) != 0)
            return;
        setenv("LOCPATH", dir.Path().c_str(), 1);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~CommaLocaleScope()
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        unsetenv("LOCPATH");
    }
    bool Active() const { return *std::localeconv()->decimal_point == ','; }

private:
    std::string previous_;
};

TEST(ResultsLocale, WriterAndReaderKeepThePointWhateverTheProcessLocale)
{
    TempDir dir;
    const CommaLocaleScope comma(dir);
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma can be had here";
    EXPECT_EQ(Printf6g(0.5), "0,5") << "the locale is in force";
    EXPECT_EQ(FormatResultNumber(0.964907), "0.964907");
    // The fit and regimes reports, which the window saves too, keep it as well.
    EXPECT_EQ(FormatCNumber("%.2f K", 121.57), "121.57 K");
    EXPECT_EQ(FormatCNumber("%+.4f", -0.5), "-0.5000");
    const TResultTable table = DefaultSweepTable();
    EXPECT_EQ(FormatResultsText(table), Fixture("default-sweep.txt"));
    TResultRow currentRow;
    TResultTable loaded;
    ReadResultsText(Fixture("default-sweep.txt"), "default-sweep.txt", currentRow, loaded);
    EXPECT_EQ(loaded.Row(291), (TResultRow{300, 0.964907, 9.90674e+15, 630.696, 1.12452}));
}

// The header bytes as glibc's CP932 converter spells the labels.
std::string LabelsInCp932()
{
    std::string utf8 = "温度[K]  フェルミ準位[eV]  電子密度[cm^-3]  正孔密度[cm^-3]  エネルギーギャップ[eV]";
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out(utf8.size() * 2, '\0');
    char* in = utf8.data();
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t converted = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (converted == static_cast<std::size_t>(-1))
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

TEST(ResultsHeader, IsTheLabelsInShiftJis)
{
    const std::string_view header = ResultsFileHeader();
    ASSERT_EQ(header.size(), 83u);
    EXPECT_EQ(header.substr(0, 7), "\x89\xB7\x93\x78[K]");
    EXPECT_EQ(header.substr(header.size() - 22, 4), "\x83\x47\x83\x6C");
    const std::string reference = LabelsInCp932();
    if (reference.empty())
        GTEST_SKIP() << "glibc has no CP932 converter here";
    EXPECT_EQ(header, reference);
}

TEST(ResultLine, HasFixedRunsOfSpacesAndCrLf)
{
    EXPECT_EQ(FormatResultLine({300, 0.9649071141, 9.906737954e15, 630.695968, 1.124519231}),
              "300            0.964907          9.90674e+15          630.696         1.12452\r\n");
    const std::string zero = FormatResultLine({});
    EXPECT_EQ(zero, "0            0          0          0         0\r\n");
    EXPECT_EQ(zero.size(), 48u);
    EXPECT_EQ(FormatResultLine({1, -2, 3e-300, 4e300, -5e-5}),
              "1            -2          3e-300          4e+300         -5e-05\r\n");
}

TEST(ResultsText, AllZeroTableMatchesItsFixture)
{
    const std::string text = FormatResultsText(TResultTable{});
    EXPECT_EQ(text.size(), 47653u);
    EXPECT_EQ(text, Fixture("zero-table.txt"));
}

TEST(ResultsText, SavedDefaultSweepMatchesItsFixture)
{
    const TResultTable table = DefaultSweepTable();
    TempDir dir;
    const std::string path = dir.File("sweep.txt");
    SaveResultsFile(path, table);
    const std::string saved = ReadBytes(path);
    EXPECT_EQ(saved, Fixture("default-sweep.txt"));
    const std::string row291 = "300            0.964907          9.90674e+15          630.696         1.12452\r\n";
    EXPECT_NE(saved.find("\r\n" + row291), std::string::npos);
    EXPECT_TRUE(saved.ends_with("\r\n")) << "nothing follows the last line end";
    EXPECT_FALSE(saved.ends_with("\r\n\r\n"));
}

} // namespace
} // namespace sc
