#!/usr/bin/env bash
# Every icon on a fresh pcmanfm desktop has a position, not only the ones moved by hand. A pcmanfm
# started by someone else without the accessibility bridge gives the stored places alone (none on a
# fresh desktop) and Zandle says nothing about it; the desktop Zandle starts again when it shows the
# icons is on the accessibility bus, and every file's icon is then reported where it is drawn: a
# double-click there opens that very folder, and an icon moved by hand is reported where pcmanfm
# stores it. Runs in a session bus of its own, where the accessibility bus starts on demand.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

tool_path() { echo "${ZANDLE_BUILD_DIR:-build}/Platform/DesktopShell/zandle-desktop-shell"; }
if [ "${1:-}" != --inside ]; then
  command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
  [ -x "$(tool_path)" ] || skip "zandle-desktop-shell was not built"
  start_xsession 1280x800
  # The accessibility bus keeps its socket under the runtime folder: one of the test's own.
  run_inside_accessible_session "$0"
  exit $?
fi

desktop="$HOME/Desktop"
touch "$desktop/report.pdf" "$desktop/My Notes.txt" "$desktop/报告.txt"
mkdir "$desktop/Projects"  # a folder's icon is wider than a page's: it tells the places apart
printf '[Desktop Entry]\nType=Application\nName=Launch Me\nExec=true\n' >"$desktop/launch.desktop"
items="$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf"
all=5

# pcmanfm started by the session's own means, without the bridge.
e2e_spawn pcmanfm --desktop --profile default 2>>"$E2E_TMP/pcmanfm.log"
wait_for has_pcmanfm_desktop 15 || fail "pcmanfm did not show its desktop window"

coproc SHELL_SERVICE { exec "$(tool_path)" 2>"$E2E_TMP/service.err"; }
E2E_PIDS+=("$SHELL_SERVICE_PID")
expect_line backend
[ "$REPLY" = pcmanfm ] || fail "start-up chose '$REPLY', not pcmanfm"
read_positions
[ "${#POSITIONS[@]}" = 0 ] || fail "a fresh desktop without the bridge gave places: ${POSITIONS[*]}"
! grep -q 'Zandle' "$E2E_TMP/service.err" || fail "reading without the bridge logged: $(cat "$E2E_TMP/service.err")"

# Showing the icons again starts pcmanfm's desktop the way Zandle does.
ask hide done
ask show done
has_pcmanfm_desktop || fail "showing the icons did not bring pcmanfm's desktop back"
for id in $(pcmanfm_desktop_windows); do
  pid=$(xprop -id "$id" _NET_WM_PID | sed -n 's/.* = //p')
  [ -n "$pid" ] && E2E_PIDS+=("$pid")
  tr '\0' '\n' <"/proc/$pid/environ" | grep -x 'GTK_MODULES=gail:atk-bridge' >/dev/null ||
    fail "the desktop Zandle started runs without the accessibility bridge"
done
! grep -v '^\[\*\]' "$items" 2>/dev/null | grep '^\[' >/dev/null || fail "pcmanfm stored places although no icon was moved: $(cat "$items")"

# Every file, none of them ever moved, is reported where its icon is drawn.
expect_icons_drawn_where_read 40 "$all" "$desktop/Projects"
# "x y" of the position reported for path $1.
position_of() {
  local position px py path
  for position in "${POSITIONS[@]}"; do
    read -r px py path <<<"$position"
    [ "$path" = "$1" ] && { echo "$px $py"; return 0; }
  done
  return 1
}
for name in report.pdf "My Notes.txt" 报告.txt Projects launch.desktop; do
  position_of "$desktop/$name" >/dev/null || fail "no position for $name: ${POSITIONS[*]}"
done
shot="$E2E_TMP/every-icon.png"
import -window root "$shot"

# Moved by hand, an icon is reported exactly where pcmanfm stores it (its item's corner + (58, 31)).
read -r x y < <(position_of "$desktop/My Notes.txt")
drag_pointer "$x" "$y" $((x + 500)) $((y + 200))
# A click on empty desktop ends the selection, which would cover the icon's surroundings.
xdotool mousemove 1200 760 click 1
stored() { grep -A2 -F '[My Notes.txt]' "$items" 2>/dev/null | grep '^y=' >/dev/null; }
wait_for stored 10 || fail "pcmanfm did not store the moved icon's place"
stored_x=$(grep -A2 -F '[My Notes.txt]' "$items" | sed -n 's/^x=//p')
stored_y=$(grep -A2 -F '[My Notes.txt]' "$items" | sed -n 's/^y=//p')
moved_where_stored() {
  read_positions
  [ "$(position_of "$desktop/My Notes.txt")" = "$((stored_x + 58)) $((stored_y + 31))" ]
}
wait_for moved_where_stored 10 ||
  fail "the moved icon is reported at $(position_of "$desktop/My Notes.txt"), stored at $stored_x,$stored_y"
expect_icons_drawn_where_read 10 "$all" "$desktop/Projects"

# A double-click at the folder's reported point opens that folder.
read -r x y < <(position_of "$desktop/Projects")
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
wait_for "xdotool search --onlyvisible --name '^Projects\$'" 15 ||
  fail "a double-click at Projects' position ($x, $y) did not open it"
wmctrl -c Projects || true

echo "PASS: every pcmanfm desktop icon is reported where it is drawn"
