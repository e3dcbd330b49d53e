// SPDX-License-Identifier: GPL-3.0-or-later
// The option parser and the CSV numbers, called directly.
#include "cli/CommandLine.h"
#include "cli/CsvText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace sc {
namespace {

struct TTextCase {
    std::vector<std::string> args;
    TParameterTexts expected;
};

// Values that look like options, are empty or carry blanks reach the texts unchanged.
TEST(CommandLine, TakesEveryValueExactlyAsTyped)
{
    const TParameterTexts d = DefaultParameterTexts();
    const std::vector<TTextCase> cases = {
        {{}, d},
        {{"--ed", "-1e16"}, {"-1e16", d.DeltaEa1, d.Nd1, d.Na1}},
        {{"--ed=-1e16"}, {"-1e16", d.DeltaEa1, d.Nd1, d.Na1}},
        {{"--ea", "-"}, {d.DeltaEd1, "-", d.Nd1, d.Na1}},
        {{"--ea=-"}, {d.DeltaEd1, "-", d.Nd1, d.Na1}},
        {{"--nd", "-abc"}, {d.DeltaEd1, d.DeltaEa1, "-abc", d.Na1}},
        {{"--na", "--nd"}, {d.DeltaEd1, d.DeltaEa1, d.Nd1, "--nd"}},
        {{"--na", "-h"}, {d.DeltaEd1, d.DeltaEa1, d.Nd1, "-h"}},
        {{"--ed", " 39 "}, {" 39 ", d.DeltaEa1, d.Nd1, d.Na1}},
        {{"--ed", "\"39\""}, {"\"39\"", d.DeltaEa1, d.Nd1, d.Na1}},
        {{"--ed", "[1,2]"}, {"[1,2]", d.DeltaEa1, d.Nd1, d.Na1}},
        {{"--ed", ""}, {"", d.DeltaEa1, d.Nd1, d.Na1}},
        {{"--ed=", "--nd", "5"}, {"", d.DeltaEa1, "5", d.Na1}},
        {{"--nd", "--ed="}, {d.DeltaEd1, d.DeltaEa1, "--ed=", d.Na1}},
        {{"--ed", "1", "--ea", "2", "--nd", "3", "--na", "4"}, {"1", "2", "3", "4"}},
    };
    for (const TTextCase& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += "[" + a + "]";
        const TCommandLine command = ParseCommandLine(c.args);
        EXPECT_EQ(command.Texts.DeltaEd1, c.expected.DeltaEd1) << joined;
        EXPECT_EQ(command.Texts.DeltaEa1, c.expected.DeltaEa1) << joined;
        EXPECT_EQ(command.Texts.Nd1, c.expected.Nd1) << joined;
        EXPECT_EQ(command.Texts.Na1, c.expected.Na1) << joined;
        EXPECT_FALSE(command.OpenFile) << joined;
    }
}

TEST(CommandLine, OutputOpenAndFormat)
{
    const TCommandLine plain = ParseCommandLine({});
    EXPECT_EQ(plain.Format, TOutputFormat::Results);
    EXPECT_FALSE(plain.OutputFile);

    const TCommandLine csv = ParseCommandLine({"-o", "-out.csv", "--format=csv"});
    EXPECT_EQ(csv.Format, TOutputFormat::Csv);
    EXPECT_EQ(csv.OutputFile.value_or(""), "-out.csv");

    const TCommandLine open = ParseCommandLine({"--open", "in.txt", "--output=x.txt", "--format", "results"});
    EXPECT_EQ(open.OpenFile.value_or(""), "in.txt");
    EXPECT_EQ(open.OutputFile.value_or(""), "x.txt");
    EXPECT_EQ(open.Format, TOutputFormat::Results);

    EXPECT_TRUE(ParseCommandLine({"--help"}).HelpRequested);
}

TEST(CommandLine, RejectsUsageErrors)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},           {"stray"},  {"--format", "xml"}, {"--format", "CSV"}, {"--ed"},
        {"--open", "f", "--nd", "1"}, {"--ea=2", "--open=f"}, {"--ed", "1", "--ed", "2"}, {"-o"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const std::string& a : args)
            joined += "[" + a + "]";
        EXPECT_THROW(ParseCommandLine(args), UsageError) << joined;
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndTheFormats)
{
    const std::string help = HelpText();
    for (const char* word : {"--ed", "--ea", "--nd", "--na", "-o", "--format", "--open", "\"39\"", "\"45\"",
                             "\"1e16\"", "\"1e10\"", "Shift-JIS", "CR LF", "%.17g", "Exit status", "converged",
                             "above-Ec", "below-Ev", "no-level-within-tolerance"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(CsvNumber, SeventeenSignificantDigitsAsPrintfWrites)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {10.0, "10"},
        {0.1, "0.10000000000000001"},
        {1e16, "10000000000000000"},
        {1e17, "1e+17"},
        {-1e16, "-10000000000000000"},
        {1.1699267801857585, "1.1699267801857585"},
        {5e-324, "4.9406564584124654e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCsvNumber(c.value), c.text);
}

TEST(CsvNumber, ReadsBackToTheSameDouble)
{
    for (double value : {1.0 / 3.0, 0.96490711411405794, 9906737953916146.0, 630.69596799288865,
                         std::nextafter(1.0, 2.0), 1.7976931348623157e308, 2.2250738585072014e-308}) {
        EXPECT_EQ(std::strtod(FormatCsvNumber(value).c_str(), nullptr), value) << FormatCsvNumber(value);
    }
}

} // namespace
} // namespace sc
