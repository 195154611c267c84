#!/usr/bin/env bash
# Optional: builds a second tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the suites in it. Leak reports are off (Qt and fontconfig keep caches for the process), and so
# is the sized-delete check, which the web engine's own allocator trips on closing a page.
# Timing-bound cases may fail here only because everything runs several times slower.
#   asan.sh [build dir, default build-asan] [ctest -R pattern]
# Slow (the QML suites especially); not part of CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-"$root/build-asan"}
pattern=${2:-}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
nice -n 10 cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" >/dev/null
nice -n 10 ninja -C "$dir" -j "${JOBS:-4}"
export ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
nice -n 10 ctest --test-dir "$dir" --output-on-failure -j "${JOBS:-4}" --timeout 900 ${pattern:+-R "$pattern"}
