#!/usr/bin/env bash
# Inside one fence, an item dropped on another item goes just before it, and one dropped on its
# own cell stays where it is; the files stay put.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/dnd.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1440x900
wait_for_compositor
start_with_two_fences
put_into_fence_storage "$FENCE_A" one.txt 1
put_into_fence_storage "$FENCE_A" two.txt 2
read -r first second < <(saved_item_order "$FENCE_A")
[ -n "$second" ] || fail "fence A does not hold two items: $(saved_item_order "$FENCE_A")"

# The second cell (one column of 86 + 4 to the right) onto the first.
read -r ax ay < <(first_cell_of A)
press_and_drag_to $((ax + 90)) "$ay" "$ax" "$ay"
release
wait_for '[ "$(saved_item_order "$FENCE_A")" = "$second $first" ]' 15 ||
  fail "the order is $(saved_item_order "$FENCE_A"), expected $second $first"
# An item dragged a little and dropped on its own cell stays where it is.
press_and_drag_to "$ax" "$ay" $((ax + 24)) $((ay + 12))
release
sleep 1
[ "$(saved_item_order "$FENCE_A")" = "$second $first" ] ||
  fail "an item dropped on its own cell moved: the order is $(saved_item_order "$FENCE_A")"
for name in one.txt two.txt; do [ -f "$(storage_of "$FENCE_A")/$name" ] || fail "$name left A's storage"; done
[ "$(saved_item_order "$FENCE_B")" = "" ] || fail "fence B changed: $(saved_item_order "$FENCE_B")"
echo "PASS: an item dropped on another item of its fence goes before it, on its own cell nowhere"
