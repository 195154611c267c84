#!/usr/bin/env bash
# The app's first frame and peak memory when its settings file is hostile or very large, in a
# real window under Xvfb: for each shape a scratch home gets the file, the app starts and runs to
# its first frame (the sign-in screen), and the script prints the time from launch to that frame
# and the peak resident memory (VmHWM) then, and whether a second launch set the file aside again.
#   drive-settings.sh [build dir]
# Shapes: "clean" (a small whole file), "open-brackets" (1.4 MB whose lines open brackets that
# never close), "large-value" (one value of 50 MB).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/../.." && pwd)
case "$build" in /*) app="$build/App/tamsor-ai" ;; *) app="$here/$build/App/tamsor-ai" ;; esac
[ -x "$app" ] || { echo "no $app: build first" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (package xvfb): run scripts/setup.sh" >&2; exit 1; }
python=/usr/bin/python3; [ -x "$python" ] || python=python3
export QT_QPA_PLATFORM=xcb
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi

scratch=$(mktemp -d)
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# make <shape> <file>
make() {
  "$python" - "$1" "$2" <<'EOF'
import sys
shape, path = sys.argv[1], sys.argv[2]
head = '{\n    "apiBase": "http://127.0.0.1:9/",\n    "lang": "en",\n'
with open(path, "w") as f:
    if shape == "clean":
        f.write(head + '    "setupDone": true\n}\n')
    elif shape == "open-brackets":
        body, i = head, 0
        while len(body) < 1400 * 1024:
            body += '    "key%d": [[[[{"a": [1, {"b": [\n' % i
            i += 1
        f.write(body)
    elif shape == "large-value":
        f.write(head + '    "x.large": "' + "x" * (50 * 1024 * 1024) + '"\n}\n')
EOF
}

# launch <home>: sets MS (launch to first frame) and MB (peak resident memory at that frame).
launch() {
  local home=$1
  local start; start=$(date +%s%3N)
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" \
  TAMSOR_FIRST_FRAME=1 "$app" 2> "$home/err" &
  pid=$!
  # The bound only keeps a broken build from hanging the run.
  for _ in $(seq 30000); do grep -q '^first-frame' "$home/err" && break; sleep 0.01; done
  local shown; shown=$(awk '/^first-frame/{print $2; exit}' "$home/err")
  [ -n "$shown" ] || { echo "no first frame" >&2; cat "$home/err" >&2; exit 1; }
  local kb; kb=$(awk '/^VmHWM/{print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  pid=""
  MS=$((shown - start)) MB=$((kb / 1024))
}

for shape in clean open-brackets large-value; do
  home="$scratch/$shape"
  mkdir -p "$home/config/tamsor" "$home/data" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  make "$shape" "$home/config/tamsor/tamsor-ai.json"
  launch "$home"
  first="$MS ms, peak $MB MB"
  aside=$(find "$home/config/tamsor" -name 'tamsor-ai.json.bad-*' | wc -l)
  # A second launch a second later, so a copy set aside again would have a name of its own.
  sleep 1
  launch "$home"
  again=$(find "$home/config/tamsor" -name 'tamsor-ai.json.bad-*' | wc -l)
  printf '%-14s first launch: first frame %s; copies set aside %s | second launch: first frame %s ms, peak %s MB; copies %s\n' \
    "$shape" "$first" "$aside" "$MS" "$MB" "$again"
done
