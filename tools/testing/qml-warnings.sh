# Sourced by the drives that run the app itself. no_qml_warnings <log>: succeeds when the app's
# log holds no QML warning (a binding loop, a failed lookup, a Connections handler without its
# signal, a script error: each names the QML or script file and line it comes from); otherwise
# prints them and fails.
no_qml_warnings() {
  local found
  found=$(grep -E '\.(qml|js|mjs):[0-9]+(:[0-9]+)?:? |^QML ' "$1" || true)
  [ -z "$found" ] && return 0
  echo "QML warnings in the app's log ($1):" >&2
  echo "$found" >&2
  return 1
}
