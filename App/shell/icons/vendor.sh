#!/usr/bin/env bash
# Refreshes the icons the app ships from the Lucide icon set (ISC licence, see LICENSE.lucide).
#   cd /tmp && npm pack lucide-static && tar xzf lucide-static-*.tgz
#   App/shell/icons/vendor.sh /tmp/package
# Copies every icon named in symbols.tsv, plus a bolder stroke and, for the entries marked
# "fill", a filled form. Icons no longer named are removed.
set -euo pipefail
src=${1:?path to the unpacked lucide-static package}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$here/regular" "$here/bold" "$here/fill"
mkdir -p "$here/regular" "$here/bold" "$here/fill"
cp "$src/LICENSE" "$here/LICENSE.lucide"
grep -v '^#' "$here/symbols.tsv" | while IFS=$'\t' read -r _ name fill; do
  [ -n "$name" ] || continue
  svg="$src/icons/$name.svg"
  [ -f "$svg" ] || { echo "no icon $name" >&2; exit 1; }
  # Drop the class attribute (unused) and keep the licence comment.
  sed -e '/class="lucide/d' "$svg" > "$here/regular/$name.svg"
  sed -e 's/stroke-width="2"/stroke-width="2.75"/' "$here/regular/$name.svg" > "$here/bold/$name.svg"
  if [ "${fill:-}" = fill ]; then
    sed -e 's/fill="none"/fill="currentColor"/' "$here/regular/$name.svg" > "$here/fill/$name.svg"
  fi
done
echo "icons: $(ls "$here/regular" | wc -l) regular, $(ls "$here/fill" | wc -l) filled"
