#!/usr/bin/env bash
# Streams one answer through the real window: signs in as drive-signin.sh does, has the demo
# service answer the next request with the text of a file (text events of 16 KB), sends a
# request from the home screen and waits until the finished answer is kept (the creations index
# is written) and shown, or the app ends; then Escape must lead back home. Screenshots of the
# home screen, of the answer and of the home screen again.
#   drive-answer.sh [build dir] answer-file [out dir] [lang]
# Exit status 0 when the app kept the answer, still runs and went home on Escape; not 0 otherwise
# (a crash, or Escape kept the answer on screen).
if [ -z "${TAMSOR_ANSWER_FILE:-}" ]; then
  set -euo pipefail
  build=${1:-build}; answer=${2:?which answer file}; out=${3:-/tmp/tamsor-answer}; lang=${4:-en}
  TAMSOR_ANSWER_FILE=$(realpath "$answer"); TAMSOR_DRIVE_THEN=$(realpath "$0")
  # The first-run questions would cover the answer.
  TAMSOR_DRIVE_SETTINGS='"setupDone": true'
  export TAMSOR_ANSWER_FILE TAMSOR_DRIVE_THEN TAMSOR_DRIVE_SETTINGS
  exec "$(dirname "$0")/drive-signin.sh" "$build" "$out" "$lang"
fi

# Read in by drive-signin.sh on the signed-in home screen ($scratch, $port, $python, snap,
# wait_for, fail and focused are its own).
app_alive() { kill -0 -- "-${groups[1]}" 2>/dev/null; }
"$python" - "$port" "$TAMSOR_ANSWER_FILE" <<'PY' || fail "the demo service took no rule"
import json, sys, urllib.request
port, path = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8").read()
events = [{"event": "route", "data": {"kind": "general", "name": "Tamsor AI"}}]
events += [{"event": "text", "data": {"t": text[i:i + 16384]}} for i in range(0, len(text), 16384)]
events += [{"event": "answered", "data": {}}, {"event": "done", "data": {"points": 1, "left": 99}}]
rule = {"path": "api/ai", "query": {"action": "run"}, "times": 1, "events": events}
request = urllib.request.Request("http://127.0.0.1:%s/__standin/rules" % port,
                                 json.dumps({"rules": [rule]}).encode(), {"Content-Type": "application/json"})
urllib.request.urlopen(request).read()
PY
# The composer: the home screen gives it the keyboard, or a click in the middle of the window does.
if ! wait_for 10 focused composerField; then
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  wait_for 30 focused composerField || fail "the composer never had the keyboard"
fi
xdotool type --delay 30 "Write it all out"
snap 5-home
xdotool key Return
kept() { find "$scratch/data" -name index.json -exec grep -q 'Write it all out' {} + 2>/dev/null; }
kept_or_ended() { kept || ! app_alive; }
wait_for 600 kept_or_ended || fail "the answer was neither kept nor did the app end"
if ! app_alive; then
  echo "the app ended while the answer streamed in; it said:"; tail -20 "$scratch/app.log"
  exit 1
fi
# The answer on screen: the window no longer shows the home screen, and two pictures of it in a
# row are the same (the screen has settled).
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != 0 ]; }
settled() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$scratch/a.png" || return 1
  app_alive || return 0
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$scratch/b.png" || return 1
  differs "$scratch/a.png" "$out/5-home.png" && ! differs "$scratch/a.png" "$scratch/b.png"
}
wait_for 120 settled || fail "the window never settled on the answer"
app_alive || { echo "the app ended while showing the answer; it said:"; tail -20 "$scratch/app.log"; exit 1; }
snap 6-answer
echo "the answer was kept and shown, and the app still runs"
# Escape leaves the answer for the home screen, also once a click in the answer (to select in
# it) gave its text the keyboard. The keys go where the pointer is: in the window.
homes=$(grep -cx "screen Tabs" "$scratch/app.log" || true)
back_home() { [ "$(grep -cx "screen Tabs" "$scratch/app.log" || true)" -gt "$homes" ]; }
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_for 30 focused answerText || fail "a click in the answer gave its text no keyboard"
xdotool key Escape
wait_for 30 back_home || fail "Escape did not leave the answer for the home screen"
steady() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$scratch/a.png" || return 1
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$scratch/b.png" || return 1
  ! differs "$scratch/a.png" "$scratch/b.png"
}
wait_for 60 steady || fail "the home screen never settled"
snap 7-home-again
echo "Escape went back home"
