#!/usr/bin/env bash
# Fences stay between the desktop file manager's desktop and ordinary windows, survive a click
# on that desktop, and come back unchanged after the window manager's "show desktop".
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
command -v wmctrl >/dev/null || skip "wmctrl is not installed"

desktop_window() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,//g'); do
    if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DESKTOP; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
# Now and then the window manager does not take on pcmanfm's desktop window when both have
# just started; a fresh pcmanfm is tried before giving up.
for attempt in 1 2 3; do
  pcmanfm --desktop --profile default 2>>"$E2E_TMP/pcmanfm.log" &
  pcmanfm_pid=$!
  E2E_PIDS+=("$pcmanfm_pid")
  wait_for desktop_window 10 && break
  kill "$pcmanfm_pid"
  wait "$pcmanfm_pid" 2>/dev/null || true
done
if ! desktop_window >/dev/null; then
  xprop -root _NET_CLIENT_LIST >&2
  skip "pcmanfm did not draw a managed desktop here: $(cat "$E2E_TMP/pcmanfm.log")"
fi
desk=$(desktop_window)

zandle_start
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the 桌面 fence window did not appear"
win=$(fence_window 桌面)
e2e_spawn xmessage -geometry 300x100+100+100 "an ordinary window"
wait_for '[ -n "$(xdotool search --onlyvisible --class xmessage | head -1)" ]' 10 || fail "no ordinary window"
other=$(xdotool search --onlyvisible --class xmessage | head -1)

# Position in _NET_CLIENT_LIST_STACKING (bottom first) of a window given in decimal.
stack_index() {
  local w i=0
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,//g'); do
    i=$((i + 1))
    if [ $((w)) -eq $(($1)) ]; then echo "$i"; return 0; fi
  done
  return 1
}
in_order() {
  local d f o
  d=$(stack_index "$desk"); f=$(stack_index "$win"); o=$(stack_index "$other")
  [ -n "$d" ] && [ -n "$f" ] && [ -n "$o" ] && [ "$d" -lt "$f" ] && [ "$f" -lt "$o" ]
}
wait_for in_order 10 ||
  fail "stacking is not desktop $desk < fence $win < window $other: $(xprop -root _NET_CLIENT_LIST_STACKING)"

# A click on the empty desktop activates the file manager's desktop; the fence stays above it.
xdotool mousemove 300 700 click 1
desktop_active() { [ "$(($(xdotool getactivewindow 2>/dev/null || echo 0)))" -eq "$((desk))" ]; }
wait_for desktop_active 10 || fail "the desktop did not take the click: $(xprop -root _NET_ACTIVE_WINDOW)"
in_order || fail "after a desktop click: $(xprop -root _NET_CLIENT_LIST_STACKING)"

# "Show desktop" hides the fence; ending it brings it back exactly where it was.
before=$(window_geometry "$win")
saved_before=$(saved_frame 桌面)
wmctrl -k on
wait_for "xwininfo -id $win | grep -q IsUnMapped" 10 || fail "show desktop did not hide the fence"
wmctrl -k off
wait_for "xwininfo -id $win | grep -q IsViewable" 10 || fail "the fence did not come back"
[ "$(window_geometry "$win")" = "$before" ] || fail "moved by show desktop: $before -> $(window_geometry "$win")"
[ "$(saved_frame 桌面)" = "$saved_before" ] || fail "saved frame changed: $saved_before -> $(saved_frame 桌面)"
in_order || fail "after show desktop: $(xprop -root _NET_CLIENT_LIST_STACKING)"
zandle_stop
echo "PASS"
