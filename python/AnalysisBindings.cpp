// SPDX-License-Identifier: GPL-3.0-or-later
// The precise solver, the fit and measured-data files for Python.
#include "analysis/CarrierFit.h"
#include "analysis/ChiSquareProbability.h"
#include "analysis/FitReport.h"
#include "analysis/FittedCurve.h"
#include "analysis/GeneralModel.h"
#include "analysis/MeasuredData.h"
#include "analysis/PreciseNeutrality.h"
#include "base/NumberText.h"
#include "engine/Errors.h"
#include "python/Bindings.h"
#include "python/Conversions.h"
#include "python/ModelArguments.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <memory>
#include <sched.h>
#include <thread>

namespace sc::python {

namespace {

constexpr const char* SolveDoc = R"(The neutral state at T, solved to full double precision.

T is a temperature in K or an array of them (any shape); ed, ea, nd, na and
the model keyword arguments as for sweep(). This is the model the fit
evaluates at each measured point: the
Fermi level is one of the two doubles either side of the exact root. Returns
a Solution whose attributes are floats for a scalar T and arrays shaped like
T otherwise. A temperature or parameter outside the model's domain (T <= 0,
not finite, a negative concentration, a closed gap) raises ValueError. The
GIL is released while it computes; a large array is shared out over up to
`threads` threads (None: every CPU the process may use), each temperature
solved alone, so the results do not depend on how it is shared out.)";

constexpr const char* FitDoc = R"(Fits the model to a measured n(T) (carrier="n") or p(T) (carrier="p").

T, density and sigma (the absolute standard uncertainty of each density, or
None) are one-dimensional arrays of equal length. They are checked as
`carrier-sweep fit` checks each line of a measured file (the message names
point k as line k, counted from 1) and fitted as it fits them: weighted least
squares on ln(density) with Levenberg-Marquardt from many starts.

free: the parameters to fit, a list or a comma-separated text of ed, ea, nd,
na (or DeltaEd1, DeltaEa1, Nd1, Na1); by default ed, nd, na for electrons and
ea, na, nd for holes. ed, ea, nd, na: the value of a fixed parameter, or the
start of a free one (None: the default value, and an automatic start for a
free one). The model keyword arguments choose the model as for sweep() (no
temperatures: the measured ones are used); the four parameters are those of
the first donor and acceptor species, and the further species stay fixed.
Returns a FitResult; an ill-posed fit (too few points, parameters the data
cannot separate, no convergence) returns with converged False and the reason.
The GIL is released while it fits.)";

constexpr const char* ArraysSource = "measured arrays";

constexpr std::string_view ShortParameterNames[FitParameterCount] = {"ed", "ea", "nd", "na"};

// The quantities solve() gives, each a float or an array shaped like T.
struct TPySolution {
    py::object Ef, n, p, NdPlus, NaMinus, Eg, LnN, LnP, OutsideGap;
};

// One column of solve()'s results: its values as they are computed.
template <typename Value>
struct TSolutionColumn {
    Value* Data;
    py::array Array;
};

template <typename Value>
TSolutionColumn<Value> NewColumn(const std::vector<py::ssize_t>& shape)
{
    py::array_t<Value> array(shape);
    return {array.mutable_data(), array};
}

// The CPUs this process may run on.
int AvailableCpus()
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        return std::max(1, CPU_COUNT(&cpus));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The most threads a call may use: 0 (every available CPU) for None, else at least 1.
int ThreadLimitOf(py::handle threads)
{
    if (threads.is_none())
        return 0;
    if (!PyIndex_Check(threads.ptr()))
        throw py::type_error("threads: expected an int or None, not " + TypeName(threads));
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(threads.ptr()));
    const long long wanted = index ? PyLong_AsLongLong(index.ptr()) : -1;
    if (wanted == -1 && PyErr_Occurred())
        throw py::error_already_set();
    if (wanted < 1)
        throw py::value_error("threads: expected at least 1, not " + std::to_string(wanted));
    return static_cast<int>(std::min<long long>(wanted, std::numeric_limits<int>::max()));
}

