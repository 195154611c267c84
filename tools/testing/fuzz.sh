#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own folder and runs them one after another.
#   fuzz.sh [target|all] [seconds per target, default 600]
# Each target starts from its stored corpus (tests/fuzz/corpus/<target>, only read) and keeps
# what it finds in <build>/corpus/<target>; an input that takes over 25 s (90 s for office packages) counts as a hang. A crash, a timeout, a leak or a broken check stops
# the run (exit status not 0), the input saved as <build>/found/<target>-*.
# Environment: TAMSOR_FUZZ_DIR (default build-fuzz), JOBS (build jobs, default all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${TAMSOR_FUZZ_DIR:-"$root/build-fuzz"}
which=${1:-all}
seconds=${2:-600}
command -v clang++ >/dev/null || { echo "clang++ is missing (package clang): run scripts/setup.sh" >&2; exit 1; }

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAMSOR_FUZZ=ON -DTAMSOR_TESTS=OFF >/dev/null
cmake --build "$dir" --target fuzz --parallel "${JOBS:-$(nproc)}"

targets=$(find "$dir/tests/fuzz" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sed 's/^fuzz_//' | sort)
[ "$which" = all ] || targets=$which

# Leaks are looked for; Qt's caches made on first use stay reachable and are not reported.
# Fontconfig's own, made when a picture's text is first laid out, are let go unreachable at exit:
# tests/fuzz/leaks.supp names it.
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/leaks.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$dir/found"
for t in $targets; do
  mkdir -p "$dir/corpus/$t"
  args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$dir/found/$t-")
  case $t in
    markdown|inline) format=markdown ;; rtf) format=rtf ;; zip|office|archive) format=zip ;; xml) format=xml ;;
    eventlines|plaintext|picture) format="" ;; *) format=json ;;
  esac
  [ -n "$format" ] && args+=(-dict="$root/tests/fuzz/dict/$format.dict")
  case $t in markdown|inline) args+=(-max_len=40000) ;; esac
  # A package, an archive or a picture of a few hundred kilobytes must not cost gigabytes to
  # read: the stored seeds hold entity bombs, deep nesting, link chains, endless runs of text
  # and picture headers that once did.
  # The sanitizer keeps freed blocks aside (256 MB by default) to catch late uses: with a small
  # quarantine the limit measures what the reader itself holds.
  quarantine=""
  case $t in office|archive|picture) args=("${args[@]/-rss_limit_mb=2048/-rss_limit_mb=512}")
    quarantine="quarantine_size_mb=32:" ;; esac
  # The workbook seeds with millions of shared strings take about 3 s in a release build and
  # ten times that under the sanitizer.
  case $t in office) args=("${args[@]/-timeout=25/-timeout=90}") ;; esac
  echo "== fuzz_$t for ${seconds}s"
  ASAN_OPTIONS="$quarantine$ASAN_OPTIONS" "$dir/tests/fuzz/fuzz_$t" "${args[@]}" "$dir/corpus/$t" "$root/tests/fuzz/corpus/$t" 2>&1 \
    | grep -v -e '^#[0-9]' -e '^"' -e 'dictionary\. ###' || { echo "fuzz_$t FAILED: see $dir/found/"; exit 1; }
done
