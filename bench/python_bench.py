#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed of the Python module: prints figures, asserts nothing.

- sicarriers.sweep() against the engine's sweep in-process in C++ (the
  sweep_bench program's BM_SweepEngine, which times RunSweep alone) for the
  parameter sets sweep_bench times, as CPU time of the calling thread, pair
  by pair in turn (the order swapped each pair); the median of the pairs'
  ratios;
- the default sweep beside bench/plain_sweep.py, the same sweep written in
  plain Python, run in this interpreter;
- solve() over 10^5 temperatures in one call (on one thread, and shared out
  over every CPU, as wall time) against a Python loop of scalar calls.

Run with the Python the module is built for, after a default build with the
benchmarks:

    PYTHONPATH=build/default/python python3 bench/python_bench.py [BUILD_DIR] [PAIRS]   (build/default, 11)
"""
import contextlib
import io
import json
import os
import pathlib
import runpy
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import sicarriers

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build/default"
PAIRS = int(sys.argv[2]) if len(sys.argv) > 2 else 11
SWEEP_BENCH = BUILD / "bench/sweep_bench"

# The parameter sets of sweep_bench, in its order (BM_SweepEngine/<index>).
SWEEP_SETS = [
    ("default", {}),
    ("Nd1 1e20", {"nd": "1e20"}),
    ("Na1 1e20, Nd1 1e10", {"nd": "1e10", "na": "1e20"}),
    ("Nd1 1e19, Na1 5e18", {"nd": "1e19", "na": "5e18"}),
    ("Nd1 = Na1 = 1e22", {"nd": "1e22", "na": "1e22"}),
]
HALF_PAIR_SECONDS = 0.3


def cpp_sweep_microseconds(index):
    """CPU time of one in-process engine sweep of set index, as sweep_bench measures it."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([str(SWEEP_BENCH), f"--benchmark_filter=^BM_SweepEngine/{index}$",
                        f"--benchmark_min_time={HALF_PAIR_SECONDS}", f"--benchmark_out={out.name}",
                        "--benchmark_out_format=json"], capture_output=True, check=True)
        run = json.load(out)["benchmarks"][0]
    assert run["time_unit"] == "us"
    return run["cpu_time"]


def cpu_microseconds_per_call(call, seconds=HALF_PAIR_SECONDS):
    """CPU time of this thread per call, over as many calls as fill about `seconds`."""
    start = time.thread_time()
    call()
    once = max(time.thread_time() - start, 1e-6)
    repeats = max(1, int(seconds / once))
    start = time.thread_time()
    for _ in range(repeats):
        call()
    return (time.thread_time() - start) / repeats * 1e6


def paired_ratio(first, second):
    """Median, lowest and highest of PAIRS ratios first/second, each pair timed in turn, order swapped each pair."""
    ratios, a_times, b_times = [], [], []
    for pair in range(PAIRS):
        if pair % 2 == 0:
            a = first()
            b = second()
        else:
            b = second()
            a = first()
        a_times.append(a)
        b_times.append(b)
        ratios.append(a / b)
    return statistics.median(ratios), min(ratios), max(ratios), statistics.median(a_times), statistics.median(b_times)


def main():
    if not SWEEP_BENCH.exists():
        sys.exit(f"missing {SWEEP_BENCH}: build the default preset with the benchmarks first")
    print(f"sicarriers.sweep() against the engine's sweep in C++ (CPU time per sweep; median of {PAIRS} "
          "alternating pairs, min-max)")
    for index, (label, kwargs) in enumerate(SWEEP_SETS):
        median, low, high, python, cpp = paired_ratio(
            lambda: cpu_microseconds_per_call(lambda: sicarriers.sweep(**kwargs)),
            lambda: cpp_sweep_microseconds(index))
        print(f"  {label:20s} Python {python:8.1f} us  C++ {cpp:8.1f} us  ratio {median:.3f} ({low:.3f}-{high:.3f})")

    with contextlib.redirect_stdout(io.StringIO()):  # it prints its table when it runs
        plain = runpy.run_path(str(ROOT / "bench/plain_sweep.py"))

    def plain_sweep():
        for T in range(10, 1001):
            plain["solve"](float(T))

    median, low, high, pure, module = paired_ratio(lambda: cpu_microseconds_per_call(plain_sweep),
                                                   lambda: cpu_microseconds_per_call(sicarriers.sweep))
    print(f"\ndefault sweep: bench/plain_sweep.py (plain Python) {pure / 1000:.2f} ms, sicarriers.sweep() "
          f"{module / 1000:.2f} ms: {median:.1f}x ({low:.1f}-{high:.1f}) faster")

    T = np.linspace(10.0, 1000.0, 100_000)
    one_thread, all_threads, looped = [], [], []
    for _ in range(3):
        start = time.thread_time()
        sicarriers.solve(T, threads=1)
        one_thread.append(time.thread_time() - start)
        start = time.perf_counter()
        sicarriers.solve(T)
        all_threads.append(time.perf_counter() - start)
        start = time.thread_time()
        for t in T:
            sicarriers.solve(float(t)).n
        looped.append(time.thread_time() - start)
    one, every, loop = (statistics.median(figures) for figures in (one_thread, all_threads, looped))
    per_point = 1e6 / len(T)
    print(f"\nsolve() over 1e5 temperatures (median of 3):\n"
          f"  a Python loop of scalar calls  {loop * 1000:6.0f} ms CPU   ({loop * per_point:.2f} us a point)\n"
          f"  one call, threads=1            {one * 1000:6.0f} ms CPU   ({one * per_point:.2f} us a point): "
          f"{loop / one:.1f}x\n"
          f"  one call, every CPU ({len(os.sched_getaffinity(0))})       {every * 1000:6.0f} ms wall  "
          f"({every * per_point:.2f} us a point): {loop / every:.1f}x")


if __name__ == "__main__":
    main()
