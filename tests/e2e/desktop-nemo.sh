#!/usr/bin/env bash
# The desktop shell service against nemo-desktop: chosen from its desktop window, and every icon's
# place, which nemo keeps as gio metadata, read as the centre of the icon image nemo draws. nemo
# runs only as a normal user, with a session bus of its own.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

tool_path() { echo "${ZANDLE_BUILD_DIR:-build}/Platform/DesktopShell/zandle-desktop-shell"; }
if [ "${1:-}" != --inside ]; then
  command -v nemo-desktop >/dev/null || skip "nemo-desktop is not installed"
  gsettings list-keys org.nemo.desktop >/dev/null 2>&1 || skip "the org.nemo.desktop settings schema is missing"
  [ -x "$(tool_path)" ] || skip "zandle-desktop-shell was not built"
  start_xsession 1280x800
  run_inside_desktop_user_session "$0"
  exit $?
fi

enter_desktop_user_session
desktop="$HOME/Desktop"
touch "$desktop/report.pdf" "$desktop/My Notes.txt"
mkdir "$desktop/Projects"  # a folder's icon is wider than a page's: it tells the places apart
gsettings set org.nemo.desktop desktop-layout "'true::false'"
for icon in computer home trash volumes network; do
  gsettings set org.nemo.desktop "$icon-icon-visible" false 2>/dev/null || true
done

e2e_spawn nemo-desktop
wait_for "has_desktop_window_of nemo-desktop Nemo-desktop" 40 || fail "nemo-desktop did not show its desktop window"

start_shell_service "$(tool_path)"
expect_line backend
[ "$REPLY" = nemo ] || fail "start-up chose '$REPLY', not nemo"

expect_icons_drawn_where_read 20 3 "$desktop/Projects"

echo "PASS: nemo positions match the icons on screen"
