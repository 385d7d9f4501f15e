#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
# On an X11 desktop the stand-ins for the macOS tools come first.
export PATH="$PWD/platform/x11:$PATH"
exec build/release/src/tolkiva "$@"
