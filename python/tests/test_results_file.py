# SPDX-License-Identifier: GPL-3.0-or-later
"""read_results() and write_results() against carrier-sweep's reader and writer."""
import errno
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


# Each broken file and the message read_results() words for it.
BROKEN_FILES = {
    "empty": (b"", "the file is empty"),
    "only 1A": (b"\x1aheader", "the file is empty (the data end at the byte 1A on line 1)"),
    "short": (b"header\r\n10 0.5 1 2 1.1\r\n11 0.5\r\n", "too few numbers (no n of data row 2)"),
    "not a number": (b"header\r\n10 0.5 1 2 1.1\r\n11 0.5 x3 2 1.1\r\n",
                     "line 3, column 8: 'x3' is not a number (n of data row 2)"),
    "cut by 1A": (b"header\r\n10 0.5 1\x1a 2 1.1\r\n",
                  "too few numbers (no p of data row 1; the data end at the byte 1A on line 2)"),
    "out of range": (b"header\r\n10 0.5 1e999 2 1.1\r\n", "line 2, column 8: '1e999' is out of range (n of data row 1)"),
}


@pytest.mark.parametrize("case", sorted(BROKEN_FILES))
def test_a_broken_file_raises_an_english_file_error(scratch, case):
    path = scratch / "broken.txt"
    contents, reason = BROKEN_FILES[case]
    path.write_bytes(contents)
    with pytest.raises(sicarriers.FileError) as error:
        sicarriers.read_results(path)
    assert type(error.value) is sicarriers.FileError and isinstance(error.value, OSError)
    assert str(error.value) == f"cannot read {path}: {reason}"
    assert error.value.filename == str(path) and error.value.errno is None
    # the command line and the window keep their words
    assert run_carrier_sweep("--open", path).status == 1


# A failure the system reports, the OSError subclass Python gives it, and the message's start.
SYSTEM_FAILURES = [
    (lambda folder: sicarriers.read_results(folder / "missing.txt"), "missing.txt", FileNotFoundError,
     errno.ENOENT, "cannot open"),
    (lambda folder: sicarriers.read_results(folder), "", IsADirectoryError, errno.EISDIR, "cannot read"),
    (lambda folder: sicarriers.write_results(folder / "no-such-folder" / "out.txt", sicarriers.sweep()),
     "no-such-folder/out.txt", FileNotFoundError, errno.ENOENT, "cannot write"),
    (lambda folder: sicarriers.write_results(folder, sicarriers.sweep()), "", IsADirectoryError, errno.EISDIR,
     "cannot write"),
    (lambda folder: sicarriers.read_measured(folder / "missing.txt"), "missing.txt", FileNotFoundError, errno.ENOENT,
     None),
]


@pytest.mark.parametrize("call,name,python_type,number,verb", SYSTEM_FAILURES)
def test_a_system_failure_is_the_matching_os_error(scratch, call, name, python_type, number, verb):
    path = scratch / name if name else scratch
    with pytest.raises(python_type) as error:
        call(scratch)
    assert isinstance(error.value, sicarriers.FileError)
    assert (error.value.errno, error.value.strerror, error.value.filename) == (number, os.strerror(number), str(path))
    if verb:
        assert str(error.value) == f"{verb} {path}: {os.strerror(number)}"
    else:
        assert str(error.value) == cli_error_message(run_carrier_sweep("fit", path))


def test_file_names_are_checked(scratch):
    with pytest.raises(ValueError, match="null byte"):
        sicarriers.read_results(str(scratch / "a\0b"))
    with pytest.raises(TypeError):
        sicarriers.read_results(42)
    with pytest.raises(TypeError):
        sicarriers.write_results(scratch / "x.txt", "not a table")
