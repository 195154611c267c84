#!/usr/bin/env bash
# Screenshots of the app window in English and Arabic under Xvfb, in a scratch config folder.
#   shot.sh <build dir> <out dir> [extra tamsor-shot args...]
set -euo pipefail
build=$1; out=$2; shift 2
command -v Xvfb >/dev/null || { echo "Xvfb is missing (package xvfb): run scripts/setup.sh" >&2; exit 1; }
mkdir -p "$out"
for lang in en ar; do
  scratch=$(mktemp -d)
  mkdir -p "$scratch/config/tamsor"
  printf '{"lang": "%s"}\n' "$lang" > "$scratch/config/tamsor/tamsor-ai.json"
  XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
  XDG_RUNTIME_DIR="$scratch" DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" \
    "$(dirname "$0")/xvfb.sh" 1400x1000x24 "$build/tools/tamsor-shot" "$@" "$out/app-$lang.png"
  rm -rf "$scratch"
done
echo "wrote $out/app-en.png $out/app-ar.png"
