#!/usr/bin/env bash
# Builds and runs every test through ctest. Tests that open windows get a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}

if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1600x1200x24" ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
fi
exec ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
