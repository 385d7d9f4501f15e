#!/usr/bin/env bash
# Prints what one frontmost-application query through the osascript
# stand-in costs; the program asks for it every 300 ms while it runs.
# Usage: tests/e2e/run-under-xvfb.sh tests/x11/frontmost_bench.sh PATH-TO-x11-key-window [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
standin="$here/../../platform/x11/osascript"
key_window=${1:?usage: frontmost_bench.sh PATH-TO-x11-key-window [RUNS]}
runs=${2:-100}
script=$'\n        tell application "System Events"\n            set frontApp to name of first application process whose frontmost is true\n            return frontApp\n        end tell\n    '

out=$(mktemp)
"$key_window" bench Bench >"$out" &
window_pid=$!
trap 'kill "$window_pid" 2>/dev/null || true; rm -f "$out"' EXIT
for _ in $(seq 200); do
    grep -q '^window ' "$out" && break
    sleep 0.05
done
xdotool windowfocus --sync "$(sed -n 's/^window //p' "$out")"

[ "$("$standin" -e "$script")" = Bench ] || { echo "unexpected answer" >&2; exit 1; }
start=$(date +%s%N)
for _ in $(seq "$runs"); do
    "$standin" -e "$script" >/dev/null
done
end=$(date +%s%N)
echo "frontmost query: $(( (end - start) / runs / 1000 )) us per call over $runs calls"
