#!/usr/bin/env bash
# Builds and runs every test through ctest; tests that open windows get a virtual display.
# Before that, from one more (clang) build: the unit and watcher tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the state fuzz targets over their corpus and for a
# bounded time; and from a third one, the tests of the threaded parts under ThreadSanitizer.
# QUORVEL_SKIP_SANITIZE=1 skips both; QUORVEL_FUZZ_SECONDS sets the fuzzing time;
# QUORVEL_SHARD_TIMEOUT the seconds after which a hung sanitizer test process is ended.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}

# Test executables run under AddressSanitizer with UndefinedBehaviorSanitizer, and under
# ThreadSanitizer: tests of code with threads of its own belong in the second list too.
ASAN_TEST_TARGETS=(quorvel_tests quorvel_watch_tests quorvel_preset_tests quorvel_ui_tests)
TSAN_TEST_TARGETS=(quorvel_watch_tests quorvel_preset_tests)
# libFuzzer targets of the sanitizer build: the state loader itself, and the CLAP deliverable's
# state path around it.
FUZZ_TARGETS=(quorvel_state_fuzzer quorvel_clap_state_fuzzer)

# Runs one gtest executable in one shard per core; the instrumented tests run several times
# slower than the normal ones. A shard that hangs is ended after QUORVEL_SHARD_TIMEOUT seconds
# (30 minutes: far beyond what a shard takes on a loaded machine, short of CI's limit) and
# fails the run, as ctest's own limit does for the ordinary run.
run_sharded() {
    local executable=$1 shards pids=() failed=0
    shards=$(nproc)
    for ((shard = 0; shard < shards; ++shard)); do
        GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
            timeout --kill-after=30 "${QUORVEL_SHARD_TIMEOUT:-1800}" "$executable" --gtest_brief=1 &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    return "$failed"
}

# Finds a test executable of a sanitizer build by its target name.
test_executable() {
    find "$1/tests" -type f -name "$2" -perm -u+x | head -n 1
}

# Configures (once) a clang build without benchmarks in folder $1 with compiler flags $2 and
# the further cmake options that follow.
configure_clang_build() {
    local dir=$1 flags=$2
    shift 2
    [ -f "$dir/CMakeCache.txt" ] && return 0
    local launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" \
        -DQUORVEL_BUILD_BENCHMARKS=OFF "$@" "${launcher[@]}"
}

run_sanitized() {
    # Only the tests in ASAN_TEST_TARGETS and the fuzz target: the plug-in formats and benchmarks add build
    # time and nothing these runs look at. -O1 with line tables keeps the build short and the
    # reports readable.
    SANITIZE_DIR=${SANITIZE_DIR:-$BUILD_DIR-asan}
    configure_clang_build "$SANITIZE_DIR" "-O1 -gline-tables-only -DNDEBUG" -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON
    cmake --build "$SANITIZE_DIR" --parallel "$(nproc)" --target "${ASAN_TEST_TARGETS[@]}" "${FUZZ_TARGETS[@]}"

    # Any report fails the run. JUCE's own leak detector is compiled out of these (release)
    # builds, so LeakSanitizer is the only one looking at exit.
    export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
    export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
    for target in "${ASAN_TEST_TARGETS[@]}"; do
        if ! run_sharded "$(test_executable "$SANITIZE_DIR" "$target")"; then
            echo "$target failed under the sanitizers" >&2
            return 1
        fi
    done

    # The fuzzing time is shared between the targets, so that a second one costs CI no more.
    local seconds=$(( ${QUORVEL_FUZZ_SECONDS:-60} / ${#FUZZ_TARGETS[@]} ))
    for target in "${FUZZ_TARGETS[@]}"; do
        fuzzer="$SANITIZE_DIR/tests/fuzz/$target"
        work="$SANITIZE_DIR/fuzz/$target"
        mkdir -p "$work/corpus" "$work/artifacts"
        # Every seed once, then new inputs for a bounded time; what it finds stays in the build dir.
        "$fuzzer" -runs=0 -artifact_prefix="$work/artifacts/" tests/fuzz/corpus
        "$fuzzer" -max_total_time="$(( seconds > 0 ? seconds : 1 ))" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
            -dict=tests/fuzz/state.dict -artifact_prefix="$work/artifacts/" "$work/corpus" tests/fuzz/corpus
    done
}

run_thread_sanitized() {
    # Only the tests in TSAN_TEST_TARGETS; ThreadSanitizer excludes the other sanitizers, hence
    # a build of its own.
    TSAN_DIR=${TSAN_DIR:-$BUILD_DIR-tsan}
    configure_clang_build "$TSAN_DIR" "-O1 -g -DNDEBUG" -DQUORVEL_TSAN=ON
    cmake --build "$TSAN_DIR" --parallel "$(nproc)" --target "${TSAN_TEST_TARGETS[@]}"

    export TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1
    for target in "${TSAN_TEST_TARGETS[@]}"; do
        if ! run_sharded "$(test_executable "$TSAN_DIR" "$target")"; then
            echo "$target failed under ThreadSanitizer" >&2
            return 1
        fi
    done
}

if [ "${QUORVEL_SKIP_SANITIZE:-0}" != 1 ]; then
    run_sanitized
    run_thread_sanitized
fi

# The ordinary run comes last, so that its summary closes the output.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1200x24" ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
else
    ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
fi

