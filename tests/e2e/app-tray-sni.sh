#!/usr/bin/env bash
# The tray icon under a StatusNotifierItem host (xfce4-panel's status tray on a private session
# bus): the item is registered, a left click opens the menu, and "新建空围栏" chosen with the
# keyboard adds a fence "新围栏".
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/tray.sh"
require_status_notifier_host
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1024x768
wait_for_compositor

start_status_notifier_host

zandle_start
wait_for "grep -q '\"hasCompletedFirstRun\": true' '$(ZANDLE_DOC)'" 30 || fail "no saved first-run document"
wait_for 'watcher_items | grep StatusNotifierItem >/dev/null' 20 || fail "Zandle registered no StatusNotifierItem"
! grep -q 'no system tray' "$E2E_TMP/zandle.log" || fail "reported no tray although a host runs"

# The panel shows the item as its only icon, at its left end.
read -r px py pw ph < <(status_panel_geometry)
[ -n "$ph" ] || fail "no panel window"
wait_for status_icon_drawn 20 || fail "the icon is not drawn in the panel"

visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
before=$(visible_windows)
xdotool mousemove $((px + 12)) $((py + ph / 2)) click 1
wait_for '[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]' 10 || fail "a left click opened no menu"
menu=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
import -window root "$E2E_TMP/sni-menu.png"
cp "$E2E_TMP/sni-menu.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-sni-menu.png" 2>/dev/null || true
xdotool key Down Return
wait_for "! visible_windows | grep -x $menu >/dev/null" 10 || fail "the menu stayed open"
wait_for "grep -q '\"title\": \"新围栏\"' '$(ZANDLE_DOC)'" 10 || fail "no 新围栏 saved: $(cat "$(ZANDLE_DOC)")"

# A right click shows the same menu as the host draws it from the exported entries.
all_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort || true; }
before=$(all_windows)
xdotool mousemove $((px + 12)) $((py + ph / 2)) click 3
wait_for '[ -n "$(comm -13 <(echo "$before") <(all_windows))" ]' 10 || fail "a right click opened no menu"
sleep 0.5
import -window root "$E2E_TMP/sni-host-menu.png"
cp "$E2E_TMP/sni-host-menu.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-sni-host-menu.png" 2>/dev/null || true
xdotool key Down Return
wait_for "[ \"\$(grep -c '\"title\": \"新围栏\"' '$(ZANDLE_DOC)')\" -eq 2 ]" 10 || fail "the host's menu made no second 新围栏"
zandle_stop
echo "PASS"
