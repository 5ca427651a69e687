#!/usr/bin/env bash
# MATE's own pair: a fence stays on caja's desktop through marco's "show desktop", also after a
# click on that desktop, and goes back below an ordinary window afterwards. caja runs only as a
# normal user, with a session bus of its own.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"
source "$(dirname "$0")/lib/showdesktop.sh"

SD_WM=marco
if [ "${1:-}" != --inside ]; then
  for tool in marco caja wmctrl xdotool; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done
  gsettings list-keys org.mate.background >/dev/null 2>&1 || skip "the org.mate.background settings schema is missing"
  e2e_start_window_manager() { sd_start_wm; }
  start_xsession 1280x800
  wait_for_compositor
  run_inside_desktop_user_session "$0"
  exit $?
fi

enter_desktop_user_session
SD_ROOT=$(xwininfo -root | awk '/Window id:/{print $4}')
gsettings set org.mate.background show-desktop-icons true
gsettings set org.mate.background picture-filename ''
gsettings set org.mate.background color-shading-type solid
gsettings set org.mate.background primary-color '#204060'
XDG_CURRENT_DESKTOP=MATE e2e_spawn caja -n
wait_for "sd_desktop_window desktop_window >/dev/null" 40 || fail "caja did not show a managed desktop window"
SD_DESK=$(sd_desktop_window desktop_window)

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$(ZANDLE_DOC)" <<'JSON'
{
  "version": 1,
  "settings": {"hasCompletedFirstRun": true},
  "fences": [
    {"id": "5B1D2C3B-4A59-4E68-9D7C-0B1A2F3E4D51", "title": "工作", "collapsed": false,
     "frame": {"x": 500, "y": 300, "width": 400, "height": 300}, "tint": "mint",
     "source": {"kind": "items", "items": []}}
  ]
}
JSON
zandle_start
wait_for '[ -n "$(fence_window 工作)" ]' 30 || fail "the fence did not appear: $(cat "$E2E_TMP/zandle.log"; xwininfo -root -tree | grep -i -E "zandle|工作")"
SD_FENCES=("$(fence_window 工作)")
e2e_spawn xmessage -name zandle-ordinary -geometry 400x160+560+260 "an ordinary window over the fence"
wait_for '[ -n "$(xdotool search --onlyvisible --classname zandle-ordinary | head -1)" ]' 10 ||
  fail "no ordinary window"
other=$(xdotool search --onlyvisible --classname zandle-ordinary | head -1)
wait_for "sd_fences_between $other" 10 || fail "at the start: $(sd_describe "$other")"
before=$(window_geometry "${SD_FENCES[0]}")

wmctrl -k on
wait_for "sd_showing 1 && [ \"\$(sd_map_state $other)\" != IsViewable ]" 10 ||
  fail "show desktop did not hide the ordinary window"
wait_for sd_fences_between 10 || fail "while the desktop is shown: $(sd_describe)"
xdotool mousemove 100 700 click 1
wait_for sd_fences_between 10 || fail "after a click on the shown desktop: $(sd_describe)"
sd_screenshot

wmctrl -k off
wait_for "sd_showing 0 && [ \"\$(sd_map_state $other)\" = IsViewable ]" 10 || fail "the ordinary window did not come back"
wait_for "sd_fences_between $other" 10 || fail "after show desktop: $(sd_describe "$other")"
[ "$(window_geometry "${SD_FENCES[0]}")" = "$before" ] ||
  fail "the fence moved: $before -> $(window_geometry "${SD_FENCES[0]}")"
zandle_stop
echo "PASS: the fence stays on caja's desktop through marco's show desktop"
