#!/usr/bin/env bash
# A file that reached a collection fence's storage folder while Zandle was not running (the app
# died between an add's move and its save) is taken into its fence at the next start, and saved.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v python3 >/dev/null || skip "python3 is not installed"

zandle_start
wait_for "grep -q '\"kind\": \"folder\"' '$(ZANDLE_DOC)'" 30 || fail "no first-run document"
zandle_stop

# The first fence becomes an empty collection fence.
python3 - "$(ZANDLE_DOC)" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path, encoding="utf-8"))
doc["fences"][0]["source"] = {"items": [], "kind": "items"}
doc["fences"][0]["title"] = "收件"
json.dump(doc, open(path, "w", encoding="utf-8"), ensure_ascii=False, indent=2, sort_keys=True)
PY
fence_id=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["fences"][0]["id"])' "$(ZANDLE_DOC)")
storage="$XDG_DATA_HOME/Zandle/FencedItems/$fence_id"

# Start once as a collection fence and die the hard way; the file lands in storage as an add's
# move puts it there just before such a death, so no save mentions it.
zandle_start
wait_for "[ -d '$storage' ]" 30 || fail "the collection fence's storage folder was not made"
echo "report" >"$HOME/Desktop/report.txt"
kill -KILL "$ZANDLE_PID"
wait "$ZANDLE_PID" 2>/dev/null || true
mv "$HOME/Desktop/report.txt" "$storage/report.txt"

items_of_fence() {
  python3 - "$(ZANDLE_DOC)" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
for item in doc["fences"][0]["source"].get("items", []):
    print(item["fallbackName"], "managed" if item["managed"] else "unmanaged")
PY
}
[ -z "$(items_of_fence)" ] || fail "the document already lists: $(items_of_fence)"

zandle_start
wait_for "grep -q '\"fallbackName\": \"report.txt\"' '$(ZANDLE_DOC)'" 30 ||
  fail "after restart the fence holds: '$(items_of_fence)'; log: $(cat "$E2E_TMP/zandle.log")"
[ "$(items_of_fence)" = "report.txt managed" ] || fail "the fence holds: '$(items_of_fence)'"
[ -f "$storage/report.txt" ] || fail "the file left storage"
zandle_stop
