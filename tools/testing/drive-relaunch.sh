#!/usr/bin/env bash
# The README's road, twice, in a real window under Xvfb: starts the app with scripts/run.sh
# (which starts the demo service), signs in by typing the e-mail and the printed code, quits
# with Ctrl+Q, then starts run.sh again and checks that the second launch is still signed in
# (the demo kept the session in the cache folder; the token stayed in the keyring). A scratch
# home and a private keyring keep the user's own settings out of it. Screenshots go to the
# out folder; the exit status says whether the second launch stayed signed in.
#   drive-relaunch.sh [out dir]
# Every step waits for a fact: the window mapped, the field that should take the keys having
# them (the app's focus log, TAMSOR_FOCUS_LOG), the demo's log of what it was sent. The bounds
# on those waits only keep a broken build from hanging the run; they are far above what a
# loaded machine needs.
set -euo pipefail
out=${1:-/tmp/tamsor-relaunch}
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAMSOR_BUILD_DIR:-build}
case "$build" in /*) app="$build/App/tamsor-ai" ;; *) app="$here/$build/App/tamsor-ai" ;; esac
[ -x "$app" ] || { echo "no $app: build first" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "$1 is missing (package $2): run scripts/setup.sh" >&2; exit 1; }; }
need Xvfb xvfb; need xdotool xdotool; need xprop x11-utils; need import imagemagick
need secret-tool libsecret-tools; need dbus-run-session dbus; need gnome-keyring-daemon gnome-keyring
need python3 python3; need setsid util-linux
# Debian's interpreter (package python3) when it is there: a version manager's shim first on
# the PATH can take seconds to start on a loaded machine.
python=/usr/bin/python3; [ -x "$python" ] || python=python3
. "$here/tools/testing/qml-warnings.sh"

# A real window on the X server, whatever platform the caller's environment names (headless
# Qt tests often set offscreen, where the app opens no window to find).
export QT_QPA_PLATFORM=xcb
export TAMSOR_FOCUS_LOG=1 TAMSOR_FIRST_FRAME=1
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/tools/testing/xvfb.sh" 1400x1000x24 "$0" "$@"
fi
# A scratch home (settings, data, cache, keyring), made before the private session bus and its
# keyring start, so neither ever sees the user's own.
if [ -z "${TAMSOR_DRIVE_SCRATCH:-}" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch"/{home,config,data,cache,runtime}
  chmod 700 "$scratch/runtime"
  # A non-empty password: the keyring is made and unlocked without asking anyone.
  status=0
  TAMSOR_DRIVE_SCRATCH="$scratch" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
  XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
    dbus-run-session -- sh -c '
      echo -n "tamsor-drive" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
      exec "$@"' sh "$0" "$@" || status=$?
  exit $status
fi
scratch=$TAMSOR_DRIVE_SCRATCH

mkdir -p "$out"
# Each launch of run.sh leads a process group of its own (run.sh, the demo, the app and what
# they start): the clean-up ends the whole group, however this script ends.
group=""
end_group() {
  [ -n "$group" ] || return 0
  kill -TERM -- "-$group" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 -- "-$group" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "-$group" 2>/dev/null || true
  group=""
}
trap end_group EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
mkdir -p "$XDG_CONFIG_HOME/tamsor"
echo '{"lang": "en"}' > "$XDG_CONFIG_HOME/tamsor/tamsor-ai.json"
export TAMSOR_DEMO_PORT=$("$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

log=""
fail() { echo "$*" >&2; [ -z "$log" ] || { echo "--- $log:" >&2; cat "$log" >&2; }; exit 1; }
# wait_for <seconds> <command...>: polls the command until it succeeds; false after the bound.
# The X server going away (its xvfb.sh was ended) ends the drive at once.
# The X server lives while its socket does. Asking the server itself is no test: a busy one can
# refuse a connection now and then.
x_alive() { local n=${DISPLAY#*:}; [ -S "/tmp/.X11-unix/X${n%%.*}" ]; }
# xtry <command...>: an X client run again when the server turned its connection away (a few
# tries, a fifth of a second apart); a command that fails for its own reasons fails five times.
xtry() {
  local i
  for i in 1 2 3 4 5; do
    "$@" && return 0
    x_alive || return 1
    sleep 0.2
  done
  return 1
}
wait_for() {
  local bound=$1; shift
  local tries=$((bound * 10))
  for _ in $(seq "$tries"); do
    "$@" && return 0
    x_alive || fail "the X server went away"
    sleep 0.1
  done
  return 1
}
logged() { grep -q "$@" "$log"; }
# line_after <skip> <grep patterns...>: the first line of the log after the first <skip> that matches.
line_after() { local skip=$1; shift; tail -n +"$((skip + 1))" "$log" | grep -m1 "$@" || true; }
lines() { wc -l < "$log"; }

# Starts run.sh in a group of its own and waits for the window and, when a name is given, for
# the keyboard to be in the field of that name; sets X Y WIDTH HEIGHT.
launch() {
  log=$1
  local focus=$2
  window=""
  find_window() { window=$(xdotool search --onlyvisible --name '^Tamsor$' 2>/dev/null | head -1) && [ -n "$window" ]; }
  # The window, or the end of the launch (the app gave up before showing one).
  shown_or_ended() { find_window || ! kill -0 -- "-$group" 2>/dev/null; }
  local try
  for try in 1 2; do
    : > "$log"
    (cd "$here" && exec setsid ./scripts/run.sh) > "$log" 2>&1 &
    group=$!
    # run.sh may build first.
    wait_for 300 shown_or_ended || fail "the window did not appear"
    [ -z "$window" ] || break
    group=""
    # A busy X server can refuse a connection now and then; that is the display's fault, not the
    # app's, so such a launch is made once more. Any other early end is the app's.
    grep -q 'could not connect to display' "$log" && [ "$try" = 1 ] || fail "the app ended before its window appeared"
    echo "the X server refused the app's connection; launching again"
  done
  wait_for 60 logged -e '^first-frame ' || fail "the window drew nothing"
  # Keys go where the pointer is when no window manager runs: rest it on the window's corner.
  local geometry; geometry=$(xtry xdotool getwindowgeometry --shell "$window") || fail "the window has no geometry"
  eval "$geometry"
  xtry xdotool mousemove $((X + 12)) $((Y + HEIGHT - 12)) || fail "the pointer could not be moved"
  [ -z "$focus" ] || wait_for 60 logged "^focus $focus\$" || fail "the $focus field never had the keyboard"
  # Docks match the window to the desktop entry by its class.
  local class; class=$(xtry xprop -id "$window" WM_CLASS)
  [[ "$class" == *'"tamsor-ai"' ]] || fail "the window's class is $class, not the desktop entry's tamsor-ai"
}
snap() { xtry import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/$1.png"; echo "shot $out/$1.png"; }
quit() {
  gone() { ! kill -0 -- "-$group" 2>/dev/null; }
  # What counts is that the app ends: xdotool fails when the window goes before the key's
  # release reaches it, and a busy X server may turn the first press away (pressed again then).
  press_quit() { xdotool key --window "$window" ctrl+q >/dev/null 2>&1 || true; }
  press_quit
  wait_for 15 gone || { press_quit; wait_for 45 gone; } || fail "Ctrl+Q did not end the app and the demo"
  group=""
}
token() { timeout 10 secret-tool lookup service com.tamsor.ai account token 2>/dev/null || true; }
has_token() { [ -n "$(token)" ]; }

email=ada@example.com
launch "$scratch/first.log" emailField
snap 1-first-launch
xtry xdotool type --delay 40 "$email"
xtry xdotool key Return
# What the field held when Return sent it: the demo prints the address it got a code for.
wait_for 60 logged -e 'Sign-in code for ' || fail "no code was sent"
sent=$(line_after 0 -e 'Sign-in code for ')
[ "$(awk '{print $4}' <<<"$sent" | tr -d :)" = "$email" ] || fail "the e-mail field sent '$sent', not $email"
code=$(awk '{print $NF}' <<<"$sent")
wait_for 60 logged -e '^focus codeField$' || fail "the code field never had the keyboard"
mark=$(lines)
# The sixth digit sends the code by itself; the demo says what it got.
xtry xdotool type --delay 60 "$code"
verdict() { [ -n "$(line_after "$mark" -e "^Signed in $email\$" -e "^Wrong code for $email")" ]; }
wait_for 60 verdict || fail "the code was never sent"
answer=$(line_after "$mark" -e "^Signed in $email\$" -e "^Wrong code for $email")
[ "$answer" = "Signed in $email" ] || fail "the code field sent the wrong code (typed $code): $answer"
wait_for 60 has_token || fail "the first launch did not keep the token in the keyring"
snap 2-signed-in
quit

launch "$scratch/second.log" ''
# The first refresh of the account: the demo either sends it or refuses the session.
refresh() { logged -e "^Account of $email sent\$" -e '^Refused me:'; }
wait_for 60 refresh || fail "the second launch never refreshed the account"
logged -e "^Account of $email sent\$" || fail "the second launch lost the session: the demo refused it"
snap 3-second-launch
quit
has_token || fail "the second launch lost the token"
for launch in first second; do no_qml_warnings "$scratch/$launch.log" || exit 1; done
echo "the second launch stayed signed in"
