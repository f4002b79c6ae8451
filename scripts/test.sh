#!/usr/bin/env bash
# Builds and runs every test through ctest; tests that open windows get a virtual display.
# Before that, from one more (clang) build: the unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the state loader's fuzz target over its corpus and for a
# bounded time. QUORVEL_SKIP_SANITIZE=1 skips that part; QUORVEL_FUZZ_SECONDS sets the time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}

run_sanitized() {
    # Only the unit tests and the fuzz target: the plug-in formats and benchmarks add build
    # time and nothing these runs look at. -O1 with line tables keeps the build short and the
    # reports readable.
    SANITIZE_DIR=${SANITIZE_DIR:-$BUILD_DIR-asan}
    if [ ! -f "$SANITIZE_DIR/CMakeCache.txt" ]; then
        launcher=()
        if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
        flags="-O1 -gline-tables-only -DNDEBUG"
        CC=clang CXX=clang++ cmake -S . -B "$SANITIZE_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" \
            -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_BENCHMARKS=OFF "${launcher[@]}"
    fi
    cmake --build "$SANITIZE_DIR" --parallel "$(nproc)" --target quorvel_tests quorvel_state_fuzzer

    # Any report fails the run. JUCE's own leak detector is compiled out of these (release)
    # builds, so LeakSanitizer is the only one looking at exit.
    export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
    export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
    # One shard per core: the instrumented tests run several times slower than the normal ones.
    shards=$(nproc)
    pids=()
    for ((shard = 0; shard < shards; ++shard)); do
        GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard "$SANITIZE_DIR/tests/quorvel_tests" --gtest_brief=1 &
        pids+=($!)
    done
    failed=0
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    if [ "$failed" -ne 0 ]; then
        echo "unit tests failed under the sanitizers" >&2
        return 1
    fi

    fuzzer="$SANITIZE_DIR/tests/fuzz/quorvel_state_fuzzer"
    work="$SANITIZE_DIR/fuzz"
    mkdir -p "$work/corpus" "$work/artifacts"
    # Every seed once, then new inputs for a bounded time; what it finds stays in the build dir.
    "$fuzzer" -runs=0 -artifact_prefix="$work/artifacts/" tests/fuzz/corpus
    "$fuzzer" -max_total_time="${QUORVEL_FUZZ_SECONDS:-60}" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -dict=tests/fuzz/state.dict \
        -artifact_prefix="$work/artifacts/" "$work/corpus" tests/fuzz/corpus
}

if [ "${QUORVEL_SKIP_SANITIZE:-0}" != 1 ]; then
    run_sanitized
fi

# The ordinary run comes last, so that its summary closes the output.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1200x24" ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
else
    ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
fi

