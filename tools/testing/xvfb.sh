#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb picks a free display number itself
# (-displayfd), so any number of these can start at once. (xvfb-run -a guesses a number and
# its authority file; under a parallel suite two runs can take the same one.)
#   xvfb.sh <screen geometry, e.g. 1280x1100x24> <program> [args...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "Xvfb is missing (package xvfb): run scripts/setup.sh" >&2; exit 1; }
geometry=$1; shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/tamsor-x.XXXXXX")
mkfifo "$dir/display"
# Local connections only; no authority file: nothing but this machine's own processes reach it.
Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
cleanup() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"; }
trap cleanup EXIT
if ! read -r number <"$dir/display"; then
  echo "Xvfb did not start:" >&2; cat "$dir/log" >&2; exit 1
fi
export DISPLAY=":$number"
unset XAUTHORITY
"$@"
