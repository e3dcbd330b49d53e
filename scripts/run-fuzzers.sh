#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each libFuzzer harness of the fuzz preset for a bounded time, one job
# per core, from its committed seeds and dictionary, and prints how many
# inputs it ran and how fast. Exits non-zero when a harness finds a fault.
#   scripts/run-fuzzers.sh [SECONDS]        (default 60)
#   FUZZ_MERGE=1 scripts/run-fuzzers.sh     also merges what the run found
#                                           that adds coverage into fuzz/corpus
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$PROJECT_ROOT"

SECONDS_EACH="${1:-60}"
JOBS="$(nproc)"
TARGET_INPUTS=1000000
# Small allocation stacks and quarantine: the harnesses allocate on every
# input, and the default bookkeeping costs more than the code under test.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=2:quarantine_size_mb=32}"

declare -A MAX_LEN=([load_results]=512 [parameter_text]=65 [measured_data]=512)

status=0
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  [[ -x "$fuzzer" ]] || continue
  name="${fuzzer##*/fuzz_}"
  work="$(mktemp -d)"
  mkdir "$work/corpus" "$work/logs"
  cp "fuzz/corpus/$name"/* "$work/corpus/"
  echo "-- fuzz_$name: ${SECONDS_EACH}s, $JOBS jobs"
  if ! (cd "$work/logs" && "$PROJECT_ROOT/$fuzzer" -jobs="$JOBS" -workers="$JOBS" \
        -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len="${MAX_LEN[$name]:-4096}" \
        -dict="$PROJECT_ROOT/fuzz/$name.dict" -print_final_stats=1 "$work/corpus" >/dev/null 2>&1); then
    echo "fuzz_$name FAILED:"
    tail -n 40 "$work"/logs/fuzz-*.log
    status=1
  fi
  inputs="$(awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}' "$work"/logs/fuzz-*.log)"
  rate=$((inputs / SECONDS_EACH))
  echo "fuzz_$name: $inputs inputs in ${SECONDS_EACH}s ($rate inputs/s over $JOBS jobs), corpus $(ls "$work/corpus" | wc -l) files"
  if ((inputs < TARGET_INPUTS * SECONDS_EACH / 60)); then
    echo "fuzz_$name: below the target of $TARGET_INPUTS inputs a minute"
  fi
  if [[ "${FUZZ_MERGE:-0}" == 1 ]]; then
    "$fuzzer" -merge=1 -max_len="${MAX_LEN[$name]:-4096}" "fuzz/corpus/$name" "$work/corpus" >/dev/null 2>&1
    echo "fuzz_$name: fuzz/corpus/$name now holds $(ls "fuzz/corpus/$name" | wc -l) files"
  fi
  rm -rf "$work"
done
exit "$status"
