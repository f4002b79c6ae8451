#!/usr/bin/env bash
# Instructions spent in the processor's block callback per second of audio, counted by
# callgrind: steady on a shared, busy machine where times are not. Runs each processor case of
# the benchmark program once under valgrind (about a minute per case).
#   bench/count_instructions.sh [benchmark program] [case ...]
# Cases are names as the benchmark prints them, e.g. starter/2ch/48k/128.
set -euo pipefail

bench=${1:-build/bench/quorvel_bench}
shift || true
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
    cases=(starter/2ch/48k/128 init/2ch/48k/128 worst/2ch/48k/128 worst/11ch/48k/128)
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-24s %22s\n' case "instructions / s audio"
for c in "${cases[@]}"; do
    IFS=/ read -r _ _ rate block <<<"$c"
    rate=$(( ${rate%k} * 1000 ))
    QUORVEL_BENCH_SKIP_MEMORY=1 valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
        --collect-atstart=no --toggle-collect='QuorvelAudioProcessor::processBlock*' \
        "$bench" --benchmark_filter="^processor/$c/" >/dev/null 2>&1
    total=$(callgrind_annotate "$out/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }')
    # The benchmark runs half a second of audio before the two it times; both are counted.
    blocks=$(( (rate / 2) / block + (2 * rate + block - 1) / block ))
    awk -v t="$total" -v b="$blocks" -v n="$block" -v r="$rate" -v c="$c" \
        'BEGIN { printf "%-24s %22.0f\n", c, t / (b * n / r) }'
done
