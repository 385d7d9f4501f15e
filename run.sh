#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
# On an X11 desktop the stand-ins for the macOS tools come first.
export PATH="$PWD/platform/x11:$PATH"
# The osascript stand-in answers the tracker's frequent query with this
# compiled program (built above with the rest).
export TOLKIVA_X11_FRONTMOST="$PWD/build/release/platform/x11/x11-frontmost"
# It sends its keystrokes once the keys of the shortcut are let go.
export TOLKIVA_X11_KEYS_UP="$PWD/build/release/platform/x11/x11-keys-up"
exec build/release/src/tolkiva "$@"
