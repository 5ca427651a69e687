# Shared by the drag-and-drop tests: two collection fences A and B (and the first-run portal 桌面
# on the Desktop), the test's own drag source and drop target, and a hand-like pointer drag.
# Source after xsession.sh.

FENCE_A=0A000000-0000-4000-8000-00000000000A
FENCE_B=0B000000-0000-4000-8000-00000000000B
DRAG_SOURCE="${ZANDLE_BUILD_DIR:-build}/tests/e2e/tools/zandle-test-dragsource"
DROP_TARGET="${ZANDLE_BUILD_DIR:-build}/tests/e2e/tools/zandle-test-droptarget"

# Fence A at X (100, 100) and B at X (100, 450), both 400 x 300 on a 1440 x 900 screen; the
# first run adds the 桌面 portal at X (980, 80).
write_two_fences() {
  mkdir -p "$XDG_DATA_HOME/Zandle"
  cat >"$(ZANDLE_DOC)" <<DOC
{"version": 1, "settings": {"hasCompletedFirstRun": false}, "fences": [
 {"id": "$FENCE_A", "title": "A", "collapsed": false, "zIndex": 1,
  "frame": {"x": 100, "y": 500, "width": 400, "height": 300}, "source": {"kind": "items", "items": []}},
 {"id": "$FENCE_B", "title": "B", "collapsed": false, "zIndex": 2,
  "frame": {"x": 100, "y": 150, "width": 400, "height": 300}, "source": {"kind": "items", "items": []}}]}
DOC
}

# Starts Zandle on the two fences and waits for the three panels.
start_with_two_fences() {
  [ -x "$DRAG_SOURCE" ] && [ -x "$DROP_TARGET" ] || fail "the test's drag source and drop target are not built"
  write_two_fences
  zandle_start
  local title
  for title in A B 桌面; do
    wait_for '[ -n "$(fence_window '"$title"')" ]' 30 || fail "fence $title did not appear: $(cat "$E2E_TMP/zandle.log")"
  done
  wait_for "grep -q '\"kind\": \"folder\"' '$(ZANDLE_DOC)'" 20 || fail "the 桌面 portal was not made"
}

# The storage folder of a fence.
storage_of() { echo "$XDG_DATA_HOME/Zandle/FencedItems/$1"; }

# Starts a peer program and waits for its window titled $1; sets PEER_WIN and PEER_OUT.
start_peer() {
  local title=$1; shift
  PEER_OUT="$E2E_TMP/$title.out"
  e2e_spawn "$@" >"$PEER_OUT" 2>>"$E2E_TMP/$title.err"
  wait_for '[ -n "$(xdotool search --onlyvisible --name "^'"$title"'\$")" ]' 20 || fail "$title did not show its window"
  PEER_WIN=$(xdotool search --onlyvisible --name "^$title\$" | head -1)
}

# Presses at ($1,$2), moves to ($3,$4) in small steps as a hand would, and stays there pressed.
# Separate steps give the drag source time to start its drag and the target its enter events.
press_and_drag_to() {
  local x0=$1 y0=$2 x1=$3 y1=$4 i
  xdotool mousemove "$x0" "$y0"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((x0 + (x1 - x0) * i / 10)) $((y0 + (y1 - y0) * i / 10))
    sleep 0.15
  done
  # A last wiggle inside the target, so it sees the drag move over it.
  xdotool mousemove $((x1 + 2)) $((y1 + 2))
  sleep 0.3
  xdotool mousemove "$x1" "$y1"
  sleep 0.3
}

release() { xdotool mouseup 1; }

# The number of items in fence $1 whose fallbackName is $2, in the saved document.
saved_items_named() {
  python3 - "$(ZANDLE_DOC)" "$1" "$2" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
count = 0
for fence in doc["fences"]:
    if fence["id"].upper() == sys.argv[2].upper():
        for item in fence["source"].get("items", []):
            count += item.get("fallbackName") == sys.argv[3]
print(count)
PY
}

# Keeps a screenshot where the developer can look at it (ZANDLE_E2E_SHOTS), else in the test's
# temporary folder.
screenshot() {
  local dir=${ZANDLE_E2E_SHOTS:-$E2E_TMP}
  mkdir -p "$dir"
  import -window root "$dir/$1.png"
  echo "$dir/$1.png"
}

# Centre of the icon of fence $1's first cell, in X coordinates: with icon size 64 a 400-wide
# fence has 4 centred columns of 86, the first icon spanning 33..97 x 44..108 of the fence.
first_cell_of() {
  local x y w h
  read -r x y w h < <(window_geometry "$(fence_window "$1")")
  echo $((x + 65)) $((y + 76))
}

# Centre of fence $1's grid area, in X coordinates.
grid_middle_of() {
  local x y w h
  read -r x y w h < <(window_geometry "$(fence_window "$1")")
  echo $((x + w / 2)) $((y + 30 + (h - 30) / 2))
}

# Puts file $2 (text $3) into fence $1 the way a user's file manager would: into its storage
# folder, where the fence's watcher picks it up.
put_into_fence_storage() {
  mkdir -p "$(storage_of "$1")"
  printf '%s' "$3" >"$(storage_of "$1")/$2"
  wait_for "[ \"\$(saved_items_named '$1' '$2')\" = 1 ]" 20 || fail "fence $1 did not take $2 from its storage folder"
}

# Moves the peer's window so that its client area starts at about ($1, $2) (the window manager's
# frame adds its border and title) and waits for the move.
move_peer() {
  xdotool windowmove "$PEER_WIN" "$1" "$2"
  wait_for '[ "$(window_geometry '"$PEER_WIN"' | cut -d" " -f1)" -ge '"$1"' ] && [ "$(window_geometry '"$PEER_WIN"' | cut -d" " -f2)" -ge '"$2"' ]' 10 ||
    fail "the window manager did not move the peer window: $(window_geometry "$PEER_WIN")"
}

# The fallbackNames of fence $1's items in their saved (manual) order, one line.
saved_item_order() {
  python3 - "$(ZANDLE_DOC)" "$1" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
for fence in doc["fences"]:
    if fence["id"].upper() == sys.argv[2].upper():
        print(" ".join(item["fallbackName"] for item in fence["source"].get("items", [])))
PY
}

# Whether fence A's left edge (X 100..105, away from the pointer) differs between screenshots $1
# and $2: the drop highlight outlines a fence while a drag it takes hovers over it.
a_edge_changed() {
  convert "$1" -crop 6x120+100+200 +repage "$E2E_TMP/edge1.png"
  convert "$2" -crop 6x120+100+200 +repage "$E2E_TMP/edge2.png"
  [ "$(compare -metric AE "$E2E_TMP/edge1.png" "$E2E_TMP/edge2.png" null: 2>&1 || true)" != 0 ]
}

# How many nearly white pixels the screen shows in the area $1 ("WxH+X+Y"): an item's page icon
# is mostly white, the empty fence's placeholder text a little.
white_in() {
  import -window root -crop "$1" -depth 8 -format %c histogram:info:- |
    awk -F: '{ split($2, c, /[(),]/); if (c[2] > 200 && c[3] > 200 && c[4] > 200) n += $1 } END { print n + 0 }'
}
