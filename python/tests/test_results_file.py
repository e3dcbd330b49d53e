# SPDX-License-Identifier: GPL-3.0-or-later
"""read_results() and write_results() against carrier-sweep's reader and writer."""
import os
import pathlib

import numpy as np
import pytest

import sicarriers
from conftest import DEFAULT_SWEEP_FILE, cli_error_message, parse_csv, run_carrier_sweep


def test_a_written_sweep_is_the_file_the_command_line_writes(scratch):
    ours, theirs = scratch / "ours.txt", scratch / "theirs.txt"
    sicarriers.write_results(ours, sicarriers.sweep(nd="3e15", na="1e14"))
    assert run_carrier_sweep("--nd", "3e15", "--na", "1e14", "-o", theirs).status == 0
    assert ours.read_bytes() == theirs.read_bytes()
    # and the default sweep is the committed fixture
    sicarriers.write_results(str(ours), sicarriers.sweep())
    assert ours.read_bytes() == DEFAULT_SWEEP_FILE.read_bytes()


@pytest.mark.parametrize("name", [str, pathlib.Path, os.fsencode])
def test_a_read_file_holds_what_the_command_line_reads(name):
    table = sicarriers.read_results(name(DEFAULT_SWEEP_FILE))
    csv = parse_csv(run_carrier_sweep("--open", DEFAULT_SWEEP_FILE, "--format", "csv").stdout)
    for column in ["T", "Ef", "n", "p", "Eg"]:
        assert np.array_equal(getattr(table, column), csv[column]), column
    assert len(table) == 991


def test_tables_read_and_written_round_trip(scratch):
    first, second = scratch / "first.txt", scratch / "second.txt"
    sicarriers.write_results(first, sicarriers.sweep(nd=1e18))
    table = sicarriers.read_results(first)
    sicarriers.write_results(second, table)
    assert first.read_bytes() == second.read_bytes()


# Each broken file, and the error carrier-sweep --open gives for it.
BROKEN_FILES = {
    "empty": b"",
    "short": b"header\r\n10 0.5 1 2 1.1\r\n11 0.5\r\n",
    "not a number": b"header\r\n10 0.5 1 2 1.1\r\n11 0.5 x3 2 1.1\r\n",
    "cut by 1A": b"header\r\n10 0.5 1\x1a 2 1.1\r\n",
    "out of range": b"header\r\n10 0.5 1e999 2 1.1\r\n",
}


@pytest.mark.parametrize("case", sorted(BROKEN_FILES))
def test_a_broken_file_raises_the_command_lines_message(scratch, case):
    path = scratch / "broken.txt"
    path.write_bytes(BROKEN_FILES[case])
    with pytest.raises(sicarriers.FileError) as error:
        sicarriers.read_results(path)
    assert isinstance(error.value, OSError)
    assert str(error.value) == cli_error_message(run_carrier_sweep("--open", path))


def test_errors_of_opening_and_saving_carry_the_command_lines_message(scratch):
    missing = scratch / "missing.txt"
    with pytest.raises(sicarriers.FileError) as error:
        sicarriers.read_results(missing)
    assert str(error.value) == cli_error_message(run_carrier_sweep("--open", missing))

    unwritable = scratch / "no-such-folder" / "out.txt"
    with pytest.raises(sicarriers.FileError) as error:
        sicarriers.write_results(unwritable, sicarriers.sweep())
    assert str(error.value) == cli_error_message(run_carrier_sweep("-o", unwritable))


def test_file_names_are_checked(scratch):
    with pytest.raises(ValueError, match="null byte"):
        sicarriers.read_results(str(scratch / "a\0b"))
    with pytest.raises(TypeError):
        sicarriers.read_results(42)
    with pytest.raises(TypeError):
        sicarriers.write_results(scratch / "x.txt", "not a table")
