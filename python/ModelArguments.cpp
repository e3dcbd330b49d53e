// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/ModelArguments.h"

#include "base/NumberText.h"
#include "python/Conversions.h"

#include <cmath>
#include <string>
#include <vector>

namespace sc::python {

namespace {

// A real number (int, float, numpy scalar or 0-d array; not bool) given to
// argument, or a text read by the parameter text rule, as the parameters are.
double NumberOf(py::handle given, const std::string& argument)
{
    const py::object value = ScalarOf(given);
    if (py::isinstance<py::str>(value))
        return ParameterNumberOf(TextOf(value, argument.c_str()), argument);
    if (py::isinstance<py::bool_>(value) ||
        !(PyIndex_Check(value.ptr()) || PyFloat_Check(value.ptr()) || PyObject_HasAttrString(value.ptr(), "__float__")))
        throw py::type_error(argument + ": expected a number, not " + TypeName(value));
    const double number = PyFloat_AsDouble(value.ptr());
    if (number == -1.0 && PyErr_Occurred())
        throw py::error_already_set();
    return number;
}

std::string Shown(double value) { return FormatGeneralNumber(value, ExactDigits); }

std::string ValueCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " value" : " values"); }

double FactorOf(py::handle value, const std::string& argument)
{
    const double g = NumberOf(value, argument);
    if (!(g > 0.0) || !std::isfinite(g))
        throw py::value_error(argument + ": expected a degeneracy factor (a finite number above 0), not " + Shown(g));
    return g;
}

// The items of a tuple or list given to argument.
std::vector<py::handle> ItemsOf(py::handle value, const std::string& argument, const char* expected)
{
    if (!py::isinstance<py::tuple>(value) && !py::isinstance<py::list>(value))
        throw py::type_error(argument + ": expected " + expected + ", not " + TypeName(value));
    std::vector<py::handle> items;
    for (py::handle item : value)
        items.push_back(item);
    return items;
}

// (depth, concentration[, g]) given to argument.
TImpuritySpecies SpeciesOf(py::handle value, const std::string& argument)
{
    constexpr const char* Expected = "a tuple (depth in meV, concentration in cm^-3[, degeneracy factor])";
    const std::vector<py::handle> parts = ItemsOf(value, argument, Expected);
    if (parts.size() < 2 || parts.size() > 3)
        throw py::value_error(argument + ": expected " + Expected + ", not " + ValueCount(parts.size()));
    TImpuritySpecies species;
    species.DepthMeV = NumberOf(parts[0], argument + " depth");
    if (!std::isfinite(species.DepthMeV))
        throw py::value_error(argument + ": the depth must be finite, not " + Shown(species.DepthMeV));
    species.N = NumberOf(parts[1], argument + " concentration");
    if (!(species.N >= 0.0) || !std::isfinite(species.N))
        throw py::value_error(argument + ": the concentration must be finite and at least 0, not " + Shown(species.N));
    if (parts.size() == 3)
        species.g = FactorOf(parts[2], argument);
    return species;
}

std::vector<TImpuritySpecies> SpeciesListOf(py::handle value, const char* argument)
{
    std::vector<TImpuritySpecies> list;
    const std::vector<py::handle> items = ItemsOf(value, argument, "a list of species tuples");
    for (std::size_t k = 0; k < items.size(); ++k)
        list.push_back(SpeciesOf(items[k], std::string(argument) + "[" + std::to_string(k) + "]"));
    return list;
}

} // namespace

TModelChoice ModelChoiceOf(py::handle statistics, py::handle gd, py::handle ga, py::handle donors, py::handle acceptors)
{
    TModelChoice choice;
    const std::string name = TextOf(ScalarOf(statistics), "statistics");
    if (name == FermiDiracName)
        choice.Statistics = TCarrierStatistics::FermiDirac;
    else if (name != BoltzmannName)
        throw py::value_error("statistics: expected '" + std::string(BoltzmannName) + "' or '" +
                              std::string(FermiDiracName) + "', not '" + EscapedForMessage(name) + "'");
    choice.Gd = FactorOf(gd, "gd");
    choice.Ga = FactorOf(ga, "ga");
    choice.ExtraDonors = SpeciesListOf(donors, "donors");
    choice.ExtraAcceptors = SpeciesListOf(acceptors, "acceptors");
    return choice;
}

TTemperatureSteps TemperatureStepsOf(py::handle temperatures)
{
    if (temperatures.is_none())
        return TTemperatureSteps{};
    constexpr const char* Expected = "a tuple (from, to, step) in K";
    const std::vector<py::handle> parts = ItemsOf(temperatures, "temperatures", Expected);
    if (parts.size() != 3)
        throw py::value_error(std::string("temperatures: expected ") + Expected + ", not " + ValueCount(parts.size()));
    const TTemperatureSteps steps{NumberOf(parts[0], "temperatures"), NumberOf(parts[1], "temperatures"),
                                  NumberOf(parts[2], "temperatures")};
    try {
        CheckTemperatureSteps(steps);
    } catch (const ModelDomainError& e) {
        throw py::value_error(std::string("temperatures: ") + e.what());
    }
    return steps;
}

namespace {

py::tuple SpeciesTuples(const std::vector<TImpuritySpecies>& list)
{
    py::list tuples;
    for (const TImpuritySpecies& species : list)
        tuples.append(py::make_tuple(species.DepthMeV, species.N, species.g));
    return py::tuple(tuples);
}

} // namespace

py::dict ModelArgumentsOf(const TModelChoice& choice)
{
    py::dict arguments;
    arguments["statistics"] = choice.Statistics == TCarrierStatistics::FermiDirac ? FermiDiracName : BoltzmannName;
    arguments["gd"] = choice.Gd;
    arguments["ga"] = choice.Ga;
    arguments["donors"] = SpeciesTuples(choice.ExtraDonors);
    arguments["acceptors"] = SpeciesTuples(choice.ExtraAcceptors);
    return arguments;
}

py::object TemperatureArgumentOf(const TTemperatureSteps& steps)
{
    if (steps == TTemperatureSteps{})
        return py::none();
    return py::make_tuple(steps.From, steps.To, steps.Step);
}

std::string ModelArgumentsText(const TModelChoice& choice)
{
    std::string text;
    for (const auto& [name, value] : ModelArgumentsOf(choice))
        text += ", " + name.cast<std::string>() + "=" + py::repr(value).cast<std::string>();
    return text;
}

} // namespace sc::python
