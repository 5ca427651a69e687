#!/usr/bin/env bash
# zandle-doc: check and format use the store's own reader and writer.
set -euo pipefail
tool=${1:?path to zandle-doc}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$dir/good.json" <<'JSON'
{"version": 1, "settings": {"globalIconSize": 72, "unknownKey": true},
 "fences": [{"id": "0f8c2d9e-1b7a-4c3e-9d11-5e6f7a8b9c0d", "title": "桌面", "collapsed": false,
             "frame": {"x": 980, "y": 520, "width": 400, "height": 300},
             "source": {"kind": "folder", "folder": {"bookmark": "AAEC", "fallbackPath": "/home/u/Desktop"}}}]}
JSON
"$tool" check "$dir/good.json" || fail "a readable document was refused"
"$tool" format "$dir/good.json" >"$dir/formatted.json" || fail "format failed"
grep -q '"id": "0F8C2D9E-1B7A-4C3E-9D11-5E6F7A8B9C0D"' "$dir/formatted.json" || fail "ids are not written in upper case"
grep -q '"tint": "neutral"' "$dir/formatted.json" || fail "defaults are not written"
! grep -q unknownKey "$dir/formatted.json" || fail "unknown keys are written back"
"$tool" format "$dir/formatted.json" | cmp -s - "$dir/formatted.json" || fail "format is not stable"

cat >"$dir/bad.json" <<'JSON'
{"version": 1, "settings": {}, "fences": [
 {"id": "0F8C2D9E-1B7A-4C3E-9D11-5E6F7A8B9C0D", "title": "a", "collapsed": false,
  "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "source": {"kind": "items", "items": []}},
 {"id": "1F8C2D9E-1B7A-4C3E-9D11-5E6F7A8B9C0D", "title": "b", "collapsed": false,
  "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "source": {"kind": "items", "items": []}},
 {"id": "2F8C2D9E-1B7A-4C3E-9D11-5E6F7A8B9C0D", "title": "c", "collapsed": false,
  "frame": {"x": 0, "y": 0, "width": 1, "height": 1}, "source": {"kind": "list"}}]}
JSON
for command in check format; do
  if "$tool" "$command" "$dir/bad.json" >"$dir/out" 2>"$dir/err"; then fail "$command accepted a bad document"; fi
  [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "$command: expected one line, got: $(cat "$dir/err")"
  grep -q '^Zandle: .*fences\[2\]\.source\.kind' "$dir/err" || fail "$command: error does not say where: $(cat "$dir/err")"
  [ ! -s "$dir/out" ] || fail "$command printed a document for a bad file"
done
if "$tool" check "$dir/missing.json" 2>/dev/null; then fail "a missing file was accepted"; fi
echo "zandle-doc: ok"
