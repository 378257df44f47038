#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# The wall time of the whole suite of a built tree: runs ctest once with N jobs and prints the
# total and the slowest tests (each test's own wall time as ctest reports it).
# Usage: bench/suite_time.sh [build dir, default build] [jobs, default 8] [slowest shown, default 12]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-8}
shown=${3:-12}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s.%N)
code=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure >"$log" 2>&1 || code=$?
end=$(date +%s.%N)
echo "== the slowest $shown tests (seconds each)"
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.*\**  *\([A-Za-z*]*\).* \([0-9.]*\) sec$/\3 \1 \2/p' "$log" |
  sort -rn | head -n "$shown" | awk '{ printf "%8.1f  %s (%s)\n", $1, $2, $3 }'
grep -E '^[0-9]+% tests passed' "$log" || true
awk -v s="$start" -v e="$end" -v j="$jobs" 'BEGIN { printf "suite wall time: %.1f s with -j %s\n", e - s, j }'
[ "$code" -eq 0 ] || { echo "== ctest failed:"; grep -A3 -E 'Failed|\*\*\*' "$log" | head -40; }
exit "$code"
