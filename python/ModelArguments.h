// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword arguments that choose the model beyond the four parameters, as
// sweep(), solve(), regimes() and fit() take them: statistics, gd, ga,
// donors, acceptors and, for the sweeps, temperatures. Each is checked, with
// an English ValueError (TypeError for a value of the wrong kind) naming it.
#pragma once

#include "analysis/GeneralSweep.h"

#include <pybind11/pybind11.h>

#include <string>

namespace sc::python {

namespace py = pybind11;

// What each model argument is, for the functions' docstrings.
inline constexpr const char* ModelArgumentsDoc =
    R"(Model keyword arguments (as carrier-sweep's model options; their defaults
give the sweep's model and today's results exactly):
  statistics: "boltzmann" (default) or "fermi-dirac", how the free carriers
    fill the bands (Fermi-Dirac: the complete Fermi-Dirac integral of order 1/2).
  gd, ga: the degeneracy factors of the first donor and acceptor levels
    (default 1; 2 and 4 are the usual values in silicon), Nd+ = Nd / (1 + gd
    exp((Ef - Ed)/kT)), Na- = Na / (1 + ga exp((Ea - Ef)/kT)).
  donors, acceptors: further species, each a tuple (depth in meV below Ec or
    above Ev, concentration in cm^-3[, degeneracy factor, default 1]).
Any of them away from its default solves the general model to full double
precision.)";

// The model choice of the arguments; its temperatures are the sweep's.
TModelChoice ModelChoiceOf(py::handle statistics, py::handle gd, py::handle ga, py::handle donors,
                           py::handle acceptors);

// The steps of temperatures, a tuple (from, to, step) in K, or the sweep's for None.
TTemperatureSteps TemperatureStepsOf(py::handle temperatures);

// The keyword arguments statistics, gd, ga, donors and acceptors that give
// choice back through ModelChoiceOf (species as tuples of three floats).
py::dict ModelArgumentsOf(const TModelChoice& choice);

// The temperatures argument that gives steps back: None for the sweep's, else (from, to, step).
py::object TemperatureArgumentOf(const TTemperatureSteps& steps);

// ", statistics='boltzmann', gd=1.0, ga=1.0, donors=(), acceptors=()" for reprs.
std::string ModelArgumentsText(const TModelChoice& choice);

} // namespace sc::python
