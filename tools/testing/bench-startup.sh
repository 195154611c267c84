#!/usr/bin/env bash
# Cold start to the first frame of the sign-in screen, and resident memory once idle, over
# several launches of the app under Xvfb against the local demo service; prints each run and
# the medians. All runs share one scratch home, as a user's launches do: the first one starts
# with empty font, QML and shader caches and is reported apart.
#   bench-startup.sh [build dir] [runs] [idle seconds]
# TAMSOR_BENCH_APP names another program to measure the same way (a baseline): it must print
# "first-frame <ms since 1970>" on stderr at its first frame when TAMSOR_FIRST_FRAME is set.
set -euo pipefail
build=${1:-build}; runs=${2:-9}; idle=${3:-4}
here=$(cd "$(dirname "$0")/../.." && pwd)
app=${TAMSOR_BENCH_APP:-$build/App/tamsor-ai}
[ -x "$app" ] || { echo "no $app: build first" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi

scratch=$(mktemp -d)
demo_pid=""
cleanup() { [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT
python3 "$here/tools/standin/standin.py" --demo > "$scratch/demo.log" &
demo_pid=$!
for _ in $(seq 50); do grep -q LISTENING "$scratch/demo.log" && break; sleep 0.1; done
port=$(awk '/LISTENING/{print $2; exit}' "$scratch/demo.log")

frames=(); rss=()
home="$scratch/home"
for i in $(seq 0 "$runs"); do
  mkdir -p "$home/config/tamsor" "$home/data" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  printf '{"lang": "en", "apiBase": "http://127.0.0.1:%s/"}\n' "$port" > "$home/config/tamsor/tamsor-ai.json"
  start=$(date +%s%3N)
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" \
  TAMSOR_FIRST_FRAME=1 "$app" 2> "$home/err" &
  pid=$!
  for _ in $(seq 200); do grep -q '^first-frame' "$home/err" && break; sleep 0.02; done
  shown=$(awk '/^first-frame/{print $2; exit}' "$home/err")
  sleep "$idle"
  kb=$(awk '/^VmRSS/{print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  if [ "$i" = 0 ]; then
    echo "first launch (empty caches): first frame $((shown - start)) ms, idle RSS $((kb / 1024)) MB"
    continue
  fi
  frames+=($((shown - start))); rss+=($((kb / 1024)))
  echo "run $i: first frame $((shown - start)) ms, idle RSS $((kb / 1024)) MB"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "median over $runs runs: first frame $(median "${frames[@]}") ms, idle RSS $(median "${rss[@]}") MB"
