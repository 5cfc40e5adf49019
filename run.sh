#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/common.sh

bf_install_packages
bf_build build
if [ -x build/src/app/bftulow64 ]; then
  exec build/src/app/bftulow64 "$@"
fi
# Until the main window is built, the command-line tool stands in for it.
exec build/src/cli/bftulo --help
