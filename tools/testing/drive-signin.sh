#!/usr/bin/env bash
# Signs in through the real window as a new user would, under Xvfb against the local demo
# service: clicks the e-mail field, types an address, presses Return, types the code the demo
# printed, and takes a screenshot after each step.
#   drive-signin.sh [build dir] [out dir] [lang]
set -euo pipefail
build=${1:-build}; out=${2:-/tmp/tamsor-drive}; lang=${3:-en}
here=$(cd "$(dirname "$0")/../.." && pwd)
app="$build/App/tamsor-ai"
[ -x "$app" ] || { echo "no $app: build first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is missing: run scripts/setup.sh" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi

mkdir -p "$out"
scratch=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$scratch"; }
trap cleanup EXIT
python3 "$here/tools/standin/standin.py" --demo > "$scratch/demo.log" &
pids+=($!)
for _ in $(seq 50); do grep -q LISTENING "$scratch/demo.log" && break; sleep 0.1; done
port=$(awk '/LISTENING/{print $2; exit}' "$scratch/demo.log")

mkdir -p "$scratch/config/tamsor" "$scratch/runtime"; chmod 700 "$scratch/runtime"
printf '{"lang": "%s", "apiBase": "http://127.0.0.1:%s/"}\n' "$lang" "$port" > "$scratch/config/tamsor/tamsor-ai.json"
XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
XDG_RUNTIME_DIR="$scratch/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" \
  "$app" > "$scratch/app.log" 2>&1 &
pids+=($!)

window=""
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name '^Tamsor$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; cat "$scratch/app.log" >&2; exit 1; }
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
snap() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/$1.png"; echo "shot $out/$1.png"; }
snap 1-start

# The e-mail field: a little below the window's centre in both languages.
field_y=$((Y + HEIGHT * 495 / 860))
xdotool mousemove $((X + WIDTH / 2)) "$field_y" click 1
sleep 0.3
xdotool type --delay 40 "ada@example.com"
snap 2-typed
xdotool key Return
code=""
for _ in $(seq 100); do
  code=$(awk '/Sign-in code for/{print $NF}' "$scratch/demo.log" | tail -1) && [ -n "$code" ] && break
  sleep 0.1
done
[ -n "$code" ] || { echo "no code was sent" >&2; exit 1; }
sleep 0.6
snap 3-code-entry
# The code field has the focus by now; the sixth digit sends it by itself.
xdotool type --delay 60 "$code"
# The home screen builds on first sign-in; give a loaded machine time.
sleep 5
snap 4-signed-in
echo "code $code; app said:"; cat "$scratch/app.log"
