#!/usr/bin/env bash
# The clean desktop survives Zandle being killed with caja drawing the desktop: caja takes its
# desktop window away while its icons are off, so after kill -9 and a new start only Zandle's own
# record says to switch caja's icons back on, which quitting the new instance does.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

if [ "${1:-}" != --inside ]; then
  command -v caja >/dev/null || skip "caja is not installed"
  [ -x "${ZANDLE_BUILD_DIR:-build}/Zandle/zandle" ] || skip "zandle was not built"
  gsettings list-keys org.mate.background >/dev/null 2>&1 || skip "the org.mate.background settings schema is missing"
  start_xsession 1280x800
  run_inside_desktop_user_session "$0"
  exit $?
fi

enter_desktop_user_session
state="$HOME/.local/state/Zandle/desktop-icons"
caja_up() { has_desktop_window_of desktop_window Caja; }
icons_setting() { gsettings get org.mate.background show-desktop-icons; }

gsettings set org.mate.background show-desktop-icons true
XDG_CURRENT_DESKTOP=MATE e2e_spawn caja -n
wait_for caja_up 40 || fail "caja did not show its desktop window"

write_document_hiding_icons
zandle_start
wait_for '! caja_up' 20 || fail "launching with hidden icons left caja's desktop: $(cat "$E2E_TMP/zandle.log")"
[ "$(icons_setting)" = false ] || fail "caja's icons setting reads $(icons_setting) while hidden"
grep -qx 'backend=caja' "$state" || fail "no record of the hidden caja icons in $state"

kill -9 "$ZANDLE_PID"
wait "$ZANDLE_PID" 2>/dev/null || true

zandle_start
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the restarted Zandle showed no fence: $(cat "$E2E_TMP/zandle.log")"
! caja_up || fail "the restart brought caja's icons back although they are to stay hidden"

zandle_stop
[ "$(icons_setting)" = true ] || fail "quitting the restarted Zandle left caja's icons setting at $(icons_setting)"
wait_for caja_up 20 || fail "quitting the restarted Zandle did not bring caja's desktop back"
[ ! -e "$state" ] || fail "the record stayed after the icons came back: $(cat "$state")"

echo "PASS: the clean desktop with caja survives kill -9, and quitting brings the desktop back"
