// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FitScaling.h"

#include <cmath>

namespace sc {

namespace {

// The member of TDopingParams that holds parameter.
double TDopingParams::*ParameterMember(TFitParameter parameter)
{
    switch (parameter) {
    case TFitParameter::DeltaEd1: return &TDopingParams::DeltaEd1;
    case TFitParameter::DeltaEa1: return &TDopingParams::DeltaEa1;
    case TFitParameter::Nd1: return &TDopingParams::Nd1;
    case TFitParameter::Na1: break;
    }
    return &TDopingParams::Na1;
}

} // namespace

bool IsEnergyParameter(TFitParameter parameter)
{
    return parameter == TFitParameter::DeltaEd1 || parameter == TFitParameter::DeltaEa1;
}

double& ParameterValue(TDopingParams& params, TFitParameter parameter) { return params.*ParameterMember(parameter); }

double ParameterValue(const TDopingParams& params, TFitParameter parameter)
{
    return params.*ParameterMember(parameter);
}

double& ParameterValue(TDopingParams& params, int index)
{
    return ParameterValue(params, static_cast<TFitParameter>(index));
}

double ParameterValue(const TDopingParams& params, int index)
{
    return ParameterValue(params, static_cast<TFitParameter>(index));
}

TBounds FitBounds(TFitParameter parameter)
{
    if (IsEnergyParameter(parameter))
        return {EnergyFloorMeV, EnergyCeilingMeV};
    return {std::log(ConcentrationFloor), std::log(ConcentrationCeiling)};
}

double ToFitCoordinate(TFitParameter parameter, double value)
{
    return IsEnergyParameter(parameter) ? value : std::log(value);
}

double FromFitCoordinate(TFitParameter parameter, double x) { return IsEnergyParameter(parameter) ? x : std::exp(x); }

double FoldIntoBounds(double u, TBounds b, double& sign)
{
    const double width = b.hi - b.lo;
    double t = std::fmod(u - b.lo, 2.0 * width);
    if (t < 0.0)
        t += 2.0 * width;
    if (t <= width) {
        sign = 1.0;
        return b.lo + t;
    }
    sign = -1.0;
    return b.hi - (t - width);
}

std::vector<TFitParameter> FreeParametersOf(const TFitSetup& setup)
{
    std::vector<TFitParameter> free;
    for (const TFitParameter parameter : FitParameters)
        if (setup.Free[ParameterIndex(parameter)])
            free.push_back(parameter);
    return free;
}

std::string ParameterName(TFitParameter parameter) { return std::string(FitParameterNames[ParameterIndex(parameter)]); }

} // namespace sc
