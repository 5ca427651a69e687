#!/usr/bin/env bash
# A file dragged from another program onto a folder portal moves into the portal's folder.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/dnd.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1440x900
wait_for_compositor
start_with_two_fences

mkdir -p "$HOME/Downloads"
printf 'pixels' >"$HOME/Downloads/photo.txt"
start_peer zandle-test-dragsource "$DRAG_SOURCE" "$HOME/Downloads/photo.txt"
move_peer 700 500
read -r sx sy _ _ < <(window_geometry "$PEER_WIN")
read -r px py < <(grid_middle_of 桌面)
press_and_drag_to $((sx + 80)) $((sy + 60)) "$px" "$py"
release

wait_for "[ -f '$HOME/Desktop/photo.txt' ]" 15 || fail "the file did not reach the portal's folder"
[ "$(cat "$HOME/Desktop/photo.txt")" = pixels ] || fail "the moved file changed"
[ ! -e "$HOME/Downloads/photo.txt" ] || fail "the file is still in its old folder"
[ -z "$(ls -A "$XDG_DATA_HOME/Zandle/FencedItems" 2>/dev/null | xargs -I{} ls -A "$XDG_DATA_HOME/Zandle/FencedItems/{}")" ] ||
  fail "a file landed in a storage folder"
sleep 1
shot=$(screenshot dnd-portal-after-drop)
echo "PASS: a file dropped on a portal lands in its folder ($shot)"
