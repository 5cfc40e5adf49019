#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest; then the
# unit tests of the lower layers under the sanitizers and the fuzzers for a
# bounded time (scripts/common.sh).
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/common.sh

bf_install_packages
# Every include points down the layer order of ARCHITECTURE.md.
scripts/check_layers.sh
bf_build build
bf_test_environment build
bf_start_printer
# The reliability harness tries every k-th crash point and I/O error here;
# BF_RELIABILITY_FULL=1 ./test.sh tries every one (see RELIABILITY.md).
(cd build && ctest --output-on-failure --timeout 1800 -j"$(nproc)")
bf_sanitizer_tests build-asan
bf_fuzz build-fuzz
