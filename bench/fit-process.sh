#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# carrier-sweep fit as a whole process on 25 and on 1000 measured points
# (1 % noise, uncertainties given, written by analysis_bench): the median
# over batches of the wall time and of the CPU time (user + system) per run,
# global search and profile intervals included. /usr/bin/time counts in
# hundredths of a second, so each figure is a batch of runs started one after
# another by sh.
#   bench/fit-process.sh [BUILD_DIR] [BATCHES] [RUNS_PER_BATCH]   (build/default, 11, 20)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/default}"
batches="${2:-11}"
batch="${3:-20}"
cli="$build/cli/carrier-sweep"
writer="$build/bench/analysis_bench"
for program in "$cli" "$writer"; do
  [[ -x "$program" ]] || { echo "missing $program: build the default preset first" >&2; exit 1; }
done
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
"$writer" --write-fit-files "$folder"

# seconds FILE RUNS: "wall cpu" seconds of one fit of FILE (a batch's average).
seconds() {
  /usr/bin/time -o "$folder/timing" -f '%e %U %S' \
    sh -c 'i=0; while [ $i -lt "$2" ]; do "$0" fit "$1" >/dev/null; i=$((i + 1)); done' "$cli" "$1" "$2"
  awk -v runs="$2" '{ printf "%.6f %.6f\n", $1 / runs, ($2 + $3) / runs }' "$folder/timing"
}

for points in 25 1000; do
  runs=$batch
  ((points > 25)) && runs=$(((batch + 9) / 10))
  "$cli" fit "$folder/fit-$points.csv" >/dev/null # warm the page cache
  for ((i = 0; i < batches; i++)); do seconds "$folder/fit-$points.csv" "$runs"; done | awk -v points="$points" '
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { n++; wall[n] = $1; cpu[n] = $2 }
    END { printf "fit of %4d points: wall median %.1f ms, CPU median %.1f ms\n", points, 1000 * median(wall, n), 1000 * median(cpu, n) }'
done
