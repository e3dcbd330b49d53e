# SPDX-License-Identifier: GPL-3.0-or-later
"""The model keyword arguments of sweep(), solve(), regimes() and fit():
the same results as carrier-sweep's model options, today's results with
their defaults, and clear errors for values outside the model."""
import json
import re

import numpy as np
import pytest

import sicarriers
from conftest import HALL_EXAMPLE, assert_sweep_equals_csv, bits, run_carrier_sweep, sweep_csv

# (keyword arguments, the same model as carrier-sweep options)
MODELS = [
    ({"nd": 1e18, "gd": 2, "statistics": "fermi-dirac"},
     ["--nd", "1e18", "--gd", "2", "--statistics", "fermi-dirac"]),
    ({"nd": "1e18", "ga": 4.0, "donors": [(540, 3e15, 2)], "acceptors": ((160, 1e14), (45, 2e14, 4)),
      "temperatures": (2, 1500, 0.5)},
     ["--nd", "1e18", "--ga", "4", "--donor", "540:3e15:2", "--acceptor", "160:1e14", "--acceptor", "45:2e14:4",
      "--temperatures", "2:1500:0.5"]),
    ({"nd": 1e10, "na": 1e19, "ga": 4, "statistics": "fermi-dirac", "donors": [(45, 1e17)]},
     ["--nd", "1e10", "--na", "1e19", "--ga", "4", "--statistics", "fermi-dirac", "--donor", "45:1e17"]),
    ({"nd": 1e20, "statistics": "fermi-dirac", "temperatures": (2, 1500, 0.5)},  # above Ec from 88 K
     ["--nd", "1e20", "--statistics", "fermi-dirac", "--temperatures", "2:1500:0.5"]),
]

HEAVY_PHOSPHORUS = {"statistics": "fermi-dirac", "gd": 2, "ga": 4, "donors": [(150, 3e17, 2)]}
HEAVY_PHOSPHORUS_OPTIONS = ["--statistics", "fermi-dirac", "--gd", "2", "--ga", "4", "--donor", "150:3e17:2"]


@pytest.mark.parametrize("kwargs,options", MODELS)
def test_sweep_solve_and_regimes_equal_the_command_line(kwargs, options):
    csv, run = sweep_csv(*options)
    sweep = sicarriers.sweep(**kwargs)
    assert len(sweep) == len(csv["T"])
    assert_sweep_equals_csv(sweep, csv)
    spans = re.findall(r"the neutral level lay above Ec at (\S+)–(\S+) K", run.stderr)
    assert sweep.above_ec == [(float(first), float(last)) for first, last in spans]

    # solve() is the model each row was solved with.
    model = {key: value for key, value in kwargs.items() if key != "temperatures"}
    solution = sicarriers.solve(sweep.T, **model)
    for name in ["Ef", "n", "p"]:
        assert np.array_equal(bits(getattr(solution, name)), bits(getattr(sweep, name))), name

    regimes = run_carrier_sweep("regimes", *options, "--format", "json")
    assert regimes.status == 0, regimes.stderr
    expected = json.loads(regimes.stdout)
    found = sicarriers.regimes(**kwargs)
    assert found.freeze_out_end == expected["end_of_freeze_out_K"]
    assert found.intrinsic_start == expected["start_of_intrinsic_range_K"]
    assert found.farthest_from_midgap == expected["farthest_from_midgap_K"]
    assert sweep.regimes().farthest_from_midgap == found.farthest_from_midgap


def test_fit_equals_carrier_sweep_fit_with_the_same_options(scratch):
    T = 1.0 / np.linspace(1.0 / 500.0, 1.0 / 20.0, 25)
    truth = {"ed": 45, "nd": 1e18, "na": 1e16}
    density = sicarriers.solve(T, **truth, **HEAVY_PHOSPHORUS).n
    density = density * np.exp(0.02 * np.random.default_rng(5).standard_normal(len(T)))
    measured = scratch / "si-p.txt"
    measured.write_text("".join(f"{t!r} {d!r} {0.02 * d!r}\n" for t, d in zip(T, density)))
    curve = scratch / "curve.txt"
    run = run_carrier_sweep("fit", measured, "--curve", curve, *HEAVY_PHOSPHORUS_OPTIONS)
    assert run.status == 0, run.stderr

    fit = sicarriers.fit(T, density, 0.02 * density, **HEAVY_PHOSPHORUS)
    assert fit.converged, fit.reason
    assert fit.report(str(measured)).encode() == run.stdout
    assert "Model: Fermi-Dirac statistics, gd = 2, ga = 4\n" in fit.report()
    ours = scratch / "ours.txt"
    sicarriers.write_results(ours, fit.curve())
    assert ours.read_bytes() == curve.read_bytes()
    # Fitted without the model, the same data are another sample.
    assert sicarriers.fit(T, density, 0.02 * density).chi_square > 10 * fit.chi_square


