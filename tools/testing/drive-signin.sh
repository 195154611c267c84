#!/usr/bin/env bash
# Signs in through the real window as a new user would, under Xvfb against the local demo
# service: clicks the e-mail field, types an address, presses Return, types the code the demo
# printed, and takes a screenshot after each step. Each step waits for a fact (the field that
# should take the keys has them, by the app's focus log; the demo's log of what it was sent);
# the bounds on those waits only keep a broken build from hanging the run.
#   drive-signin.sh [build dir] [out dir] [lang]
set -euo pipefail
build=${1:-build}; out=${2:-/tmp/tamsor-drive}; lang=${3:-en}
here=$(cd "$(dirname "$0")/../.." && pwd)
app="$build/App/tamsor-ai"
[ -x "$app" ] || { echo "no $app: build first" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "$1 is missing (package $2): run scripts/setup.sh" >&2; exit 1; }; }
need Xvfb xvfb; need xdotool xdotool; need import imagemagick; need python3 python3; need setsid util-linux
# Debian's interpreter (package python3) when it is there: a version manager's shim first on
# the PATH can take seconds to start on a loaded machine.
python=/usr/bin/python3; [ -x "$python" ] || python=python3
. "$here/tools/testing/qml-warnings.sh"

# A real window on the X server, whatever platform the caller's environment names.
export QT_QPA_PLATFORM=xcb
export TAMSOR_FOCUS_LOG=1
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/tools/testing/xvfb.sh" 1400x1000x24 "$0" "$@"
fi

mkdir -p "$out"
scratch=$(mktemp -d)
# The demo and the app each lead a process group of their own, ended whole however this ends.
groups=()
cleanup() {
  for g in "${groups[@]}"; do kill -TERM -- "-$g" 2>/dev/null || true; done
  for g in "${groups[@]}"; do
    for _ in $(seq 100); do kill -0 -- "-$g" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$g" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

wait_for() {
  local bound=$1; shift
  for _ in $(seq $((bound * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}
fail() { echo "$*" >&2; echo "--- app:" >&2; cat "$scratch/app.log" >&2 2>/dev/null || true; exit 1; }

setsid "$python" "$here/tools/standin/standin.py" --demo > "$scratch/demo.log" &
groups+=($!)
wait_for 60 grep -q LISTENING "$scratch/demo.log" || fail "the demo service did not start"
port=$(awk '/LISTENING/{print $2; exit}' "$scratch/demo.log")

mkdir -p "$scratch/config/tamsor" "$scratch/runtime"; chmod 700 "$scratch/runtime"
# TAMSOR_DRIVE_SETTINGS: more settings, as JSON members ('"setupDone": true').
printf '{"lang": "%s", "apiBase": "http://127.0.0.1:%s/"%s}\n' "$lang" "$port" "${TAMSOR_DRIVE_SETTINGS:+, $TAMSOR_DRIVE_SETTINGS}" \
  > "$scratch/config/tamsor/tamsor-ai.json"
XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
XDG_RUNTIME_DIR="$scratch/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" \
  setsid "$app" > "$scratch/app.log" 2>&1 &
groups+=($!)

window=""
find_window() { window=$(xdotool search --onlyvisible --name '^Tamsor$' 2>/dev/null | head -1) && [ -n "$window" ]; }
wait_for 120 find_window || fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
snap() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/$1.png"; echo "shot $out/$1.png"; }
focused() { grep -qx "focus $1" "$scratch/app.log"; }
demo_said() { grep -q "$@" "$scratch/demo.log"; }
wait_for 60 focused emailField || fail "the e-mail field never had the keyboard"
snap 1-start

# The e-mail field: a little below the window's centre in both languages.
field_y=$((Y + HEIGHT * 495 / 860))
xdotool mousemove $((X + WIDTH / 2)) "$field_y" click 1
xdotool type --delay 40 "ada@example.com"
snap 2-typed
xdotool key Return
wait_for 60 demo_said 'Sign-in code for ' || fail "no code was sent"
code=$(awk '/Sign-in code for/{print $NF}' "$scratch/demo.log" | tail -1)
wait_for 60 focused codeField || fail "the code field never had the keyboard"
snap 3-code-entry
# The sixth digit sends the code by itself.
xdotool type --delay 60 "$code"
wait_for 60 demo_said -e '^Signed in ' -e '^Wrong code for ' || fail "the code was never sent"
demo_said '^Signed in ada@example.com$' || fail "the code field sent another code: $(grep 'Wrong code' "$scratch/demo.log")"
# The home screen: the first refresh of the account has been answered.
wait_for 60 demo_said '^Account of ada@example.com sent$' || fail "the home screen never asked for the account"
snap 4-signed-in
# A drive that goes on from the signed-in home screen (drive-answer.sh) is read in here.
if [ -n "${TAMSOR_DRIVE_THEN:-}" ]; then
  . "$TAMSOR_DRIVE_THEN"
fi
echo "code $code; app said:"; cat "$scratch/app.log"
no_qml_warnings "$scratch/app.log" || exit 1
