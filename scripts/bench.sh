#!/usr/bin/env bash
# Builds the benchmark programs in build-bench (Release, -DBF_BUILD_BENCH=ON)
# and runs them; see PERFORMANCE.md. Not part of ./test.sh.
#
#   scripts/bench.sh            everything (about 15 minutes on 2 cores)
#   scripts/bench.sh --quick    smaller store workloads, a smaller base
#   scripts/bench.sh store|memory|largebase [--quick]   one part only
#
# The programs work in a fresh folder under $TMPDIR (else /tmp) and remove
# it afterwards; the largest-base part runs the tool with HOME and the XDG
# folders inside that folder, never in the user's own.
set -euo pipefail
cd "$(dirname "$0")/.."

part=all
quick=()
for a in "$@"; do
  case "$a" in
    --quick) quick=(--quick) ;;
    store|memory|largebase|all) part="$a" ;;
    *) echo "bench.sh: unknown argument $a" >&2; exit 2 ;;
  esac
done

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBF_BUILD_BENCH=ON -DBF_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target bf_bench_store bf_bench_largebase

bin=build-bench/bench
echo "uptime at the start: $(uptime)"
if [[ "$part" == all || "$part" == store ]]; then
  echo
  echo "## The record store against SQLite, as the program runs it (200 page buffers; SQLite's default cache)"
  echo
  "$bin/bf_bench_store" "${quick[@]}"
fi
if [[ "$part" == all || "$part" == memory ]]; then
  echo
  echo "## The same with equal memory for both, enough to hold each index (8192 page buffers)"
  echo
  "$bin/bf_bench_store" "${quick[@]}" --buffers 8192 --equal-memory --workloads bulk,lookup,scan
fi
if [[ "$part" == all || "$part" == largebase ]]; then
  echo
  echo "## The largest base"
  echo
  if [[ ${#quick[@]} -gt 0 ]]; then
    "$bin/bf_bench_largebase" --vouchers 3000
  else
    "$bin/bf_bench_largebase"
  fi
fi
echo
echo "uptime at the end: $(uptime)"
