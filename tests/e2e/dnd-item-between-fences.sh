#!/usr/bin/env bash
# An item dragged from fence A to fence B moves with its file, from A's storage folder to B's;
# dragged on to the 桌面 portal, its file moves into the Desktop folder; an item of the portal
# dragged onto a fence stays where it is.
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

read -r bx by < <(first_cell_of B)
read -r px py < <(grid_middle_of 桌面)
press_and_drag_to "$bx" "$by" "$px" "$py"
release
wait_for "[ -f '$HOME/Desktop/notes.txt' ]" 15 || fail "the file did not reach the portal's folder"
[ "$(cat "$HOME/Desktop/notes.txt")" = "keep me" ] || fail "the file changed on its way to the portal"
[ ! -e "$(storage_of "$FENCE_B")/notes.txt" ] || fail "the file is still in B's storage"
wait_for '[ "$(saved_items_named "$FENCE_B" notes.txt)" = 0 ]' 15 || fail "B kept the item: $(cat "$(ZANDLE_DOC)")"

# Items of a portal are not transferred: the drop is taken and nothing changes.
read -r px py < <(first_cell_of 桌面)
read -r ax ay < <(grid_middle_of A)
before=$(screenshot dnd-portal-item-before)
press_and_drag_to "$px" "$py" "$ax" "$ay"
hover=$(screenshot dnd-portal-item-over-A)
a_edge_changed "$before" "$hover" || fail "the portal's item was not dragged over A ($hover)"
release
sleep 1  # nothing may follow the drop: give a wrong transfer the time to show
[ -f "$HOME/Desktop/notes.txt" ] || fail "the portal's file moved"
[ "$(saved_items_named "$FENCE_A" notes.txt)" = 0 ] || fail "A took the portal's item"
[ -z "$(ls -A "$(storage_of "$FENCE_A")")" ] || fail "a file reached A's storage"
echo "PASS: items move with their files from fence to fence and into a portal, and stay in a portal"
