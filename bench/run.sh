#!/usr/bin/env bash
# Builds what the benchmarks need and runs them all:
#   the native paths (Google Benchmark wall time + callgrind instruction counts),
#   the page outside the program (key encryption in Node, bundle sizes),
#   the real program on a virtual display beside the toolkit's floor (start-up,
#   round trips, memory, window creation, key encryption in its web view),
#   where the settings page's first paint goes, the job's own cost on the
#   X11 road, and the idle cost.
# Usage: bench/run.sh [RUNS]    (program starts; default 5)
# Set TOLKIVA_BENCH_NO_CALLGRIND=1 to skip the instruction counts (about a minute),
# TOLKIVA_BENCH_IDLE_SECONDS to measure the idle cost over other than 60 s.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "== building" >&2
# The program as the end-to-end tests run it (providers on loopback).
cmake --preset test >/dev/null
cmake --build build/test --target tolkiva x11-close x11-frontmost text-target >&2
# The benchmark program in a tree of its own, so the test tree is left as it was.
if [ ! -f build/bench/CMakeCache.txt ]; then
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLKIVA_BUILD_TESTS=OFF \
        -DTOLKIVA_BUILD_BENCH=ON -DTOLKIVA_HOSTS_FILE="$PWD/config/hosts.test.json" >/dev/null
fi
cmake --build build/bench --target tolkiva_bench tolkiva_floor >&2
bench=build/bench/bench/tolkiva_bench

echo
echo "== native ($(date -u +%F), load average $(cut -d' ' -f1-3 /proc/loadavg))"
"$bench" --benchmark_repetitions=5 --benchmark_min_time=0.2 --benchmark_format=json \
    --benchmark_out="$out/native.json" --benchmark_out_format=json >/dev/null 2>"$out/native.log" ||
    { cat "$out/native.log" >&2; exit 1; }
if [ -z "${TOLKIVA_BENCH_NO_CALLGRIND:-}" ]; then
    bench/native/instructions.sh "$bench" >"$out/instructions.txt"
fi
node bench/native/summarise.mjs "$out/native.json" \
    $( [ -f "$out/instructions.txt" ] && echo "$out/instructions.txt" )
echo "page files as embedded (path, Brotli bytes, unpacked bytes):"
"$bench" --sizes | sed 's/^/  /'

echo
echo "== page"
node bench/page/page_bench.mjs build/test/web-dist

export TOLKIVA_BINARY="$PWD/build/test/src/tolkiva"
export TOLKIVA_FLOOR="$PWD/build/bench/bench/tolkiva_floor"
export TOLKIVA_X11_CLOSE="$PWD/build/test/tests/x11-close"
export TOLKIVA_X11_FRONTMOST="$PWD/build/test/platform/x11/x11-frontmost"
export TOLKIVA_X11_KEYS_UP="$PWD/build/test/platform/x11/x11-keys-up"
export TOLKIVA_TEXT_TARGET="$PWD/build/test/tests/e2e/support/text-target"
export TOLKIVA_FAKES_DIR="$PWD/tests/fakes"
program() {
    tests/e2e/run-under-xvfb.sh node --no-warnings --experimental-websocket "bench/program/$1" "${@:2}" \
        2> >(grep -v -e 'Failed to set fd limit' -e '^run [0-9]' -e '^trace [0-9]' -e 'org.freedesktop' \
                  -e 'X11 display' -e 'get_x11_output' >&2)
}

echo
echo "== program beside the floor ($runs starts each, alternately)"
program program_bench.mjs "$runs"

echo
echo "== first paint, where it goes"
program paint_trace.mjs 3

echo
echo "== the job on the X11 road (replace mode, $runs jobs each)"
program job_bench.mjs "$runs"

echo
echo "== idle"
program idle_bench.mjs "${TOLKIVA_BENCH_IDLE_SECONDS:-60}"
