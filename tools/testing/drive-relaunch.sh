#!/usr/bin/env bash
# The README's road, twice, in a real window under Xvfb: starts the app with scripts/run.sh
# (which starts the demo service), signs in by typing the e-mail and the printed code, quits
# with Ctrl+Q, then starts run.sh again and checks that the second launch is still signed in
# (the demo kept the session in the cache folder; the token stayed in the keyring). A scratch
# home and a private keyring keep the user's own settings out of it. Screenshots go to the
# out folder; the exit status says whether the second launch stayed signed in.
#   drive-relaunch.sh [out dir]
set -euo pipefail
out=${1:-/tmp/tamsor-relaunch}
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAMSOR_BUILD_DIR:-build}
case "$build" in /*) app="$build/App/tamsor-ai" ;; *) app="$here/$build/App/tamsor-ai" ;; esac
[ -x "$app" ] || { echo "no $app: build first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is missing: run scripts/setup.sh" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi
# A scratch home (settings, data, cache, keyring), made before the private session bus and its
# keyring start, so neither ever sees the user's own.
if [ -z "${TAMSOR_DRIVE_SCRATCH:-}" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch"/{home,config,data,cache,runtime}
  chmod 700 "$scratch/runtime"
  # A non-empty password: the keyring is made and unlocked without asking anyone.
  TAMSOR_DRIVE_SCRATCH="$scratch" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
  XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
    dbus-run-session -- sh -c '
      echo -n "tamsor-drive" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
      exec "$@"' sh "$0" "$@"
  exit $?
fi
scratch=$TAMSOR_DRIVE_SCRATCH

mkdir -p "$out"
runner=""
cleanup() { [ -n "$runner" ] && kill "$runner" 2>/dev/null || true; }
trap cleanup EXIT
mkdir -p "$XDG_CONFIG_HOME/tamsor"
echo '{"lang": "en"}' > "$XDG_CONFIG_HOME/tamsor/tamsor-ai.json"
export TAMSOR_DEMO_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# Starts run.sh in the background and waits for the window; sets X Y WIDTH HEIGHT.
launch() {
  local log=$1
  (cd "$here" && ./scripts/run.sh) > "$log" 2>&1 &
  runner=$!
  window=""
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name '^Tamsor$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the window did not appear" >&2; cat "$log" >&2; exit 1; }
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # Keys go where the pointer is when no window manager runs: rest it on the window's corner.
  xdotool mousemove $((X + 12)) $((Y + HEIGHT - 12))
}
snap() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/$1.png"; echo "shot $out/$1.png"; }
quit() {
  xdotool key --window "$window" ctrl+q
  for _ in $(seq 100); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$runner" 2>/dev/null || { echo "Ctrl+Q did not quit" >&2; exit 1; }
  runner=""
}
token() { timeout 10 secret-tool lookup service com.tamsor.ai account token 2>/dev/null || true; }

launch "$scratch/first.log"
snap 1-first-launch
# The e-mail field has the keyboard when the sign-in screen opens.
xdotool type --delay 40 "ada@example.com"
xdotool key Return
code=""
for _ in $(seq 100); do
  code=$(awk '/Sign-in code for/{print $NF}' "$scratch/first.log" | tail -1) && [ -n "$code" ] && break
  sleep 0.1
done
[ -n "$code" ] || { echo "no code was sent" >&2; cat "$scratch/first.log" >&2; exit 1; }
sleep 0.6
xdotool type --delay 60 "$code"
sleep 5
snap 2-signed-in
[ -n "$(token)" ] || { echo "the first launch did not sign in" >&2; exit 1; }
quit

launch "$scratch/second.log"
sleep 4 # the first refresh ("me") has long been answered by now
snap 3-second-launch
quit
if [ -z "$(token)" ]; then
  echo "the second launch lost the session" >&2
  cat "$scratch/second.log" >&2
  exit 1
fi
echo "the second launch stayed signed in"
