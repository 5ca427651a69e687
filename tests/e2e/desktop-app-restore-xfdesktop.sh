#!/usr/bin/env bash
# Hiding and showing xfdesktop's icons puts back the user's own style: with style 1 (minimized
# application icons), a launch and quit of Zandle that hides them ends at style 1 again, not 2.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

if [ "${1:-}" != --inside ]; then
  command -v xfdesktop >/dev/null || skip "xfdesktop is not installed"
  command -v xfconf-query >/dev/null || skip "xfconf-query is not installed"
  [ -x "${ZANDLE_BUILD_DIR:-build}/Zandle/zandle" ] || skip "zandle was not built"
  start_xsession 1280x800
  run_inside_desktop_user_session "$0"
  exit $?
fi

enter_desktop_user_session
state="$HOME/.local/state/Zandle/desktop-icons"
style() { xfconf-query -c xfce4-desktop -p /desktop-icons/style; }
xfdesktop_up() { has_desktop_window_of xfdesktop Xfdesktop; }

xfconf-query -c xfce4-desktop -p /desktop-icons/style -n -t int -s 1 || fail "xfconf does not answer"
e2e_spawn xfdesktop
wait_for xfdesktop_up 40 || fail "xfdesktop did not show its desktop window"

write_document_hiding_icons
zandle_start
wait_for '[ "$(style)" = 0 ]' 20 || fail "launching with hidden icons left the style at $(style): $(cat "$E2E_TMP/zandle.log")"
grep -qx 'value=1' "$state" || fail "the style before hiding was not recorded: $(cat "$state" 2>&1)"

zandle_stop
[ "$(style)" = 1 ] || fail "showing the icons again wrote style $(style), not the user's 1"
[ ! -e "$state" ] || fail "the record stayed after the icons came back"

echo "PASS: a hide/show cycle restores xfdesktop's style 1"
