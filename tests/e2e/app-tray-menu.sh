#!/usr/bin/env bash
# The tray icon beside a real XEmbed tray (trayer): a click opens the menu, "新建空围栏" chosen with
# the keyboard adds a fence "新围栏" to the saved document, "退出 Zandle" saves and ends the process.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/tray.sh"
command -v trayer >/dev/null || skip "trayer is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1024x768
wait_for_compositor

start_xembed_tray

zandle_start
wait_for "grep -q '\"hasCompletedFirstRun\": true' '$(ZANDLE_DOC)'" 30 || fail "no saved first-run document"

wait_for '[ -n "$(tray_icon)" ]' 20 || fail "no tray icon: $(cat "$E2E_TMP/zandle.log")"
icon=$(tray_icon)
read -r ix iy iw ih < <(window_geometry "$icon")
[ "$iy" -lt 32 ] && [ "$ix" -gt 900 ] || fail "the icon is not in the tray at the top right: $ix $iy $iw $ih"
! grep -q 'no system tray' "$E2E_TMP/zandle.log" || fail "reported no tray although trayer runs"

visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
# Clicks the icon with button $1 and sets `menu` to the window that opened.
open_menu() {
  local before; before=$(visible_windows)
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click "$1"
  wait_for '[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]' 10 || return 1
  menu=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
}
menu_closed() { ! visible_windows | grep -x "$menu" >/dev/null; }

# A left click opens the menu.
open_menu 1 || fail "a left click on the icon opened no menu"
import -window root "$E2E_TMP/menu.png"
cp "$E2E_TMP/menu.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-tray-menu.png" 2>/dev/null || true
# The first entry is highlighted by Down and chosen by Return.
xdotool key Down Return
wait_for menu_closed 10 || fail "the menu stayed open"
wait_for "grep -q '\"title\": \"新围栏\"' '$(ZANDLE_DOC)'" 10 || fail "no 新围栏 saved: $(cat "$(ZANDLE_DOC)")"
wait_for '[ -n "$(fence_window 新围栏)" ]' 10 || fail "the new fence has no window"

# "关于 Zandle", the entry above the last, opens the About window with the document's path.
open_menu 1 || fail "the menu did not open again"
xdotool key Up Up Return
wait_for "xdotool search --onlyvisible --name '^关于 Zandle\$'" 10 || fail "no About window"
about=$(xdotool search --onlyvisible --name '^关于 Zandle$' | head -1)
import -window root "$E2E_TMP/about.png"
cp "$E2E_TMP/about.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-about.png" 2>/dev/null || true
xdotool windowactivate --sync "$about" key Escape 2>/dev/null || xdotool windowclose "$about"
wait_for "! xdotool search --onlyvisible --name '^关于 Zandle\$'" 10 || fail "the About window did not close"

# The right click opens the same menu; Up wraps to the last entry, "退出 Zandle".
open_menu 3 || fail "a right click on the icon opened no menu"
xdotool key Up Return
rc=0
for ((i = 0; i < 100; i++)); do kill -0 "$ZANDLE_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$ZANDLE_PID" 2>/dev/null && fail "退出 Zandle did not end the process"
wait "$ZANDLE_PID" || rc=$?
[ "$rc" -eq 0 ] || fail "zandle exited with $rc: $(cat "$E2E_TMP/zandle.log")"
[ "$(grep -c '"title": "新围栏"' "$(ZANDLE_DOC)")" -eq 1 ] || fail "the saved document lost the fence"
echo "PASS"
