#!/usr/bin/env bash
# Cold start to the first frame of the sign-in screen, resident memory and CPU once idle, over
# several launches under Xvfb against the local demo service, for the app and for the baseline
# (tools/testing/baseline: a bare Qt Quick window with a heading, a text field and a button),
# with the GL renderer (llvmpipe under Xvfb) and with the software one. Prints each run, the
# medians and the app's figures against the baseline's:
#   first frame  app / baseline        (aim: at most 1.3)
#   idle RSS     app - baseline, in MB (aim: at most 30)
# and the CPU time (all threads) each had used by its first frame, which a loaded machine
# changes less than the time on the clock.
# All runs of a program share one scratch home, as a user's launches do: the first one starts
# with empty font, QML and shader caches and is reported apart.
#   bench-startup.sh [build dir] [runs] [idle seconds]
# TAMSOR_BENCH_BACKENDS="gl software" chooses the renderers; TAMSOR_BENCH_APP names another
# program to take the app's place: it must print "first-frame <ms since 1970>" on stderr at its
# first frame when TAMSOR_FIRST_FRAME is set.
set -euo pipefail
build=${1:-build}; runs=${2:-9}; idle=${3:-4}
here=$(cd "$(dirname "$0")/../.." && pwd)
app=${TAMSOR_BENCH_APP:-$build/App/tamsor-ai}
baseline=$build/tools/tamsor-baseline
backends=${TAMSOR_BENCH_BACKENDS:-gl software}
for p in "$app" "$baseline"; do
  [ -x "$p" ] || { echo "no $p: build first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is missing (package xvfb): run scripts/setup.sh" >&2; exit 1; }
# Windows on the X server, whatever platform the caller's environment names.
export QT_QPA_PLATFORM=xcb
# Debian's interpreter (package python3) when it is there: a version manager's shim first on
# the PATH can take seconds to start on a loaded machine.
python=/usr/bin/python3; [ -x "$python" ] || python=python3

if [ -z "${DISPLAY:-}" ]; then
  exec "$here/tools/testing/xvfb.sh" 1400x1000x24 "$0" "$@"
fi

scratch=$(mktemp -d)
demo_pid=""
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$demo_pid" ] || kill "$demo_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
"$python" "$here/tools/standin/standin.py" --demo > "$scratch/demo.log" &
demo_pid=$!
for _ in $(seq 600); do grep -q LISTENING "$scratch/demo.log" && break; sleep 0.1; done
port=$(awk '/LISTENING/{print $2; exit}' "$scratch/demo.log")
[ -n "$port" ] || { echo "the demo service did not start" >&2; exit 1; }
ticks=$(getconf CLK_TCK)

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# CPU time (user + system) of a process so far, in clock ticks.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU time its threads have run so far, in milliseconds (finer than clock ticks).
cpu_ms() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s / 1e6}'; }

# measure <label> <program> <backend>: sets FRAME, RSS and CPU (per cent of one core) to the medians.
measure() {
  local label=$1 program=$2 backend=$3
  local home="$scratch/$label-$backend" frames=() rss=() load=() used=()
  local quick_backend=""
  [ "$backend" = software ] && quick_backend=software
  for i in $(seq 0 "$runs"); do
    mkdir -p "$home/config/tamsor" "$home/data" "$home/cache" "$home/runtime"
    chmod 700 "$home/runtime"
    printf '{"lang": "en", "apiBase": "http://127.0.0.1:%s/"}\n' "$port" > "$home/config/tamsor/tamsor-ai.json"
    local start; start=$(date +%s%3N)
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" \
    QT_QUICK_BACKEND=$quick_backend TAMSOR_FIRST_FRAME=1 "$program" 2> "$home/err" &
    pid=$!
    # The bound only keeps a broken build from hanging the run.
    for _ in $(seq 24000); do grep -q '^first-frame' "$home/err" && break; sleep 0.005; done
    local early; early=$(cpu_ms "$pid")
    local shown; shown=$(awk '/^first-frame/{print $2; exit}' "$home/err")
    [ -n "$shown" ] || { echo "$label ($backend): no first frame" >&2; cat "$home/err" >&2; exit 1; }
    # Settle for a second (fades, late loads), then watch the CPU over the rest of the idle time.
    sleep 1
    local before; before=$(cpu "$pid")
    sleep "$idle"
    local after; after=$(cpu "$pid")
    local kb; kb=$(awk '/^VmRSS/{print $2}' "/proc/$pid/status")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    pid=""
    local ms=$((shown - start)) mb=$((kb / 1024)) pct=$(( (after - before) * 100 / (ticks * idle) ))
    if [ "$i" = 0 ]; then
      echo "  $label, $backend, first launch (empty caches): first frame $ms ms (CPU $early ms), idle RSS $mb MB, idle CPU $pct%"
      continue
    fi
    frames+=("$ms"); rss+=("$mb"); load+=("$pct"); used+=("$early")
    echo "  $label, $backend, run $i: first frame $ms ms (CPU $early ms), idle RSS $mb MB, idle CPU $pct%"
  done
  FRAME=$(median "${frames[@]}"); RSS=$(median "${rss[@]}"); CPU=$(median "${load[@]}"); USED=$(median "${used[@]}")
}

summary=()
for backend in $backends; do
  measure app "$app" "$backend"
  app_frame=$FRAME app_rss=$RSS app_cpu=$CPU app_used=$USED
  measure baseline "$baseline" "$backend"
  ratio=$(awk -v a="$app_frame" -v b="$FRAME" 'BEGIN {printf "%.2f", a / b}')
  used_ratio=$(awk -v a="$app_used" -v b="$USED" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
  summary+=("$(printf '%-9s app %5s ms %4s MB %3s%% | baseline %5s ms %4s MB %3s%% | first frame x%s (CPU x%s), RSS +%s MB' \
    "$backend" "$app_frame" "$app_rss" "$app_cpu" "$FRAME" "$RSS" "$CPU" "$ratio" "$used_ratio" $((app_rss - RSS)))")
done
echo "medians over $runs runs (first frame, idle RSS, idle CPU of one core; load $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%s\n' "${summary[@]}"
