#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# carrier-sweep's whole-process CPU time (user + system, from /usr/bin/time)
# against the plain C sweep that prints the same table, run in turn pair by
# pair; prints each one's median per run and the median of the pairs' ratios.
# /usr/bin/time counts in hundredths of a second, so each figure is a batch
# of runs started one after another by sh (its few forks are in both).
#   bench/cli-vs-c.sh [BUILD_DIR] [PAIRS] [RUNS_PER_BATCH]   (build/default, 21, 40)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/default}"
pairs="${2:-21}"
batch="${3:-40}"
cli="$build/cli/carrier-sweep"
yardstick="$build/bench/plain_sweep"
for program in "$cli" "$yardstick"; do
  [[ -x "$program" ]] || { echo "missing $program: build the default preset first" >&2; exit 1; }
done
if ! cmp -s <("$cli" 2>/dev/null) <("$yardstick"); then
  echo "note: the two tables differ (a sixth digit moved by the double evaluation)" >&2
fi

# cpu_seconds PROGRAM: user + system seconds of one run (a batch's average), output discarded.
cpu_seconds() {
  /usr/bin/time -o "$timing" -f '%U %S' sh -c 'i=0; while [ $i -lt "$1" ]; do "$0" >/dev/null 2>&1; i=$((i + 1)); done' \
    "$1" "$batch"
  awk -v runs="$batch" '{ printf "%.6f\n", ($1 + $2) / runs }' "$timing"
}
timing="$(mktemp)"
trap 'rm -f "$timing"' EXIT

"$cli" >/dev/null 2>&1; "$yardstick" >/dev/null # warm the page cache
results=()
for ((i = 0; i < pairs; i++)); do
  if ((i % 2 == 0)); then
    a="$(cpu_seconds "$cli")"; b="$(cpu_seconds "$yardstick")"
  else
    b="$(cpu_seconds "$yardstick")"; a="$(cpu_seconds "$cli")"
  fi
  results+=("$a $b")
done

printf '%s\n' "${results[@]}" | awk '
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { n++; a[n] = $1; b[n] = $2; if ($2 > 0) { m++; r[m] = $1 / $2 } }
  END {
    printf "carrier-sweep  CPU median %.1f ms\n", 1000 * median(a, n)
    printf "plain C sweep  CPU median %.1f ms\n", 1000 * median(b, n)
    if (m > 0) printf "ratio (median of %d alternating pairs) %.2f (target <= 1.15)\n", m, median(r, m)
  }'
