#!/usr/bin/env bash
# Sets up, builds and starts the app. With no real service configured (no "apiBase" setting
# and no TAMSOR_SERVICE_ORIGIN), it first starts the local demo service and points the app at
# it; the demo prints the sign-in code here.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
build=${TAMSOR_BUILD_DIR:-build}

settings="${XDG_CONFIG_HOME:-$HOME/.config}/tamsor/tamsor-ai.json"
current=$(python3 - "$settings" <<'PY'
import json, sys
try:
    print(json.load(open(sys.argv[1])).get("apiBase", ""))
except Exception:
    print("")
PY
)

demo_pid=""
case "$current" in
  ""|http://127.0.0.1:*)
    if [ -z "${TAMSOR_SERVICE_ORIGIN:-}" ]; then
      log=$(mktemp)
      python3 tools/standin/standin.py --demo --port "${TAMSOR_DEMO_PORT:-8787}" > >(tee "$log") &
      demo_pid=$!
      trap 'kill $demo_pid 2>/dev/null || true' EXIT INT TERM
      for _ in $(seq 50); do grep -q LISTENING "$log" && break; sleep 0.1; done
      port=$(awk '/LISTENING/{print $2; exit}' "$log")
      python3 - "$settings" "http://127.0.0.1:$port/" <<'PY'
import json, os, sys
path, base = sys.argv[1], sys.argv[2]
os.makedirs(os.path.dirname(path), exist_ok=True)
try:
    data = json.load(open(path))
except Exception:
    data = {}
data["apiBase"] = base
tmp = path + ".tmp"
with open(tmp, "w") as f:
    json.dump(data, f, indent=4)
os.replace(tmp, path)
PY
      echo "Demo service on http://127.0.0.1:$port/ — sign in with any e-mail; the code appears here."
    fi
    ;;
esac

"$build/App/tamsor-ai" "$@"
