#!/usr/bin/env bash
# Runs one test program in a scratch home: its own settings, data, cache and runtime folders,
# no display (offscreen) and, unless asked for one, no session bus, so a test can never touch
# the user's real settings or keyring. --a11y gives the test a session bus with the
# accessibility bus on it, and Qt's bridge on, so a screen reader's view of the app can be read.
#   run-test.sh [--keyring] [--a11y] -- <program> [args...]
set -euo pipefail
keyring=0
a11y=0
while [ $# -gt 0 ]; do
  case "$1" in
    --keyring) keyring=1; shift ;;
    --a11y) a11y=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamsor-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{config,data,cache,runtime,home}
chmod 700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export QT_QUICK_BACKEND="${QT_QUICK_BACKEND:-software}"
export QTWEBENGINE_DISABLE_SANDBOX=1
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=
if [ -n "${TAMSOR_SHOTS:-}" ]; then mkdir -p "$TAMSOR_SHOTS"; fi

if [ "$a11y" = 1 ]; then
  for tool in dbus-run-session:dbus dbus-send:dbus /usr/libexec/at-spi-bus-launcher:at-spi2-core \
              gnome-keyring-daemon:gnome-keyring; do
    command -v "${tool%%:*}" >/dev/null ||
      { echo "${tool%%:*} is missing (package ${tool#*:}): run scripts/setup.sh" >&2; exit 1; }
  done
  # Qt's bridge reports to the accessibility bus even with no screen reader running.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  # The accessibility bus's launcher owns org.a11y.Bus once it is up: the test starts after
  # that (the bridge asks it for the bus at start). A keyring too, as with --keyring: with a
  # session bus, the app's secrets go there.
  exec dbus-run-session -- sh -c '
    echo -n "tamsor-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    owned() { dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true; }
    tries=0
    until owned; do
      tries=$((tries + 1))
      [ "$tries" -le 600 ] || { echo "the accessibility bus never came up" >&2; exit 1; }
      sleep 0.05
    done
    exec "$@"' sh "$@"
elif [ "$keyring" = 1 ]; then
  for tool in dbus-run-session:dbus gnome-keyring-daemon:gnome-keyring; do
    command -v "${tool%%:*}" >/dev/null ||
      { echo "${tool%%:*} is missing (package ${tool#*:}): run scripts/setup.sh" >&2; exit 1; }
  done
  # gnome-keyring unlocks headless only with a non-empty password on stdin.
  exec dbus-run-session -- sh -c '
    echo -n "tamsor-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    exec "$@"' sh "$@"
else
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/runtime/no-bus"
  exec "$@"
fi
