#!/usr/bin/env bash
# Builds everything with the providers and the service on loopback, then
# runs every test: native, page, and the program on a virtual display.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test "$@"