// Runs work(begin, end) over [0, count) in contiguous chunks of at least
// MinPointsPerThread, on up to threadLimit threads (0: one per available CPU;
// this thread among them). Each chunk stops at its first error; the error of
// the earliest chunk is raised once all have ended, so it is the first
// failing element in order.
template <typename Work>
void RunInChunks(py::ssize_t count, int threadLimit, const Work& work)
{
    constexpr py::ssize_t MinPointsPerThread = 256; // about 1 ms of solving: thread start-up is lost in it
    if (count < 2 * MinPointsPerThread || threadLimit == 1)
        return work(0, count);
    const int threads = threadLimit == 0 ? AvailableCpus() : std::min(threadLimit, AvailableCpus());
    const py::ssize_t chunks = std::clamp<py::ssize_t>(count / MinPointsPerThread, 1, threads);
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(chunks));
    auto chunk = [&](py::ssize_t k) {
        try {
            work(count * k / chunks, count * (k + 1) / chunks);
        } catch (...) {
            errors[static_cast<std::size_t>(k)] = std::current_exception(); // raised below, in order
        }
    };
    {
        std::vector<std::thread> workers;
        struct TJoinAll {
            std::vector<std::thread>& Workers;
            ~TJoinAll()
            {
                for (std::thread& worker : Workers)
                    worker.join();
            }
        } joinAll{workers}; // also when starting a thread fails part-way
        for (py::ssize_t k = 1; k < chunks; ++k)
            workers.emplace_back(chunk, k);
        chunk(0);
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

TPySolution Solve(py::handle temperatures, const TDopingParams& params, const TModelChoice& choice, int threadLimit)
{
    const TGeneralModel model = ModelOf(params, choice);
    const bool sweepModel = IsSweepModel(model);
    using TInput = py::array_t<double, py::array::c_style | py::array::forcecast>;
    TInput T = TInput::ensure(temperatures);
    if (!T)
        throw py::type_error("T: expected a temperature or an array of temperatures, not " + TypeName(temperatures));
    const std::vector<py::ssize_t> shape(T.shape(), T.shape() + T.ndim());
    auto Ef = NewColumn<double>(shape), n = NewColumn<double>(shape), p = NewColumn<double>(shape),
         NdPlus = NewColumn<double>(shape), NaMinus = NewColumn<double>(shape), Eg = NewColumn<double>(shape),
         LnN = NewColumn<double>(shape), LnP = NewColumn<double>(shape);
    auto OutsideGap = NewColumn<bool>(shape);
    const double* t = T.data();
    const bool scalar = T.ndim() == 0;
    auto solveRange = [&](py::ssize_t begin, py::ssize_t end) {
        for (py::ssize_t i = begin; i < end; ++i) {
            TPreciseSolution s;
            try {
                s = sweepModel ? SolveNeutralityPrecisely(t[i], params) : SolveGeneralNeutrality(t[i], model);
            } catch (const ModelDomainError& e) {
                if (scalar)
                    throw;
                throw ModelDomainError("element " + std::to_string(i) + " of T (" +
                                       FormatGeneralNumber(t[i], ExactDigits) + " K): " + e.what());
            }
            Ef.Data[i] = s.Ef;
            n.Data[i] = s.n;
            p.Data[i] = s.p;
            NdPlus.Data[i] = s.NdPlus;
            NaMinus.Data[i] = s.NaMinus;
            Eg.Data[i] = s.Band.Eg;
            LnN.Data[i] = s.LnN;
            LnP.Data[i] = s.LnP;
            OutsideGap.Data[i] = s.OutsideGap;
        }
    };
    {
        py::gil_scoped_release release;
        RunInChunks(T.size(), threadLimit, solveRange);
    }
    // A scalar T gives Python floats and a bool; an array gives arrays.
    auto result = [&](py::array array) -> py::object { return scalar ? array.attr("item")() : array; };
    return {result(Ef.Array), result(n.Array),   result(p.Array),   result(NdPlus.Array),    result(NaMinus.Array),
            result(Eg.Array), result(LnN.Array), result(LnP.Array), result(OutsideGap.Array)};
}

// --- fit ------------------------------------------------------------------

std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The index of a parameter named by its short or its full name (any case).
int ParameterIndexOf(const std::string& name)
{
    const std::string key = Lowercase(name);
    for (int i = 0; i < FitParameterCount; ++i)
        if (key == ShortParameterNames[i] ||
            key == Lowercase(std::string(FitParameterNames[static_cast<std::size_t>(i)])))
            return i;
    throw py::value_error("free: '" + EscapedForMessage(name) +
                          "' is not one of ed, ea, nd, na (or DeltaEd1, DeltaEa1, Nd1, Na1)");
}

std::array<bool, FitParameterCount> FreeParametersOf(py::handle free, TCarrier carrier)
{
    if (free.is_none())
        return DefaultFreeParameters(carrier);
    std::vector<std::string> names;
    if (py::isinstance<py::str>(free)) {
        const std::string list = TextOf(free, "free");
        std::size_t start = 0;
        for (std::size_t comma = list.find(',');; comma = list.find(',', start)) {
            names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    } else {
        for (py::handle name : py::iter(free))
            names.push_back(TextOf(name, "free"));
    }
    std::array<bool, FitParameterCount> chosen{};
    for (const std::string& name : names) {
        const int index = ParameterIndexOf(name);
        if (chosen[static_cast<std::size_t>(index)])
            throw py::value_error("free: " + EscapedForMessage(name) + " is named twice");
        chosen[static_cast<std::size_t>(index)] = true;
    }
    return chosen;
}

TCarrier CarrierOf(const std::string& carrier)
{
    if (carrier == "n")
        return TCarrier::Electrons;
    if (carrier == "p")
        return TCarrier::Holes;
    throw py::value_error("carrier: expected 'n' or 'p', not '" + EscapedForMessage(carrier) + "'");
}

using TColumn = py::array_t<double, py::array::c_style | py::array::forcecast>;

TColumn ColumnOf(py::handle values, const char* name)
{
    TColumn column = TColumn::ensure(values);
    if (!column)
        throw py::type_error(std::string(name) + ": expected an array of numbers, not " + TypeName(values));
    if (column.ndim() != 1)
        throw py::value_error(std::string(name) + ": expected a one-dimensional array, not " +
                              std::to_string(column.ndim()) + "-dimensional");
    return column;
}

// The points of the arrays, each line of the measured-file text they make
// checked by the measured-file reader: the same rules and messages (line k
// is point k). %.17g gives back every double exactly.
std::vector<TMeasuredPoint> MeasuredPointsOf(py::handle T, py::handle density, py::handle sigma)
{
    const TColumn t = ColumnOf(T, "T");
    const TColumn d = ColumnOf(density, "density");
    const bool withSigma = !sigma.is_none();
    const TColumn s = withSigma ? ColumnOf(sigma, "sigma") : TColumn();
    if (d.size() != t.size() || (withSigma && s.size() != t.size()))
        throw py::value_error("T, density and sigma must have the same length (" + std::to_string(t.size()) + ", " +
                              std::to_string(d.size()) + (withSigma ? ", " + std::to_string(s.size()) : std::string()) +
                              ")");
    std::string text;
    for (py::ssize_t i = 0; i < t.size(); ++i) {
        text += FormatGeneralNumber(t.data()[i], ExactDigits) + " " + FormatGeneralNumber(d.data()[i], ExactDigits);
        if (withSigma)
            text += " " + FormatGeneralNumber(s.data()[i], ExactDigits);
        text += "\n";
    }
    try {
        return ParseMeasuredText(text, ArraysSource);
    } catch (const MeasuredDataError& e) {
        throw py::value_error(e.what()); // arrays are no file
    }
}

// A fit with its setup, as the report needs both.
struct TPyFit {
    TFitSetup Setup;
    std::vector<TMeasuredPoint> Points;
    TFitResult Result;

    std::string Name(std::size_t k) const
    {
        return std::string(FitParameterNames[static_cast<std::size_t>(Result.FreeIndices[k])]);
    }

    py::dict PerFree(const std::vector<double>& values) const
    {
        py::dict dict;
        for (std::size_t k = 0; k < Result.FreeIndices.size(); ++k)
            dict[py::str(Name(k))] = values[k];
        return dict;
    }

    template <typename Field>
    py::array PointColumn(Field field) const
    {
        std::vector<double> values;
        for (const TFittedPoint& point : Result.Points)
            values.push_back(point.*field);
        return ReadOnlyArray(values);
    }
};

std::string OutcomeWord(TFitOutcome outcome)
{
    switch (outcome) {
    case TFitOutcome::Converged: return "converged";
    case TFitOutcome::TooFewPoints: return "too-few-points";
    case TFitOutcome::Undetermined: return "undetermined";
    case TFitOutcome::NoConvergence: break;
    }
    return "no-convergence";
}

} // namespace

void DefineAnalysis(py::module_& m)
{
    py::class_<TPySolution>(m, "Solution",
                            "The neutral state at each temperature given to solve(): floats for a scalar T, arrays "
                            "shaped like T otherwise.")
        .def_readonly("Ef", &TPySolution::Ef, "Fermi level, eV above Ev.")
        .def_readonly("n", &TPySolution::n, "Electron density, cm^-3.")
        .def_readonly("p", &TPySolution::p, "Hole density, cm^-3.")
        .def_readonly("nd_plus", &TPySolution::NdPlus, "Ionized donors, cm^-3.")
        .def_readonly("na_minus", &TPySolution::NaMinus, "Ionized acceptors, cm^-3.")
        .def_readonly("Eg", &TPySolution::Eg, "Band gap, eV.")
        .def_readonly("ln_n", &TPySolution::LnN, "ln n from Ef, free of underflow.")
        .def_readonly("ln_p", &TPySolution::LnP, "ln p from Ef, free of underflow.")
        .def_readonly("outside_gap", &TPySolution::OutsideGap,
                      "The neutral level lay above Ec or below Ev (Boltzmann statistics do not hold there).");

    py::class_<TPyFit>(m, "FitResult", "A fit of the model to measured densities, as `carrier-sweep fit` reports it.")
        .def_property_readonly(
            "values", [](const TPyFit& f) { return ParameterDict(f.Result.Best); },
            "All four parameters: the fitted ones (best so far when not converged) and the fixed "
            "ones; meV and cm^-3.")
        .def_property_readonly(
            "errors", [](const TPyFit& f) { return f.PerFree(f.Result.StdError); },
            "Standard errors of the free parameters from the covariance matrix (scaled by the "
            "reduced chi-square without uncertainties; of a concentration first-order from the "
            "error of ln N); NaN where there is none.")
        .def_property_readonly(
            "intervals",
            [](const TPyFit& f) {
                py::dict dict;
                if (!f.Result.Profiled)
                    return dict;
                auto end = [](const std::optional<double>& x) { return x ? py::object(py::float_(*x)) : py::none(); };
                for (std::size_t k = 0; k < f.Result.FreeIndices.size(); ++k)
                    dict[py::str(f.Name(k))] =
                        py::make_tuple(end(f.Result.Interval[k].Lo), end(f.Result.Interval[k].Hi));
                return dict;
            },
            "Profile-likelihood 68.3 % intervals (lo, hi) of the free parameters, where chi-square rises by 1 "
            "with the other free parameters fitted again; an end is None where the profile stays lower up to "
            "the parameter's bound. Empty when the profiles did not run (a fit that stopped short of a minimum).")
        .def_property_readonly(
            "free",
            [](const TPyFit& f) {
                py::list names;
                for (std::size_t k = 0; k < f.Result.FreeIndices.size(); ++k)
                    names.append(f.Name(k));
                return py::tuple(names);
            },
            "The free parameters' names, in the order of the correlation matrix.")
        .def_property_readonly(
            "start",
            [](const TPyFit& f) {
                py::dict start;
                for (std::size_t k = 0; k < f.Result.FreeIndices.size(); ++k)
                    start[py::str(f.Name(k))] = ParameterValue(f.Result.Start, f.Result.FreeIndices[k]);
                return start;
            },
            "The values the iteration began from, per free parameter.")
        .def_property_readonly(
            "guessed",
            [](const TPyFit& f) {
                py::list names;
                for (std::size_t k = 0; k < f.Result.FreeIndices.size(); ++k)
                    if (f.Result.StartSource[static_cast<std::size_t>(f.Result.FreeIndices[k])] ==
                        TStartSource::Guessed)
                        names.append(f.Name(k));
                return py::tuple(names);
            },
            "The free parameters whose start was the automatic guess.")
        .def_property_readonly(
            "correlation",
            [](const TPyFit& f) {
                const std::size_t size = f.Result.FreeIndices.size();
                py::array_t<double> matrix({static_cast<py::ssize_t>(size), static_cast<py::ssize_t>(size)});
                for (std::size_t a = 0; a < size; ++a)
                    for (std::size_t b = 0; b < size; ++b)
                        matrix.mutable_at(a, b) = f.Result.Correlation[a][b];
                return ReadOnly(matrix);
            },
            "Correlations between the free parameters (fit scale), rows and columns in the order of free.")
        .def_property_readonly(
            "chi_square", [](const TPyFit& f) { return f.Result.ChiSquare; }, "Sum of the squared weighted residuals.")
        .def_property_readonly(
            "dof", [](const TPyFit& f) { return f.Result.Dof; }, "Degrees of freedom: points less free parameters.")
        .def_property_readonly(
            "reduced_chi_square", [](const TPyFit& f) { return f.Result.ReducedChiSquare; },
            "chi_square / dof (NaN without degrees of freedom).")
        .def_property_readonly(
            "p_value", [](const TPyFit& f) { return ChiSquareProbability(f.Result.ChiSquare, f.Result.Dof); },
            "The probability of a chi-square at least this large with dof degrees of freedom (meaningful with "
            "uncertainties given); NaN without degrees of freedom.")
        .def_property_readonly(
            "converged", [](const TPyFit& f) { return f.Result.Converged(); },
            "Whether the fit converged to a well-determined minimum.")
        .def_property_readonly(
            "outcome", [](const TPyFit& f) { return OutcomeWord(f.Result.Outcome); },
            "'converged', 'too-few-points', 'undetermined' or 'no-convergence'.")
        .def_property_readonly(
            "reason", [](const TPyFit& f) { return f.Result.Reason; },
            "Why the iteration stopped, or what makes the fit ill-posed.")
        .def_property_readonly(
            "iterations", [](const TPyFit& f) { return f.Result.Iterations; }, "Iterations made.")
        .def_property_readonly(
            "uncertainties_given", [](const TPyFit& f) { return f.Result.UncertaintiesGiven; },
            "Whether the weights came from sigma.")
        .def_property_readonly(
            "T", [](const TPyFit& f) { return f.PointColumn(&TFittedPoint::T); }, "The measured temperatures, K.")
        .def_property_readonly(
            "measured", [](const TPyFit& f) { return f.PointColumn(&TFittedPoint::Measured); },
            "The measured densities, cm^-3.")
        .def_property_readonly(
            "fitted", [](const TPyFit& f) { return f.PointColumn(&TFittedPoint::Fitted); },
            "The fitted model's density at each measured T, cm^-3.")
        .def_property_readonly(
            "residual", [](const TPyFit& f) { return f.PointColumn(&TFittedPoint::Residual); },
            "ln(measured / fitted) at each point.")
        .def_property_readonly(
            "weighted_residual", [](const TPyFit& f) { return f.PointColumn(&TFittedPoint::WeightedResidual); },
            "The residual divided by the relative uncertainty (the residual without uncertainties).")
        .def(
            "report",
            [](const TPyFit& f, py::object source) {
                return StrOf(
                    FormatFitReport(f.Result, f.Setup, f.Points, TextOf(source, "source"), TReportFormat::Text));
            },
            "The text report of `carrier-sweep fit`, naming source as the measured file.",
            py::arg("source") = ArraysSource)
        .def(
            "curve",
            [](const TPyFit& f) {
                TResultTable table;
                {
                    py::gil_scoped_release release;
                    table = FittedCurveTable(f.Result.Best, f.Setup.Model);
                }
                return TPyResultTable(table);
            },
            "The fitted model from 10 K to 1000 K as a ResultTable (what `carrier-sweep fit --curve` writes), "
            "with the fit's model.")
        .def("__repr__", [](const TPyFit& f) {
            return "<sicarriers.FitResult " + OutcomeWord(f.Result.Outcome) +
                   ", values=" + py::repr(ParameterDict(f.Result.Best)).cast<std::string>() + ">";
        });

    static const std::string solveDoc = std::string(SolveDoc) + "\n\n" + ModelArgumentsDoc;
    m.def(
        "solve",
        [](py::object T, py::object ed, py::object ea, py::object nd, py::object na, py::object threads,
           py::object statistics, py::object gd, py::object ga, py::object donors, py::object acceptors) {
            const TDopingParams params = ParametersOf(ed, ea, nd, na);
            return Solve(T, params, ModelChoiceOf(statistics, gd, ga, donors, acceptors), ThreadLimitOf(threads));
        },
        solveDoc.c_str(), py::arg("T"), py::arg("ed") = py::none(), py::arg("ea") = py::none(),
        py::arg("nd") = py::none(), py::arg("na") = py::none(), py::kw_only(), py::arg("threads") = py::none(),
        py::arg("statistics") = BoltzmannName, py::arg("gd") = 1.0, py::arg("ga") = 1.0,
        py::arg_v("donors", py::tuple(), "()"), py::arg_v("acceptors", py::tuple(), "()"));

    static const std::string fitDoc = std::string(FitDoc) + "\n\n" + ModelArgumentsDoc;
    m.def(
        "fit",
        [](py::object T, py::object density, py::object sigma, py::object carrier, py::object free, py::object ed,
           py::object ea, py::object nd, py::object na, int maxIterations, py::object statistics, py::object gd,
           py::object ga, py::object donors, py::object acceptors) {
            auto fit = std::make_unique<TPyFit>();
            TFitSetup& setup = fit->Setup;
            setup.Carrier = CarrierOf(TextOf(carrier, "carrier"));
            setup.Free = FreeParametersOf(free, setup.Carrier);
            setup.Values = ParametersOf(ed, ea, nd, na);
            const py::handle given[FitParameterCount] = {ed, ea, nd, na};
            for (std::size_t i = 0; i < FitParameterCount; ++i)
                setup.StartGiven[i] = setup.Free[i] && !given[i].is_none();
            setup.MaxIterations = maxIterations;
            setup.Model = ModelChoiceOf(statistics, gd, ga, donors, acceptors);
            fit->Points = MeasuredPointsOf(T, density, sigma);
            {
                py::gil_scoped_release release;
                fit->Result = FitCarrierDensity(fit->Points, setup);
            }
            return fit;
        },
        fitDoc.c_str(), py::arg("T"), py::arg("density"), py::arg("sigma") = py::none(), py::arg("carrier") = "n",
        py::arg("free") = py::none(), py::arg("ed") = py::none(), py::arg("ea") = py::none(),
        py::arg("nd") = py::none(), py::arg("na") = py::none(), py::arg("max_iterations") = DefaultMaxIterations,
        py::kw_only(), py::arg("statistics") = BoltzmannName, py::arg("gd") = 1.0, py::arg("ga") = 1.0,
        py::arg_v("donors", py::tuple(), "()"), py::arg_v("acceptors", py::tuple(), "()"));

    m.def(
        "read_measured",
        [](py::object path) -> py::tuple {
            const std::vector<TMeasuredPoint> points = LoadMeasuredFile(FileNameOf(path));
            std::vector<double> T, density, sigma;
            for (const TMeasuredPoint& point : points) {
                T.push_back(point.T);
                density.push_back(point.Density);
                if (point.Uncertainty)
                    sigma.push_back(*point.Uncertainty);
            }
            return py::make_tuple(ReadOnlyArray(T), ReadOnlyArray(density),
                                  points.front().Uncertainty ? py::object(ReadOnlyArray(sigma)) : py::none());
        },
        "Reads a measured-data file as `carrier-sweep fit` does (T in K, the density in cm^-3 and optionally its "
        "uncertainty per line; '#' comments, one header line). Returns (T, density, sigma), sigma None when the "
        "file gives no uncertainties. A malformed file raises sicarriers.FileError naming the line and field.",
        py::arg("path"));
}

} // namespace sc::python
