// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepNotes.h"

#include "base/NumberText.h"

#include <cmath>

namespace sc {

namespace {

constexpr int TemperatureDigits = 6;

std::string TemperatureText(double T) { return FormatGeneralNumber(T, TemperatureDigits); }

// The general model takes no negative concentration, which the sweep's model accepts.
bool CanCompare(const TGeneralModel& model)
{
    return TotalDonors(model) >= 0.0 && TotalAcceptors(model) >= 0.0 && model.Donors[0].N >= 0.0 &&
           model.Acceptors[0].N >= 0.0;
}

// The line of the carriers whose runs are text ("" when none).
std::string DeviationLine(std::string_view carriers, std::string_view verb, const std::string& text)
{
    if (text.empty())
        return text;
    return std::string(carriers) + " under Boltzmann statistics " + std::string(verb) +
           " by more than 1 % from the Fermi-Dirac result " + text + "\n";
}

} // namespace

void TTemperatureRuns::Add(double T, bool held)
{
    if (held && lastHeld_)
        runs_.back().Last = T;
    else if (held)
        runs_.push_back(TRun{T, T});
    lastHeld_ = held;
}

std::string TTemperatureRuns::Text(bool fromOn) const
{
    if (fromOn && runs_.size() == 1 && lastHeld_)
        return "from " + TemperatureText(runs_.front().First) + " K on";
    std::string text;
    for (const TRun& run : runs_) {
        text += (text.empty() ? "" : ", ") + TemperatureText(run.First);
        if (run.Last != run.First)
            text += "–" + TemperatureText(run.Last);
        text += " K";
    }
    return text.empty() ? text : "at " + text;
}

TSweepNotes::TSweepNotes(const TGeneralModel& model, bool outsideGapFromRows)
    : outsideGapFromRows_(outsideGapFromRows), boltzmann_(model.Statistics == TCarrierStatistics::Boltzmann)
{
    if (boltzmann_ && CanCompare(model))
        comparison_.emplace(model);
}

void TSweepNotes::Add(const TSolvedRow& row)
{
    const double T = row.Values.T;
    ++rowCount_;
    if (outsideGapFromRows_) {
        aboveEc_.Add(T, row.Solution.Status == TSolverStatus::AboveConductionBand);
        belowEv_.Add(T, row.Solution.Status == TSolverStatus::BelowValenceBand);
    }
    if (!comparison_)
        return;
    const TCarrierDeviation deviation = comparison_->At(row);
    nBeyond_.Add(T, deviation.n > BoltzmannDeviationLimit);
    pBeyond_.Add(T, deviation.p > BoltzmannDeviationLimit);
    notCompared_.Add(T, !deviation.Compared);
}

std::string TSweepNotes::Text() const
{
    std::string text;
    const std::string note = boltzmann_ ? std::string(BoltzmannNote) : "";
    for (const auto& [runs, side] : {std::pair{&aboveEc_, "above Ec"}, std::pair{&belowEv_, "below Ev"}}) {
        const std::string ranges = runs->Text();
        if (!ranges.empty())
            text += std::string("the neutral level lay ") + side + " " + ranges + note + "\n";
    }
    const std::string n = nBeyond_.Text(true);
    const std::string p = pBeyond_.Text(true);
    if (n == p) {
        text += DeviationLine("n and p", "differ", n);
    } else {
        text += DeviationLine("n", "differs", n);
        text += DeviationLine("p", "differs", p);
    }
    const std::string unknown = notCompared_.Text();
    if (!unknown.empty())
        text += "Boltzmann and Fermi-Dirac statistics could not be compared " + unknown + "\n";
    return text;
}

} // namespace sc
