#!/usr/bin/env bash
# Instruction counts per operation of the native benchmark program, under
# callgrind: steady on a shared machine where wall time is not.
# Usage: bench/native/instructions.sh PATH-TO-tolkiva_bench
set -euo pipefail
bench=${1:?usage: instructions.sh PATH-TO-tolkiva_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-52s %14s\n' "operation (callgrind)" "instructions"
while IFS= read -r op; do
    # Unpacking the big script costs millions; a few runs are plenty.
    case "$op" in asset_get:*) runs=20 ;; build_app_context) runs=200 ;; *) runs=2000 ;; esac
    out="$work/cg.out"
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$bench" --count "$op" "$runs" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
    total=$(sed -n 's/^totals: *//p' "$out")
    printf '%-52s %14s\n' "$op" "$(( total / runs ))"
done < <("$bench" --list)
