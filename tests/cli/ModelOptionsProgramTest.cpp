// SPDX-License-Identifier: GPL-3.0-or-later
// The model options of carrier-sweep and regimes as users run them: the
// defaults given explicitly change no byte, other choices run the general
// model over any range of temperatures, bad values are usage errors, and a
// Boltzmann run tells where its densities stray from Fermi-Dirac statistics.
#include "analysis/GeneralSweep.h"
#include "cli/CommandLine.h"
#include "resultsfile/ResultsFile.h"
#include "tests/cli/ProgramRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace sc {
namespace {

using sc::testing::ReadFileBytes;
using sc::testing::TProgramRun;
using sc::testing::TScratchDir;

std::vector<std::string> Lines(const std::string& text, char separator = '\n')
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = text.find(separator); end != std::string::npos; end = text.find(separator, start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size())
        parts.push_back(text.substr(start));
    return parts;
}

std::string Joined(const std::vector<std::string>& args)
{
    std::string joined;
    for (const std::string& a : args)
        joined += "[" + a + "]";
    return joined;
}

TModelChoice Choice(double gd, double ga, std::vector<TImpuritySpecies> extraDonors)
{
    TModelChoice choice;
    choice.Gd = gd;
    choice.Ga = ga;
    choice.ExtraDonors = std::move(extraDonors);
    return choice;
}

class ModelOptionsProgram : public ::testing::Test {
protected:
    TProgramRun Run(std::vector<std::string> args) { return sc::testing::RunProgram(SC_CARRIER_SWEEP, args, scratch); }

    TScratchDir scratch;
};

TEST_F(ModelOptionsProgram, DefaultsGivenExplicitlyChangeNoByte)
{
    const std::string fixture = ReadFileBytes(std::string(SC_TEST_DATA_DIR) + "/default-sweep.txt");
    const TProgramRun csv = Run({"--format", "csv"});
    const TProgramRun regimes = Run({"regimes", "--format", "json"});
    ASSERT_EQ(csv.exitStatus, 0);
    const std::vector<std::vector<std::string>> spellings = {
        {"--statistics", "boltzmann"},
        {"--gd", "1", "--ga", "1"},
        {"--temperatures", "10:1000:1"},
        {"--gd=1.0", "--ga", "1e0", "--temperatures", "10.0:1e3:1", "--statistics=boltzmann"},
    };
    for (const std::vector<std::string>& defaults : spellings) {
        SCOPED_TRACE(Joined(defaults));
        const TProgramRun results = Run(defaults);
        EXPECT_EQ(results.exitStatus, 0);
        EXPECT_TRUE(results.out == fixture) << "results differ from the default sweep's fixture";
        EXPECT_EQ(results.err, "conductivity type: n-type\n");
        std::vector<std::string> args = defaults;
        args.insert(args.end(), {"--format", "csv"});
        EXPECT_TRUE(Run(args).out == csv.out) << "csv differs from the default sweep's";
        args = defaults;
        args.insert(args.begin(), "regimes");
        args.insert(args.end(), {"--format", "json"});
        EXPECT_EQ(Run(args).out, regimes.out);
    }
}

