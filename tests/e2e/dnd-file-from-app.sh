#!/usr/bin/env bash
# A file dragged from another program onto a collection fence becomes a managed item: its file
# moves into the fence's storage folder. The drop highlight shows while the drag hovers.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/dnd.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1440x900
wait_for_compositor
start_with_two_fences

mkdir -p "$HOME/Documents"
printf 'quarterly' >"$HOME/Documents/report.txt"
start_peer zandle-test-dragsource "$DRAG_SOURCE" "$HOME/Documents/report.txt"
move_peer 700 500
read -r sx sy _ _ < <(window_geometry "$PEER_WIN")
read -r gx gy < <(grid_middle_of A)

before=$(screenshot dnd-before-hover)
press_and_drag_to $((sx + 80)) $((sy + 60)) "$gx" "$gy"
hover=$(screenshot dnd-hover-fence-A)
release
wait_for "grep -q 'drag ended' '$PEER_OUT'" 10 || fail "the drag did not end"
grep -q 'drag ended: ignore' "$PEER_OUT" && fail "the fence refused the drop: $(cat "$E2E_TMP/zandle.log")"

a_edge_changed "$before" "$hover" || fail "no drop highlight on fence A's edge while the drag hovered ($hover)"

storage=$(storage_of "$FENCE_A")
wait_for "[ -f '$storage/report.txt' ]" 15 || fail "the file did not move into A's storage: $(ls -R "$XDG_DATA_HOME/Zandle")"
[ "$(cat "$storage/report.txt")" = quarterly ] || fail "the stored file changed"
[ ! -e "$HOME/Documents/report.txt" ] || fail "the file is still in its old folder"
wait_for '[ "$(saved_items_named "$FENCE_A" report.txt)" = 1 ]' 15 || fail "A has no item report.txt: $(cat "$(ZANDLE_DOC)")"
grep -q '"managed": true' "$(ZANDLE_DOC)" || fail "the item is not managed"

# The fence was empty: its placeholder gives way to the item's page icon in the first cell.
read -r ax ay _ _ < <(window_geometry "$(fence_window A)")
wait_for '[ "$(white_in "64x64+$((ax + 33))+$((ay + 44))")" -gt 100 ]' 15 ||
  fail "no icon in A's first cell after the drop: $(screenshot dnd-dropped-on-empty-A)"
[ "$(white_in "300x60+$((ax + 50))+$((ay + 150))")" -lt 10 ] ||
  fail "A still shows its placeholder: $(screenshot dnd-dropped-on-empty-A)"
echo "PASS: a file dropped from another program is a managed item of the fence"
