# SPDX-License-Identifier: GPL-3.0-or-later
"""sicarriers.sweep() and regimes() against carrier-sweep with the same parameters."""
import random
import re

import numpy as np
import pytest

import sicarriers
from conftest import assert_sweep_equals_csv, run_carrier_sweep, sweep_csv

# (keyword arguments of sweep(), the same parameters as carrier-sweep options)
PARAMETER_SETS = [
    ({}, []),
    ({"nd": 1e17, "na": 1e15}, ["--nd", "1e17", "--na", "1e15"]),
    ({"nd": "1e10", "na": "1e20"}, ["--nd", "1e10", "--na", "1e20"]),  # below Ev when cold
    ({"nd": 1e20}, ["--nd", "1e20"]),  # above Ec from 96 K
    ({"nd": "1e22", "na": "1e22"}, ["--nd", "1e22", "--na", "1e22"]),  # intrinsic, no level in tolerance
    ({"ed": "1e5"}, ["--ed", "1e5"]),  # exponential overflows
    ({"ed": " 44.5 ", "ea": 60, "nd": 2_300_000_000_000_000, "na": "4.1E13"},
     ["--ed", " 44.5 ", "--ea", "60", "--nd", "2300000000000000", "--na", "4.1E13"]),
]


def ranges_of(status, temperatures, word):
    """Runs (first, last) of consecutive temperatures whose status is word."""
    runs = []
    for T, s in zip(temperatures, status):
        if s != word:
            continue
        if runs and runs[-1][1] == T - 1:
            runs[-1] = (runs[-1][0], T)
        else:
            runs.append((T, T))
    return runs


@pytest.mark.parametrize("kwargs,options", PARAMETER_SETS)
def test_sweep_equals_the_command_line_csv_bit_for_bit(kwargs, options):
    csv, run = sweep_csv(*options)
    sweep = sicarriers.sweep(**kwargs)
    assert_sweep_equals_csv(sweep, csv)
    assert sweep.T.dtype == np.float64 and len(sweep) == 991
    assert sweep.T[290] == 300.0  # the row the package check prints

    # What the program says beside the table.
    stderr = run.stderr.splitlines()
    cli_type = re.fullmatch(r"conductivity type: (\S+)", stderr[0]).group(1)
    assert sweep.conductivity_type == cli_type.lower()
    shown = stderr.count("exp: OVERFLOW error")
    further = [int(m.group(1)) for line in stderr
               if (m := re.fullmatch(r"exp: (\d+) further OVERFLOW errors not shown", line))]
    assert sweep.overflow_reports == shown + sum(further)
    T = [int(t) for t in csv["T"]]
    assert sweep.above_ec == ranges_of(csv["status"], T, "above-Ec")
    assert sweep.below_ev == ranges_of(csv["status"], T, "below-Ev")
    assert sweep.no_level == ranges_of(csv["status"], T, "no-level-within-tolerance")
    assert bool(sweep.above_ec) == any("lay above Ec" in line for line in stderr)
    assert bool(sweep.below_ev) == any("lay below Ev" in line for line in stderr)


def test_the_diagnostics_are_exercised_by_the_parameter_sets():
    sweeps = [sicarriers.sweep(**kwargs) for kwargs, _ in PARAMETER_SETS]
    assert any(s.above_ec for s in sweeps) and any(s.below_ev for s in sweeps) and any(s.no_level for s in sweeps)
    assert any(s.overflow_reports > 10 for s in sweeps)
    assert {s.conductivity_type for s in sweeps} == {"n-type", "p-type", "intrinsic"}


def test_numbers_reach_the_sweep_as_the_same_doubles():
    generator = random.Random(20240611)
    for _ in range(25):
        values = {"ed": generator.uniform(1, 200), "ea": generator.uniform(1, 200),
                  "nd": 10 ** generator.uniform(8, 19), "na": 10 ** generator.uniform(8, 19)}
        parameters = sicarriers.sweep(**values).parameters
        for key, name in zip(values, ["DeltaEd1", "DeltaEa1", "Nd1", "Na1"]):
            assert parameters[name] == values[key]
    # numpy scalars and integers too; an integer is read as its digits, as typed
    parameters = sicarriers.sweep(ed=np.float32(39.1), ea=np.int64(45), nd=10**16, na=np.float64(1e10)).parameters
    assert parameters == {"DeltaEd1": float(np.float32(39.1)), "DeltaEa1": 45.0, "Nd1": 1e16, "Na1": 1e10,
                          "statistics": "boltzmann", "gd": 1.0, "ga": 1.0, "donors": (), "acceptors": (),
                          "temperatures": None}


def test_arrays_are_read_only():
    sweep = sicarriers.sweep()
    with pytest.raises(ValueError):
        sweep.n[0] = 1.0
    assert sweep.n is sweep.n


def test_regimes_equal_the_command_line_report():
    options = ["--ed", "44.19", "--nd", "2.27e15", "--na", "3.71e13"]
    run = run_carrier_sweep("regimes", *options)
    assert run.status == 0
    regimes = sicarriers.regimes(ed="44.19", nd="2.27e15", na="3.71e13")
    assert regimes.report() == run.stdout.decode("utf-8")

    csv = run_carrier_sweep("regimes", *options, "--format", "csv").stdout.decode("ascii").splitlines()
    fields = {line.split(",")[0]: line.split(",") for line in csv[1:]}
    assert regimes.freeze_out_end == float(fields["end-of-freeze-out"][1])
    assert regimes.intrinsic_start == float(fields["start-of-intrinsic-range"][1])
    assert regimes.farthest_from_midgap == float(fields["farthest-from-midgap"][1])
    assert regimes.farthest_distance == float(fields["farthest-from-midgap"][3])
    assert regimes.net_doping == float(fields["start-of-intrinsic-range"][3])
    assert regimes.majority == "donors"
    assert set(regimes.definitions) == {"freeze_out_end", "intrinsic_start", "farthest_from_midgap"}

    # The same from a sweep already run.
    again = sicarriers.sweep(ed="44.19", nd="2.27e15", na="3.71e13").regimes()
    assert (again.freeze_out_end, again.intrinsic_start, again.farthest_from_midgap) == \
        (regimes.freeze_out_end, regimes.intrinsic_start, regimes.farthest_from_midgap)


def test_regimes_that_do_not_happen_are_none():
    run = run_carrier_sweep("regimes", "--nd", "1e16", "--na", "1e16", "--format", "csv")
    regimes = sicarriers.regimes(nd=1e16, na=1e16)
    assert regimes.majority == "none"
    assert regimes.freeze_out_end is None and regimes.intrinsic_start is None
    assert run.stdout.decode("ascii").splitlines()[1] == "end-of-freeze-out,,ionized-fraction,0.9"


def test_to_dataframe_holds_the_columns():
    pandas = pytest.importorskip("pandas")
    sweep = sicarriers.sweep(nd=1e17)
    frame = sweep.to_dataframe()
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == ["T", "Ef", "n", "p", "Eg", "NdPlus", "NaMinus", "passes", "status"]
    assert np.array_equal(frame["n"].to_numpy(), sweep.n)
    assert list(frame["status"]) == sweep.status


def test_to_dataframe_without_pandas_says_so(monkeypatch):
    import sys
    monkeypatch.setitem(sys.modules, "pandas", None)  # as if it were not installed
    with pytest.raises(ImportError, match="to_dataframe needs pandas"):
        sicarriers.sweep().to_dataframe()

