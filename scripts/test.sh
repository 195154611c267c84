#!/usr/bin/env bash
# Sets up, builds and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
build=${TAMSOR_BUILD_DIR:-build}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
# A short pass over every fuzz target from its stored corpus: a known bad shape fails the run.
JOBS=$(nproc) tools/testing/fuzz.sh all "${TAMSOR_FUZZ_SECONDS:-20}"
