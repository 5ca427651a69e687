#!/usr/bin/env bash
# From the settings window, opened through a fence's menu: "隐藏桌面真实图标" switches the real
# desktop file manager's icons off and on again (pcmanfm), and a fence's opacity slider changes
# that fence's stored opacity.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"
command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1280x1024
wait_for_compositor

e2e_spawn pcmanfm --desktop --profile default
wait_for has_pcmanfm_desktop 15 || fail "pcmanfm did not show its desktop window"

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$(ZANDLE_DOC)" <<'DOC'
{"version": 1, "settings": {"hasCompletedFirstRun": true}, "fences": [
 {"id": "0A000000-0000-4000-8000-00000000000A", "title": "A", "collapsed": false, "zIndex": 1,
  "frame": {"x": 100, "y": 600, "width": 400, "height": 300}, "source": {"kind": "items", "items": []}}]}
DOC
zandle_start
wait_for '[ -n "$(fence_window A)" ]' 30 || fail "fence A did not appear: $(cat "$E2E_TMP/zandle.log")"
read -r fx fy fw fh < <(window_geometry "$(fence_window A)")

visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
settings_windows() { xdotool search --onlyvisible --name '^Zandle 设置$' 2>/dev/null || true; }
before=$(visible_windows)
xdotool mousemove $((fx + 60)) $((fy + 15)) click 3
wait_for '[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]' 10 || fail "no fence menu"
# 外观 is the fifth entry; 更多外观设置… the fourth of its submenu.
xdotool key Down Down Down Down Down Right Down Down Down Return
wait_for '[ -n "$(settings_windows)" ]' 10 || fail "更多外观设置… opened no settings window"
win=$(settings_windows | head -1)

# The keyboard starts at "开机自动启动"; the icon-size slider, then "隐藏桌面真实图标".
xdotool windowactivate --sync "$win" key Tab Tab space
wait_for '! has_pcmanfm_desktop' 20 || fail "the switch left pcmanfm's desktop icons on: $(cat "$E2E_TMP/zandle.log")"
wait_for "grep -q '\"hideRealDesktopIcons\": true' '$(ZANDLE_DOC)'" 10 || fail "hiding was not saved"
xdotool windowactivate --sync "$win" key space
wait_for has_pcmanfm_desktop 20 || fail "switching back did not bring pcmanfm's desktop back"
wait_for "grep -q '\"hideRealDesktopIcons\": false' '$(ZANDLE_DOC)'" 10 || fail "showing was not saved"

# On past "双击空白桌面…" to fence A's opacity slider: one key step (1 %) down from 100 %.
xdotool windowactivate --sync "$win" key Tab Tab Left
wait_for "grep -q '\"opacity\": 0.99,' '$(ZANDLE_DOC)'" 10 ||
  fail "the opacity slider did not reach the fence: $(grep opacity "$(ZANDLE_DOC)")"

zandle_stop
# pcmanfm was started again by Zandle and runs on its own: end it with the session.
for id in $(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ,); do
  pid=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
  [ -n "$pid" ] && E2E_PIDS+=("$pid")
done
echo "PASS"
