#!/usr/bin/env bash
# An item dragged out of a fence onto another program gives it the file's URL, and the fence
# loses nothing: the file stays in storage and the item in its fence.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/dnd.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1440x900
wait_for_compositor
start_with_two_fences
put_into_fence_storage "$FENCE_A" "plan b.txt" "the plan"

start_peer zandle-test-droptarget "$DROP_TARGET"
move_peer 700 500
read -r tx ty _ _ < <(window_geometry "$PEER_WIN")
read -r ax ay < <(first_cell_of A)
press_and_drag_to "$ax" "$ay" $((tx + 100)) $((ty + 80))
release

file="$(storage_of "$FENCE_A")/plan b.txt"
wait_for "grep -q 'drop done' '$PEER_OUT'" 10 || fail "the other program got no drop: $(cat "$PEER_OUT")"
grep -qx "url: file://${file// /%20}" "$PEER_OUT" || fail "the drop did not carry the file URL: $(cat "$PEER_OUT")"
sleep 1  # nothing may follow the drop: give a wrong removal the time to show
[ "$(cat "$file")" = "the plan" ] || fail "the file left the fence's storage"
[ "$(saved_items_named "$FENCE_A" "plan b.txt")" = 1 ] || fail "the item left fence A: $(cat "$(ZANDLE_DOC)")"
echo "PASS: dragging an item out delivers its file URL and keeps the item"