def test_the_defaults_given_explicitly_change_nothing():
    defaults = {"statistics": "boltzmann", "gd": 1, "ga": 1.0, "donors": [], "acceptors": ()}
    plain, explicit = sicarriers.sweep(nd=1e17), sicarriers.sweep(nd=1e17, temperatures=(10, 1000, 1), **defaults)
    for name in ["T", "Ef", "n", "p", "Eg", "nd_plus", "na_minus", "passes"]:
        assert np.array_equal(bits(getattr(plain, name)), bits(getattr(explicit, name))), name
    assert plain.overflow_reports == explicit.overflow_reports and plain.above_ec == explicit.above_ec
    assert repr(sicarriers.regimes(**defaults)) == repr(sicarriers.regimes())
    T = np.array([12.0, 300.0, 700.0])
    assert np.array_equal(sicarriers.solve(T, **defaults).Ef, sicarriers.solve(T).Ef)
    T, density, _ = sicarriers.read_measured(HALL_EXAMPLE)
    assert sicarriers.fit(T, density, **defaults).report() == sicarriers.fit(T, density).report()
    assert "Model" not in sicarriers.fit(T, density).report()


@pytest.mark.parametrize("kwargs,error,message", [
    ({"statistics": "maxwell"}, ValueError, "statistics: expected 'boltzmann' or 'fermi-dirac', not 'maxwell'"),
    ({"statistics": 1}, TypeError, "statistics: expected a str, not int"),
    ({"gd": 0}, ValueError, "gd: expected a degeneracy factor (a finite number above 0), not 0"),
    ({"ga": float("inf")}, ValueError, "ga: expected a degeneracy factor (a finite number above 0), not inf"),
    ({"gd": True}, TypeError, "gd: expected a number, not bool"),
    ({"donors": (45, 1e16)}, TypeError,
     "donors[0]: expected a tuple (depth in meV, concentration in cm^-3[, degeneracy factor]), not int"),
    ({"donors": [(45,)]}, ValueError,
     "donors[0]: expected a tuple (depth in meV, concentration in cm^-3[, degeneracy factor]), not 1 value"),
    ({"acceptors": [(45, 1e15), (160, -1e15)]}, ValueError,
     "acceptors[1]: the concentration must be finite and at least 0, not -1000000000000000"),
    ({"acceptors": [(float("nan"), 1e15)]}, ValueError, "acceptors[0]: the depth must be finite, not nan"),
    ({"donors": [(45, 1e15, 0.0)]}, ValueError,
     "donors[0]: expected a degeneracy factor (a finite number above 0), not 0"),
    ({"donors": "45:1e15"}, TypeError, "donors: expected a list of species tuples, not str"),
])
def test_values_outside_the_model_raise_naming_the_argument(kwargs, error, message):
    T, density = np.array([30.0, 60.0, 120.0, 300.0]), np.array([1e12, 1e14, 1e15, 1e16])
    for call in [lambda: sicarriers.sweep(**kwargs), lambda: sicarriers.regimes(**kwargs),
                 lambda: sicarriers.solve(300.0, **kwargs), lambda: sicarriers.fit(T, density, **kwargs)]:
        with pytest.raises(error) as raised:
            call()
        assert str(raised.value) == message


def test_temperatures_are_checked_and_a_range_of_other_rows_writes_no_results_file(scratch):
    for temperatures, message in [
        ((10, 1), "temperatures: expected a tuple (from, to, step) in K, not 2 values"),
        ((100, 10, 1), "temperatures: the temperatures need 0 < FROM <= TO and STEP > 0"),
        ((10, 4000, 1), "temperatures: the band gap has closed at 4000 K; the highest temperature must stay "
                        "below that"),
    ]:
        with pytest.raises(ValueError) as raised:
            sicarriers.sweep(temperatures=temperatures)
        assert str(raised.value) == message
    narrow = sicarriers.sweep(temperatures=(300, 310, 2))
    assert list(narrow.T) == [300, 302, 304, 306, 308, 310]
    with pytest.raises(ValueError, match="^write_results: a results file holds exactly the 991 rows of 10 K to "
                                         "1000 K; this sweep has 6 temperatures$"):
        sicarriers.write_results(scratch / "narrow.txt", narrow)
    assert not (scratch / "narrow.txt").exists()
    with pytest.raises(TypeError):
        sicarriers.solve(300.0, temperatures=(10, 100, 1))
