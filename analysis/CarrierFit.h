// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting the model to a measured n(T) or p(T): weighted nonlinear least
// squares on the logarithm of the density (GSL's Levenberg-Marquardt with
// geodesic acceleration), concentrations on a log scale, energies in meV,
// the model evaluated with the precise neutrality entry at each measured T.
#pragma once

#include "analysis/MeasuredData.h"
#include "engine/CarrierModel.h"
#include "engine/Errors.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// Which density the measurement gives.
enum class TCarrier { Electrons, Holes };

// The four model parameters, in the order of TDopingParams.
enum class TFitParameter { DeltaEd1 = 0, DeltaEa1 = 1, Nd1 = 2, Na1 = 3 };
inline constexpr int FitParameterCount = 4;
// Every parameter, in TFitParameter order.
inline constexpr std::array<TFitParameter, FitParameterCount> FitParameters = {
    TFitParameter::DeltaEd1, TFitParameter::DeltaEa1, TFitParameter::Nd1, TFitParameter::Na1};
// The position of parameter in the arrays below and in TFitSetup's and TFitResult's.
constexpr std::size_t ParameterIndex(TFitParameter parameter) { return static_cast<std::size_t>(parameter); }
inline constexpr std::array<std::string_view, FitParameterCount> FitParameterNames = {"DeltaEd1", "DeltaEa1", "Nd1",
                                                                                      "Na1"};
inline constexpr std::array<std::string_view, FitParameterCount> FitParameterUnits = {"meV", "meV", "cm^-3", "cm^-3"};

// Physical bounds of the fitted values: energies between 0 and the gap at
// 0 K, concentrations between 1 cm^-3 and silicon's atomic density.
inline constexpr double EnergyFloorMeV = 0.0;
inline constexpr double EnergyCeilingMeV = 1170.0;
inline constexpr double ConcentrationFloor = 1.0;
inline constexpr double ConcentrationCeiling = 5e22;

inline constexpr int DefaultMaxIterations = 200;

// True for the two ionization energies, false for the concentrations.
bool IsEnergyParameter(TFitParameter parameter);

// The value of parameter in params.
double& ParameterValue(TDopingParams& params, TFitParameter parameter);
double ParameterValue(const TDopingParams& params, TFitParameter parameter);
// The same by position (0..3 in TFitParameter order), as TFitResult::FreeIndices holds them.
double& ParameterValue(TDopingParams& params, int index);
double ParameterValue(const TDopingParams& params, int index);

// What to fit and from where.
struct TFitSetup {
    TCarrier Carrier = TCarrier::Electrons;
    std::array<bool, FitParameterCount> Free{};       // by TFitParameter
    TDopingParams Values;                             // fixed values, and starting values of free ones
    std::array<bool, FitParameterCount> StartGiven{}; // a free parameter's start came from the user
    int MaxIterations = DefaultMaxIterations;
};

// A setup the fit cannot start from (a start value outside the bounds, a
// negative fixed concentration, no free parameter).
class FitSetupError : public UserVisibleError {
public:
    using UserVisibleError::UserVisibleError;
};

// How a fit ended.
enum class TFitOutcome {
    Converged,
    TooFewPoints,  // no more points than free parameters
    Undetermined,  // the data cannot fix or separate some parameters
    NoConvergence, // iteration limit, or no progress away from a minimum
};

// One measured point beside the fitted model.
struct TFittedPoint {
    double T = 0.0;
    double Measured = 0.0;
    double Fitted = 0.0;
    double Residual = 0.0;         // ln(measured) - ln(fitted): relative
    double WeightedResidual = 0.0; // Residual / relative uncertainty (Residual without uncertainties)
};

// Everything a fit report shows.
struct TFitResult {
    TDopingParams Start;                           // the values the iteration began from
    std::array<bool, FitParameterCount> Guessed{}; // a free parameter's start was guessed
    TDopingParams Best;                            // fitted values (best so far when not converged)
    std::vector<int> FreeIndices;                  // positions of the free parameters, in TFitParameter order
    std::vector<double> StdError;                  // per free parameter, meV or cm^-3
    std::vector<double> LogStdError;               // per free parameter: meV, or of ln(concentration)
    std::vector<std::vector<double>> Correlation;  // between free parameters (fit scale)
    double ChiSquare = 0.0;
    int Dof = 0;
    double ReducedChiSquare = 0.0;
    bool UncertaintiesGiven = false; // otherwise errors are scaled by the reduced chi-square
    int Iterations = 0;
    TFitOutcome Outcome = TFitOutcome::NoConvergence;
    std::string Reason; // why it stopped, or what makes it ill-posed
    std::vector<TFittedPoint> Points;

    bool Converged() const { return Outcome == TFitOutcome::Converged; }
};

// The rough automatic start: net doping from the saturation plateau, the
// majority level's depth from the slope of ln(density / T^(3/4)) against 1/T
// in freeze-out, compensation picked from a short list by chi-square. Only
// free parameters without a user start value change.
TDopingParams GuessStartValues(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup);

// Fits setup's free parameters to points. Throws FitSetupError for a setup
// it cannot start from; an ill-posed fit returns with Outcome saying which.
TFitResult FitCarrierDensity(const std::vector<TMeasuredPoint>& points, const TFitSetup& setup);

// ln of the model's density of the measured carrier at T (precise entry).
double ModelLogDensity(double T, const TDopingParams& params, TCarrier carrier);

} // namespace sc
