#!/usr/bin/env bash
# Instructions spent in the processor's block callback per second of audio, counted by
# callgrind: steady on a shared, busy machine where times are not. Runs each processor case of
# the benchmark program once under valgrind (about a minute per case).
#   bench/count_instructions.sh [benchmark program] [case ...]
# Cases are names as the program prints them: starter/2ch/48k/128 for quorvel_bench,
# vst3/starter/2ch/48k/128 or clap/starter/2ch/48k/128 for quorvel_hosted_bench, whose figures
# count the same callback inside the loaded plug-in. QUORVEL_COUNT_FUNCTION names another
# function to count instead (callgrind's pattern syntax), e.g. the host's side of a VST3 block,
# 'juce::VST3PluginInstance::processBlock(juce::AudioBuffer<float>&*'.
set -euo pipefail

bench=${1:-build/bench/quorvel_bench}
shift || true
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
    if [[ $(basename "$bench") == *hosted* ]]; then
        cases=(vst3/starter/2ch/48k/128 vst3/init/2ch/48k/128 vst3/worst/2ch/48k/128
               clap/starter/2ch/48k/128 clap/init/2ch/48k/128 clap/worst/2ch/48k/128)
    else
        cases=(starter/2ch/48k/128 init/2ch/48k/128 worst/2ch/48k/128 worst/11ch/48k/128)
    fi
fi
function=${QUORVEL_COUNT_FUNCTION:-*QuorvelAudioProcessor::processBlock(juce::AudioBuffer<float>&*}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-28s %22s\n' case "instructions / s audio"
for c in "${cases[@]}"; do
    rate=$(awk -F/ '{ print $(NF - 1) }' <<<"$c")
    block=${c##*/}
    rate=$(( ${rate%k} * 1000 ))
    if [[ $(basename "$bench") == *hosted* ]]; then
        selection=(--filter="^$c\$")
    else
        selection=(--benchmark_filter="^processor/$c/")
    fi
    QUORVEL_BENCH_SKIP_MEMORY=1 valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
        --collect-atstart=no --toggle-collect="$function" \
        "$bench" "${selection[@]}" >/dev/null 2>&1
    total=$(callgrind_annotate "$out/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ && ! done { gsub(",", "", $1); print $1; done = 1 }')
    # Both programs run half a second of audio before the two they time; both are counted.
    blocks=$(( (rate / 2) / block + (2 * rate + block - 1) / block ))
    awk -v t="$total" -v b="$blocks" -v n="$block" -v r="$rate" -v c="$c" \
        'BEGIN { printf "%-28s %22.0f\n", c, t / (b * n / r) }'
done
