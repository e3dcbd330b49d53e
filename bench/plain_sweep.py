#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The sweep as a physicist would script it: plain floats and math.exp.

A yardstick for carrier-sweep's whole-process time; it prints the same five
columns (not byte for byte: no Shift-JIS header, LF line ends).
"""
import math

K = 8.617e-5
ED, EA, ND, NA = 39.0, 45.0, 1e16, 1e10


def safe_exp(x):
    return math.inf if x >= 709.7822265625 else (0.0 if x <= -708.39599609375 else math.exp(x))


def solve(T):
    eg = 1.17 - 0.000473 * T * T / (T + 636)
    ec, ev = eg, 0.0
    ed, ea = ec - 0.001 * ED, 0.001 * EA
    nc = 4.83e15 * math.sqrt(0.33 ** 3) * math.sqrt(T ** 3)
    nv = 4.83e15 * math.sqrt(0.55 ** 3) * math.sqrt(T ** 3)
    kt = K * T
    hi, lo = ec, ev
    while True:
        ef = (hi + lo) * 0.5
        na_minus = NA / (safe_exp((ea - ef) / kt) + 1)
        nd_plus = ND / (safe_exp((ef - ed) / kt) + 1)
        n = nc * safe_exp(-(ec - ef) / kt)
        p = nv * safe_exp(-(ef - ev) / kt)
        balance = n + na_minus - p - nd_plus
        if balance >= 0:
            hi = ef
        else:
            lo = ef
        if abs(balance) < 1e5 or ef in (hi, lo) and hi == lo:
            return ef, n, p, eg


lines = ["T Ef n p Eg"]
for T in range(10, 1001):
    ef, n, p, eg = solve(float(T))
    lines.append(f"{T:g}            {ef:.6g}          {n:.6g}          {p:.6g}         {eg:.6g}")
print("\n".join(lines))