// Every row of a general sweep is the general model's neutral state at that
// temperature, over a range the default sweep cannot run.
TEST_F(ModelOptionsProgram, GeneralSweepRowsAreTheGeneralModelsStates)
{
    const std::vector<std::string> args = {"--nd",       "1e18",         "--gd",        "2",         "--ga",
                                           "4",          "--statistics", "fermi-dirac", "--donor",   "540:3e15:2",
                                           "--acceptor", "160:1e14",     "--acceptor",  "45:2e14:4", "--temperatures",
                                           "2:1500:0.5", "--format",     "csv"};
    const TProgramRun run = Run(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "conductivity type: n-type\n");

    TModelChoice choice;
    choice.Statistics = TCarrierStatistics::FermiDirac;
    choice.Gd = 2;
    choice.Ga = 4;
    choice.ExtraDonors = {{540, 3e15, 2}};
    choice.ExtraAcceptors = {{160, 1e14, 1}, {45, 2e14, 4}};
    choice.Temperatures = {2, 1500, 0.5};
    const TGeneralModel model = ModelOf({39, 45, 1e18, 1e10}, choice);

    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u + 2997u);
    EXPECT_EQ(lines[0], "T,Ef,n,p,Eg,NdPlus,NaMinus,passes,status");
    for (std::size_t i = 1; i < lines.size(); i += 149) {
        const std::vector<std::string> f = Lines(lines[i], ',');
        ASSERT_EQ(f.size(), 9u);
        const double T = 2.0 + 0.5 * static_cast<double>(i - 1);
        EXPECT_EQ(std::strtod(f[0].c_str(), nullptr), T);
        const TPreciseSolution s = SolveGeneralNeutrality(T, model);
        for (const auto& [field, value] : {std::pair{1, s.Ef}, std::pair{2, s.n}, std::pair{3, s.p},
                                           std::pair{4, s.Band.Eg}, std::pair{5, s.NdPlus}, std::pair{6, s.NaMinus}})
            EXPECT_EQ(std::strtod(f[static_cast<std::size_t>(field)].c_str(), nullptr), value) << lines[i];
        EXPECT_EQ(f[7], std::to_string(s.Evaluations));
        EXPECT_EQ(f[8], s.Ef > s.Band.Ec ? "above-Ec" : "converged");
    }

    // The results format over the default range: the same rows as a table.
    const TProgramRun results = Run({"--nd", "1e18", "--gd", "2"});
    ASSERT_EQ(results.exitStatus, 0) << results.err;
    TModelChoice gd2;
    gd2.Gd = 2;
    const TSweepOutcome outcome = RunGeneralSweep({39, 45, 1e18, 1e10}, gd2);
    TResultTable table;
    for (const int i : TResultTable::RowNumbers())
        table.SetRow(i, outcome.Rows[static_cast<std::size_t>(i - 1)].Values);
    EXPECT_TRUE(results.out == FormatResultsText(table));
    // Blanks around a field are read as the window's model dialog reads them.
    const TProgramRun blanks = Run({"--nd", "1e18", "--gd", " 2\t", "--donor", " 540 :3e15: 1 "});
    const TProgramRun plain = Run({"--nd", "1e18", "--gd", "2", "--donor", "540:3e15:1"});
    ASSERT_EQ(blanks.exitStatus, 0) << blanks.err;
    EXPECT_TRUE(blanks.out == plain.out);
}

