#!/usr/bin/env bash
# With no tray on the desktop, the application's menu is the "Zandle" submenu of every fence menu:
# the fact is logged once, and "新建空围栏" chosen there with the keyboard adds a fence "新围栏".
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/tray.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1024x768
wait_for_compositor

zandle_start
wait_for "grep -q '\"hasCompletedFirstRun\": true' '$(ZANDLE_DOC)'" 30 || fail "no saved first-run document"
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the 桌面 fence window did not appear"
win=$(fence_window 桌面)
line="Zandle: no system tray; the menu is in every fence's menu"
wait_for "grep -q -F \"$line\" '$E2E_TMP/zandle.log'" 10 || fail "not logged: $(cat "$E2E_TMP/zandle.log")"

visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
read -r x y w h < <(window_geometry "$win")
before=$(visible_windows)
xdotool mousemove $((x + 60)) $((y + 15)) click 3
wait_for '[ "$(visible_windows | wc -l)" -gt "$(echo "$before" | wc -l)" ]' 10 || fail "no fence menu"
# The last entry of the fence menu is the submenu; Right opens it on its first entry.
xdotool key Up Right
wait_for '[ "$(visible_windows | wc -l)" -gt $(($(echo "$before" | wc -l) + 1)) ]' 10 || fail "no Zandle submenu"
import -window root "$E2E_TMP/no-tray-menu.png"
cp "$E2E_TMP/no-tray-menu.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-no-tray-menu.png" 2>/dev/null || true
xdotool key Return
wait_for "grep -q '\"title\": \"新围栏\"' '$(ZANDLE_DOC)'" 10 || fail "no 新围栏 saved: $(cat "$(ZANDLE_DOC)")"
wait_for '[ -n "$(fence_window 新围栏)" ]' 10 || fail "the new fence has no window"

# Opening fence menus again does not log the line again.
xdotool mousemove $((x + 60)) $((y + 15)) click 3
sleep 0.5
xdotool key Escape

# A tray that starts later gets the icon.
if command -v trayer >/dev/null; then
  start_xembed_tray
  wait_for '[ -n "$(tray_icon)" ]' 20 || fail "the tray started later shows no icon"
fi
zandle_stop
[ "$(grep -c -F "$line" "$E2E_TMP/zandle.log")" -eq 1 ] || fail "logged more than once: $(cat "$E2E_TMP/zandle.log")"
echo "PASS"
