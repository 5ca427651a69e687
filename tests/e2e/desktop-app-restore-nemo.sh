#!/usr/bin/env bash
# Hiding and showing nemo's desktop icons puts back the user's own layout: with icons on both
# monitors ('true::true'), a launch and quit of Zandle that hides them ends at 'true::true' again.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

if [ "${1:-}" != --inside ]; then
  command -v nemo-desktop >/dev/null || skip "nemo-desktop is not installed"
  [ -x "${ZANDLE_BUILD_DIR:-build}/Zandle/zandle" ] || skip "zandle was not built"
  gsettings list-keys org.nemo.desktop >/dev/null 2>&1 || skip "the org.nemo.desktop settings schema is missing"
  start_xsession 1280x800
  run_inside_desktop_user_session "$0"
  exit $?
fi

enter_desktop_user_session
state="$HOME/.local/state/Zandle/desktop-icons"
layout() { gsettings get org.nemo.desktop desktop-layout; }
nemo_up() { has_desktop_window_of nemo-desktop Nemo-desktop; }

gsettings set org.nemo.desktop desktop-layout "'true::true'"
e2e_spawn nemo-desktop
wait_for nemo_up 40 || fail "nemo-desktop did not show its desktop window"

write_document_hiding_icons
zandle_start
wait_for '[ "$(layout)" = "'"'false::false'"'" ]' 20 ||
  fail "launching with hidden icons left nemo's layout at $(layout): $(cat "$E2E_TMP/zandle.log")"
grep -qx "value='true::true'" "$state" || fail "the layout before hiding was not recorded: $(cat "$state" 2>&1)"

zandle_stop
[ "$(layout)" = "'true::true'" ] || fail "showing the icons again wrote $(layout), not the user's 'true::true'"
[ ! -e "$state" ] || fail "the record stayed after the icons came back"

echo "PASS: a hide/show cycle restores nemo's 'true::true'"
