#!/usr/bin/env bash
# A hidden file dragged from another program onto a collection fence moves into the fence's
# storage and stays an item there, shown in the fence: it must not vanish from sight.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/dnd.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1440x900
wait_for_compositor
start_with_two_fences

mkdir -p "$HOME/Documents"
printf 'keep me' >"$HOME/Documents/.notes"
start_peer zandle-test-dragsource "$DRAG_SOURCE" "$HOME/Documents/.notes"
move_peer 700 500
read -r sx sy _ _ < <(window_geometry "$PEER_WIN")
read -r gx gy < <(grid_middle_of A)
press_and_drag_to $((sx + 80)) $((sy + 60)) "$gx" "$gy"
release
wait_for "grep -q 'drag ended' '$PEER_OUT'" 10 || fail "the drag did not end"

storage=$(storage_of "$FENCE_A")
wait_for "[ -f '$storage/.notes' ]" 15 || fail "the file did not move into A's storage: $(ls -RA "$XDG_DATA_HOME/Zandle")"
wait_for '[ "$(saved_items_named "$FENCE_A" .notes)" = 1 ]' 15 || fail "A has no item .notes: $(cat "$(ZANDLE_DOC)")"
# The storage folder is looked over again once the move has settled; the item must outlive that.
sleep 4
[ "$(saved_items_named "$FENCE_A" .notes)" = 1 ] || fail "the item .notes vanished from A: $(cat "$(ZANDLE_DOC)")"
read -r ax ay _ _ < <(window_geometry "$(fence_window A)")
[ "$(white_in "300x60+$((ax + 50))+$((ay + 150))")" -lt 10 ] ||
  fail "A still shows its empty placeholder: $(screenshot dnd-hidden-file)"
echo "PASS: a hidden file dropped on a fence stays an item of it"
