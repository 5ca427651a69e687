#!/usr/bin/env bash
# "设置…" in the tray menu (and "更多外观设置…" in a fence's menu) opens the settings window "Zandle 设置" at 560 × 700, centred, and only
# one of it; switching "开机自动启动" on writes an autostart entry that desktop-file-validate accepts.
# The window is shown with two fences and two layout snapshots (screenshot for the README).
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/tray.sh"
command -v trayer >/dev/null || skip "trayer is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v desktop-file-validate >/dev/null || skip "desktop-file-validate is not installed"
start_xsession 1280x1024
wait_for_compositor

start_xembed_tray

zandle_start
wait_for "grep -q '\"hasCompletedFirstRun\": true' '$(ZANDLE_DOC)'" 30 || fail "no saved first-run document"

wait_for '[ -n "$(tray_icon)" ]' 20 || fail "no tray icon: $(cat "$E2E_TMP/zandle.log")"
read -r ix iy iw ih < <(window_geometry "$(tray_icon)")
visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
# Opens the tray menu with a click, types the keys $@ into it and waits for it to close.
menu_keys() {
  local before menu; before=$(visible_windows)
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  wait_for '[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]' 10 || fail "the tray menu did not open"
  menu=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
  xdotool key "$@"
  wait_for "! visible_windows | grep -x '$menu' >/dev/null" 10 || fail "the tray menu stayed open after $*"
}
snapshot_count() { grep -c '"zIndexes"' "$(ZANDLE_DOC)" || true; }

# A second fence beside the first-run "桌面", and two snapshots from the "布局快照" submenu.
menu_keys Down Return
wait_for "grep -q '\"title\": \"新围栏\"' '$(ZANDLE_DOC)'" 10 || fail "no 新围栏 saved"
for n in 1 2; do
  menu_keys Down Down Down Down Down Down Down Right Return
  wait_for "[ \"\$(snapshot_count)\" -ge $n ]" 10 || fail "snapshot $n was not saved: $(cat "$(ZANDLE_DOC)")"
done

settings_windows() { xdotool search --onlyvisible --name '^Zandle 设置$' 2>/dev/null || true; }
# "设置…" is the third entry from the bottom.
menu_keys Up Up Up Return
wait_for '[ -n "$(settings_windows)" ]' 10 || fail "no settings window: $(cat "$E2E_TMP/zandle.log")"
win=$(settings_windows | head -1)
read -r wx wy ww wh < <(window_geometry "$win")
[ "$ww" -eq 560 ] && [ "$wh" -eq 700 ] || fail "the settings window is ${ww}x${wh}, not 560x700"
cx=$((wx + ww / 2)) cy=$((wy + wh / 2))
[ "${cx#-}" -ge 600 ] && [ "$cx" -le 680 ] && [ "$cy" -ge 472 ] && [ "$cy" -le 552 ] ||
  fail "the settings window is not centred: its centre is at $cx,$cy"

# Asking again brings the same window forward instead of a second one.
menu_keys Up Up Up Return
wait_for "settings_windows | grep -x \"\$(xdotool getactivewindow)\" >/dev/null" 10 || fail "the settings window did not come forward"
[ "$(settings_windows | wc -l)" -eq 1 ] || fail "a second settings window opened"

# The window's top, then its end (scrolled with the wheel in the margin, where no slider is).
xdotool mousemove 0 1023
import -window root "$E2E_TMP/settings.png"
import -window "$win" "$E2E_TMP/settings-top.png"
xdotool mousemove $((wx + 6)) $((wy + wh / 2)) click --repeat 30 --delay 20 5
import -window "$win" "$E2E_TMP/settings-end.png"
convert "$E2E_TMP/settings-top.png" "$E2E_TMP/settings-end.png" +append "$E2E_TMP/settings-both.png"
cp "$E2E_TMP/settings-both.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-settings.png" 2>/dev/null || true

# The window opens with "开机自动启动" focused: Space switches it on.
autostart="$XDG_CONFIG_HOME/autostart/zandle.desktop"
[ ! -e "$autostart" ] || fail "an autostart entry exists before the switch was turned on"
xdotool windowactivate --sync "$win" key space
wait_for "[ -f '$autostart' ]" 10 || fail "switching 开机自动启动 on wrote no autostart entry (focus $(xdotool getwindowfocus) win $win): $(cat "$E2E_TMP/zandle.log"); $(ls -la "$XDG_CONFIG_HOME")"
desktop-file-validate "$autostart" || fail "desktop-file-validate rejects the entry: $(cat "$autostart")"
grep -q "^Exec=.*$(readlink -f "$ZANDLE_BIN")" "$autostart" || fail "the entry does not run this binary: $(cat "$autostart")"
wait_for "grep -q '\"launchAtLogin\": true' '$(ZANDLE_DOC)'" 10 || fail "the choice was not saved"

# Off again removes it.
xdotool windowactivate --sync "$win" key space
wait_for "[ ! -e '$autostart' ]" 10 || fail "switching 开机自动启动 off left the entry"
wait_for "grep -q '\"launchAtLogin\": false' '$(ZANDLE_DOC)'" 10 || fail "the second choice was not saved"

# Tab reaches the icon-size slider; one step to the right is the next size, 68.
xdotool windowactivate --sync "$win" key Tab Right
wait_for "grep -q '\"globalIconSize\": 68' '$(ZANDLE_DOC)'" 10 || fail "the icon-size slider did not step to 68"

# Closing and asking again builds a fresh window.
wmctrl -i -c "$win"
wait_for '[ -z "$(settings_windows)" ]' 10 || fail "the settings window did not close"
menu_keys Up Up Up Return
wait_for '[ -n "$(settings_windows)" ]' 10 || fail "the settings window did not open again"
wmctrl -i -c "$(settings_windows | head -1)"
wait_for '[ -z "$(settings_windows)" ]' 10 || fail "the settings window did not close again"

# A fence's menu: 外观 → 更多外观设置… opens it too.
fence=$(fence_window 新围栏)
[ -n "$fence" ] || fail "no window for 新围栏"
read -r fx fy fw fh < <(window_geometry "$fence")
before=$(visible_windows)
xdotool mousemove $((fx + 60)) $((fy + 15)) click 3
wait_for '[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]' 10 || fail "no fence menu"
xdotool key Down Down Down Down Down Right Down Down Down Return
wait_for '[ -n "$(settings_windows)" ]' 10 || fail "更多外观设置… opened no settings window"

zandle_stop
echo "PASS"
