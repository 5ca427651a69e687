#!/usr/bin/env bash
# Every text the sources mark for translation is in each translations/*.ts, translated, and no
# translation is left over for a text the sources no longer have: lupdate, run over a copy, finds
# nothing to add or drop. Arguments: the lupdate program and the source tree.
set -euo pipefail
lupdate=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$source"/translations/*.ts; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  (cd "$source" && "$lupdate" -locations none -extensions cpp,h -I . Zandle Platform -ts "$copy") >"$work/log" 2>&1 ||
    { echo "FAIL: lupdate failed: $(cat "$work/log")"; exit 1; }
  if grep -q 'type="unfinished"' "$copy"; then
    echo "FAIL: $(basename "$ts") lacks translations of these texts (run ninja update_translations and translate them):"
    grep -B2 'type="unfinished"' "$copy" | grep '<source>' | sed 's/^ */  /'
    status=1
  fi
  if grep -q 'type="vanished"\|type="obsolete"' "$copy"; then
    echo "FAIL: $(basename "$ts") keeps texts the sources no longer have:"
    grep -B2 'type="vanished"\|type="obsolete"' "$copy" | grep '<source>' | sed 's/^ */  /'
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "PASS: every marked text is translated"
exit "$status"
