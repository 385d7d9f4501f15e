#!/usr/bin/env bash
# Builds what the benchmarks need and runs them all:
#   the native paths (Google Benchmark wall time + callgrind instruction counts),
#   the page outside the program (key encryption in Node, bundle sizes),
#   the real program on a virtual display (start-up, round trips, memory,
#   window creation, key encryption in its web view).
# Usage: bench/run.sh [RUNS]    (program starts; default 5)
# Set TOLKIVA_BENCH_NO_CALLGRIND=1 to skip the instruction counts (about a minute).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "== building" >&2
# The program as the end-to-end tests run it (providers on loopback).
cmake --preset test >/dev/null
cmake --build build/test --target tolkiva x11-close >&2
# The benchmark program in a tree of its own, so the test tree is left as it was.
if [ ! -f build/bench/CMakeCache.txt ]; then
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLKIVA_BUILD_TESTS=OFF \
        -DTOLKIVA_BUILD_BENCH=ON -DTOLKIVA_HOSTS_FILE="$PWD/config/hosts.test.json" >/dev/null
fi
cmake --build build/bench --target tolkiva_bench >&2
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

echo
echo "== program ($runs starts)"
TOLKIVA_BINARY="$PWD/build/test/src/tolkiva" \
TOLKIVA_X11_CLOSE="$PWD/build/test/tests/x11-close" \
TOLKIVA_FAKES_DIR="$PWD/tests/fakes" \
    tests/e2e/run-under-xvfb.sh node --no-warnings --experimental-websocket bench/program/program_bench.mjs "$runs" \
    2> >(grep -v -e 'Failed to set fd limit' -e '^run [0-9]' >&2)
