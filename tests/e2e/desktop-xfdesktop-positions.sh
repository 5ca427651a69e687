#!/usr/bin/env bash
# xfdesktop's icon positions as Zandle reads them are where xfdesktop draws the icons: the centre
# of each icon image on screen, read from the icon file xfdesktop keeps for the current work area.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

tool_path() { echo "${ZANDLE_BUILD_DIR:-build}/Platform/DesktopShell/zandle-desktop-shell"; }
if [ "${1:-}" != --inside ]; then
  command -v xfdesktop >/dev/null || skip "xfdesktop is not installed"
  command -v xfconf-query >/dev/null || skip "xfconf-query is not installed"
  [ -x "$(tool_path)" ] || skip "zandle-desktop-shell was not built"
  start_xsession 1280x800
  run_inside_desktop_user_session "$0"
  exit $?
fi

enter_desktop_user_session
desktop="$HOME/Desktop"
touch "$desktop/report.pdf" "$desktop/My Notes.txt"
mkdir "$desktop/Projects"  # a folder's icon is wider than a page's: it tells the places apart
q() { xfconf-query -c xfce4-desktop "$@"; }
# A plain background, and the desktop folder's files alone.
for ws in 0 1 2 3; do
  q -p "/backdrop/screen0/monitorscreen/workspace$ws/image-style" -n -t int -s 0
  q -p "/backdrop/screen0/monitorscreen/workspace$ws/color-style" -n -t int -s 0
done
for icon in home filesystem trash removable; do q -p "/desktop-icons/file-icons/show-$icon" -n -t bool -s false; done

e2e_spawn xfdesktop
placed() { [ "$(grep -c "^\[$desktop/" "$XDG_CONFIG_HOME/xfce4/desktop/icons.screen.latest.rc" 2>/dev/null)" = 3 ]; }
wait_for placed 40 || fail "xfdesktop did not record the places of the three desktop files"

start_shell_service "$(tool_path)"
expect_line backend
[ "$REPLY" = xfdesktop ] || fail "start-up chose '$REPLY', not xfdesktop"

expect_icons_drawn_where_read 20 3 "$desktop/Projects"

# Moved by hand, the folder is reported where it now is, and the others stay where they are drawn.
folder_at() {
  local position px py path
  for position in "${POSITIONS[@]}"; do
    read -r px py path <<<"$position"
    [ "$path" = "$desktop/Projects" ] && { printf '%.0f %.0f\n' "$px" "$py"; return 0; }
  done
  return 1
}
read -r x y < <(folder_at)
drag_pointer "$x" "$y" $((x + 400)) $((y + 250))
xdotool mousemove 1200 760 click 1  # ends the selection, which would cover the icon's surroundings
moved_away() {
  local now_x now_y
  read_positions
  read -r now_x now_y < <(folder_at) && [ $((now_x - x)) -gt 200 ] && [ $((now_y - y)) -gt 100 ]
}
wait_for moved_away 15 || fail "the folder moved by hand is still reported near ($x, $y): ${POSITIONS[*]}"
expect_icons_drawn_where_read 20 3 "$desktop/Projects"

echo "PASS: xfdesktop positions match the icons on screen"
