#!/usr/bin/env bash
# Runs a command on a fresh virtual X display with its own D-Bus session.
set -euo pipefail
if [ -z "${TOLKIVA_UNDER_XVFB:-}" ]; then
    export TOLKIVA_UNDER_XVFB=1
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi
exec "$@"
