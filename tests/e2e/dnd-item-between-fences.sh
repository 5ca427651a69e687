#!/usr/bin/env bash
# An item dragged from fence A to fence B moves with its file, from A's storage folder to B's.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/dnd.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1440x900
wait_for_compositor
start_with_two_fences
put_into_fence_storage "$FENCE_A" notes.txt "keep me"

read -r ax ay < <(first_cell_of A)
read -r bx by < <(grid_middle_of B)
press_and_drag_to "$ax" "$ay" "$bx" "$by"
screenshot dnd-hover-fence-B >/dev/null
release

wait_for "[ -f '$(storage_of "$FENCE_B")/notes.txt' ]" 15 || fail "the file did not reach B's storage: $(ls -R "$XDG_DATA_HOME/Zandle")"
[ "$(cat "$(storage_of "$FENCE_B")/notes.txt")" = "keep me" ] || fail "the moved file changed"
[ ! -e "$(storage_of "$FENCE_A")/notes.txt" ] || fail "the file is still in A's storage"
[ ! -e "$HOME/Desktop/notes.txt" ] || fail "the file went to the Desktop on the way"
wait_for '[ "$(saved_items_named "$FENCE_B" notes.txt)" = 1 ] && [ "$(saved_items_named "$FENCE_A" notes.txt)" = 0 ]' 15 ||
  fail "the item did not move from A to B: $(cat "$(ZANDLE_DOC)")"
echo "PASS: an item dragged from one fence to another moves with its file"