TEST_F(ModelOptionsProgram, BadModelValuesAreUsageErrorsNamingTheOption)
{
    const std::string saved = scratch.File("saved.txt");
    ASSERT_EQ(Run({"-o", saved}).exitStatus, 0);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--statistics", "maxwell"}, "--statistics"},
        {{"--gd", "0"}, "--gd: '0' is not a degeneracy factor"},
        {{"--ga", "-4"}, "--ga: '-4' is not a degeneracy factor"},
        {{"--gd", "two"}, "--gd: 'two'"},
        {{"--donor", "45"}, "--donor: '45' is not MEV:CONC[:G]"},
        {{"--donor", "45:1e16:0"}, "--donor: '0' is not a degeneracy factor"},
        {{"--acceptor", "x:1e16"}, "--acceptor: 'x:1e16' is not MEV:CONC[:G]: the depth"},
        {{"--acceptor", "45:-1"}, "the concentration is not a number of at least 0"},
        {{"--temperatures", "10:1000", "--format", "csv"}, "--temperatures: '10:1000' is not FROM:TO:STEP"},
        {{"--temperatures", "100:10:1", "--format", "csv"}, "0 < FROM <= TO and STEP > 0"},
        {{"--temperatures", "0:10:1", "--format", "csv"}, "0 < FROM <= TO and STEP > 0"},
        {{"--temperatures", "10:1000:0", "--format", "csv"}, "0 < FROM <= TO and STEP > 0"},
        {{"--temperatures", "10:4000:1", "--format", "csv"}, "the band gap has closed at 4000 K"},
        {{"--temperatures", "1e308:1e308:1", "--format", "csv"},
         "--temperatures: the band gap has closed at 1e+308 K; the highest temperature must stay below that"},
        {{"--temperatures", "1e-300:1:0.5", "--format", "csv"},
         "--temperatures: the effective densities of states vanish at 1e-300 K; the lowest temperature must stay "
         "above that"},
        {{"--temperatures", "1:1e400:1", "--format", "csv"},
         "--temperatures: '1:1e400:1' is not FROM:TO:STEP (three numbers, in K): '1e400' is beyond the range of a "
         "double"},
        {{"--donor", "45:1e400"},
         "--donor: '45:1e400' is not MEV:CONC[:G]: the concentration '1e400' is beyond the range of a double"},
        {{"--acceptor", "-1e400:1"},
         "--acceptor: '-1e400:1' is not MEV:CONC[:G]: the depth '-1e400' is beyond the range of a double"},
        {{"--gd", "1e400"}, "--gd: '1e400' is beyond the range of a double"},
        {{"--temperatures", "10:100:1"}, "a results file holds exactly 10:1000:1"},
        {{"--open", saved, "--gd", "2"}, "--open cannot be combined with --statistics"},
        {{"regimes", "--ga", "0.0"}, "--ga: '0.0' is not a degeneracy factor"},
    };
    for (const auto& [args, message] : cases) {
        const TProgramRun run = Run(args);
        EXPECT_EQ(run.exitStatus, 1) << Joined(args);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        if (message.find("beyond the range") != std::string::npos || message.find("vanish") != std::string::npos ||
            message.find("1e+308") != std::string::npos)
            EXPECT_EQ(run.err,
                      "carrier-sweep: " + message + "\ncarrier-sweep: run 'carrier-sweep --help' for the options\n");
        EXPECT_NE(run.err.find("--help' for the options"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The deviation of each carrier under Boltzmann statistics from the
// Fermi-Dirac result of model at T, both solved precisely.
std::pair<double, double> CarrierDeviation(TGeneralModel model, double T)
{
    model.Statistics = TCarrierStatistics::Boltzmann;
    const TPreciseSolution b = SolveGeneralNeutrality(T, model);
    model.Statistics = TCarrierStatistics::FermiDirac;
    const TPreciseSolution f = SolveGeneralNeutrality(T, model);
    return {std::fabs(b.n / f.n - 1.0), std::fabs(b.p / f.p - 1.0)};
}

// The temperature a Boltzmann run names for a carrier is where that carrier
// first strays by more than 1 % from the Fermi-Dirac result: checked on the
// kelvin before and at it; one line names both when they stray together.
TEST_F(ModelOptionsProgram, BoltzmannRunsTellWhereFermiDiracStatisticsDiffer)
{
    const std::string tail = " by more than 1 % from the Fermi-Dirac result from ";
    const struct {
        std::vector<std::string> args;
        TModelChoice choice;
        TDopingParams params;
        std::string carriers; // "n and p", or the one carrier that strays to the end
    } cases[] = {
        {{"--nd", "1e20"}, {}, {39, 45, 1e20, 1e10}, "n and p"},
        {{"--nd", "1e18", "--gd", "2"}, Choice(2, 1, {}), {39, 45, 1e18, 1e10}, "p"},
        {{"--na", "1e19", "--nd", "0", "--ga", "4", "--donor", "45:1e17"},
         Choice(1, 4, {{45, 1e17, 1}}),
         {39, 45, 0, 1e19},
         "n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const TProgramRun run = Run(c.args);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const std::string opening =
            c.carriers + " under Boltzmann statistics " + (c.carriers.size() == 1 ? "differs" : "differ") + tail;
        const std::size_t at = run.err.find(opening);
        ASSERT_NE(at, std::string::npos) << run.err;
        const double T = std::strtod(run.err.c_str() + at + opening.size(), nullptr);
        const TGeneralModel model = ModelOf(c.params, c.choice);
        // The named carriers' deviations: the least of them must be beyond, the greatest before.
        auto named = [&](double temperature, bool least) {
            const auto [n, p] = CarrierDeviation(model, temperature);
            if (c.carriers == "n" || c.carriers == "p")
                return c.carriers == "n" ? n : p;
            return least ? std::min(n, p) : std::max(n, p);
        };
        auto beyond = [&](double temperature) { return named(temperature, true); };
        EXPECT_GT(beyond(T), 0.01);
        EXPECT_LE(named(T - 1.0, false), 0.01);
        EXPECT_GT(beyond(1000.0), 0.01); // "from T on": it lasts to the end

        std::vector<std::string> fermiDirac = c.args;
        fermiDirac.insert(fermiDirac.end(), {"--statistics", "fermi-dirac"});
        const TProgramRun exact = Run(fermiDirac);
        ASSERT_EQ(exact.exitStatus, 0) << exact.err;
        EXPECT_EQ(exact.err.find("Boltzmann"), std::string::npos) << exact.err;
    }
    EXPECT_EQ(Run({}).err.find("Fermi-Dirac"), std::string::npos);
}

// The README's example: the electrons stray only between 107 and 351 K, the
// holes from 103 K on, so each carrier gets its own line.
TEST_F(ModelOptionsProgram, EachCarrierThatStraysIsNamedWithItsTemperatures)
{
    const TProgramRun run = Run({"--ed", "45", "--nd", "1e18", "--gd", "2", "--format", "csv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "conductivity type: n-type\n"
                       "n under Boltzmann statistics differs by more than 1 % from the Fermi-Dirac result at "
                       "107–351 K\n"
                       "p under Boltzmann statistics differs by more than 1 % from the Fermi-Dirac result from 103 K "
                       "on\n");
    const TGeneralModel model = ModelOf({45, 45, 1e18, 1e10}, Choice(2, 1, {}));
    for (const auto& [T, nBeyond] :
         {std::pair{106.0, false}, std::pair{107.0, true}, std::pair{351.0, true}, std::pair{352.0, false}})
        EXPECT_EQ(CarrierDeviation(model, T).first > 0.01, nBeyond) << T;
}

// regimes runs the same general model: a factor of 2 on the donors keeps
// more of them neutral, so freeze-out ends later.
TEST_F(ModelOptionsProgram, RegimesFollowTheModelOptions)
{
    const TProgramRun plain = Run({"regimes", "--format", "csv"});
    const TProgramRun gd2 = Run({"regimes", "--format", "csv", "--gd", "2"});
    ASSERT_EQ(plain.exitStatus, 0);
    ASSERT_EQ(gd2.exitStatus, 0) << gd2.err;
    auto freezeOutEnd = [](const std::string& csv) {
        const std::vector<std::string> f = Lines(Lines(csv).at(1), ',');
        return std::strtod(f.at(1).c_str(), nullptr);
    };
    EXPECT_GT(freezeOutEnd(gd2.out), freezeOutEnd(plain.out) + 5.0);

    const TProgramRun narrow = Run({"regimes", "--temperatures", "10:100:1"});
    ASSERT_EQ(narrow.exitStatus, 0) << narrow.err;
    EXPECT_NE(narrow.out.find("start of intrinsic range (sqrt(n p) = |Nd1 - Na1| = 9.99999e+15 cm^-3): none in "
                              "10–100 K"),
              std::string::npos)
        << narrow.out;

    // Row temperatures that are not whole kelvins appear as they are, in text and json alike.
    const std::vector<std::string> halves = {"regimes", "--nd", "1e20", "--temperatures", "10.5:1029.5:0.5"};
    const TProgramRun halfText = Run(halves);
    std::vector<std::string> halvesJson = halves;
    halvesJson.insert(halvesJson.end(), {"--format", "json"});
    const TProgramRun halfJson = Run(halvesJson);
    EXPECT_NE(halfText.out.find("Fermi level above Ec (Boltzmann statistics do not hold there): 95.5–1029.5 K\n"),
              std::string::npos)
        << halfText.out;
    EXPECT_NE(halfJson.out.find(R"("level_outside_gap": {"side": "above Ec", "from_K": 95.5, "to_K": 1029.5})"),
              std::string::npos)
        << halfJson.out;

    // The net doping of further species counts them all, and says so; json names the model.
    const TProgramRun species = Run({"regimes", "--donor", "50:1e16"});
    EXPECT_NE(species.out.find("start of intrinsic range (sqrt(n p) = |Nd - Na| of all species = 2e+16 cm^-3): "),
              std::string::npos)
        << species.out;
    const TProgramRun speciesJson = Run({"regimes", "--donor", "50:1e16:2", "--ga", "4", "--format", "json"});
    EXPECT_NE(speciesJson.out.find(R"("parameters": {"DeltaEd1": 39, "DeltaEa1": 45, "Nd1": 1e+16, "Na1": 1e+10, )"
                                   R"("statistics": "boltzmann", "gd": 1, "ga": 4, "further_donors": [{"depth": 50, )"
                                   R"("concentration": 1e+16, "g": 2}], "further_acceptors": []},)"),
              std::string::npos)
        << speciesJson.out;

    // A level above Ec breaks Boltzmann statistics only: under Fermi-Dirac
    // statistics the span is given without that warning.
    const std::string span = "Fermi level above Ec";
    const std::string warning = "Boltzmann statistics do not hold there";
    for (const auto& [statistics, warned] : {std::pair{"boltzmann", true}, std::pair{"fermi-dirac", false}}) {
        const TProgramRun heavy = Run({"regimes", "--nd", "1e20", "--statistics", statistics});
        ASSERT_EQ(heavy.exitStatus, 0) << heavy.err;
        EXPECT_NE(heavy.out.find(span), std::string::npos) << heavy.out;
        EXPECT_EQ(heavy.out.find(warning) != std::string::npos, warned) << statistics << "\n" << heavy.out;
    }
}

} // namespace
} // namespace sc
