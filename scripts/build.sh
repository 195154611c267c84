#!/usr/bin/env bash
# Configures and builds into ./build (or $TAMSOR_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TAMSOR_BUILD_DIR:-build}
args=(-G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo})
if [ -n "${TAMSOR_SERVICE_ORIGIN:-}" ]; then args+=("-DTAMSOR_SERVICE_ORIGIN=$TAMSOR_SERVICE_ORIGIN"); fi
cmake -S . -B "$build" "${args[@]}" >/dev/null
# TAMSOR_BUILD_TARGET builds one target (run.sh: the app and the modules it loads), else all.
cmake --build "$build" --parallel "$(nproc)" ${TAMSOR_BUILD_TARGET:+--target "$TAMSOR_BUILD_TARGET"}
