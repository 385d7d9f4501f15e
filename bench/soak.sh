#!/usr/bin/env bash
# Soak: the real program started again and again on a virtual display for
# SECONDS (default 300), its popup and loading windows shown and hidden in
# every run; prints the crashes it saw. Not a test: nothing runs it in CI.
# Usage: bench/soak.sh [SECONDS] [SECONDS_PER_RUN]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset test >/dev/null
cmake --build build/test --target tolkiva x11-close >&2
TOLKIVA_BINARY="${TOLKIVA_BINARY:-$PWD/build/test/src/tolkiva}" \
TOLKIVA_X11_CLOSE="$PWD/build/test/tests/x11-close" \
TOLKIVA_FAKES_DIR="$PWD/tests/fakes" \
    tests/e2e/run-under-xvfb.sh node --no-warnings --experimental-websocket bench/soak/soak.mjs "${1:-300}" "${2:-4}" \
    2> >(grep -v -e 'Failed to set fd limit' >&2)
