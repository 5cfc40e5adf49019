#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/common.sh

bf_install_packages
bf_build build
bf_test_environment build
cd build
ctest --output-on-failure --timeout 900 -j"$(nproc)"
