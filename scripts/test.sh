#!/usr/bin/env bash
# Sets up, builds and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
build=${TAMSOR_BUILD_DIR:-build}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
