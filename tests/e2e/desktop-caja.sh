#!/usr/bin/env bash
# The desktop shell service against caja (MATE) drawing the desktop: chosen from its desktop window,
# its icons switched through gsettings, and every icon's place read from gio metadata as the centre
# of the icon image caja draws, for icons placed by hand and for one caja placed itself. caja runs
# only as a normal user, with a session bus of its own.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

tool_path() { echo "${ZANDLE_BUILD_DIR:-build}/Platform/DesktopShell/zandle-desktop-shell"; }
if [ "${1:-}" != --inside ]; then
  command -v caja >/dev/null || skip "caja is not installed"
  command -v gio >/dev/null || skip "gio is not installed"
  gsettings list-keys org.mate.background >/dev/null 2>&1 || skip "the org.mate.background settings schema is missing"
  [ -x "$(tool_path)" ] || skip "zandle-desktop-shell was not built"
  start_xsession 1280x800
  run_inside_desktop_user_session "$0"
  exit $?
fi

enter_desktop_user_session
desktop="$HOME/Desktop"
touch "$desktop/report.pdf" "$desktop/My Notes.txt"
# A plain background and the desktop folder's files alone.
gsettings set org.mate.background show-desktop-icons true
gsettings set org.mate.background picture-filename ''
gsettings set org.mate.background color-shading-type solid
gsettings set org.mate.background primary-color '#204060'
for icon in computer home trash volumes network; do
  gsettings set org.mate.caja.desktop "$icon-icon-visible" false 2>/dev/null || true
done
# caja reads icon places when it starts; set them through gio (it keeps every icon's place).
gio set "$desktop/report.pdf" metadata::caja-icon-position "400,300" || skip "gio metadata is not available"
gio set "$desktop/My Notes.txt" metadata::caja-icon-position "600,300"
# Never placed by anyone: caja finds it a place of its own.
touch "$desktop/Never Moved.txt"

XDG_CURRENT_DESKTOP=MATE e2e_spawn caja -n
caja_up() { has_desktop_window_of desktop_window Caja; }
wait_for caja_up 40 || fail "caja did not show its desktop window"

start_shell_service "$(tool_path)"
expect_line backend
[ "$REPLY" = caja ] || fail "start-up chose '$REPLY', not caja"
ask hidden hidden
[ "$REPLY" = false ] || fail "icons read as hidden while caja draws them"

# The stored top-left corners of 48-pixel icon images come back as their centres, and the icon
# caja placed itself is reported too ...
fresh=
all_reported() {
  read_positions
  local listed
  listed=$(printf '%s\n' "${POSITIONS[@]}")
  [ "${#POSITIONS[@]}" = 3 ] && grep -qxF "424 324 $desktop/report.pdf" <<<"$listed" &&
    grep -qxF "624 324 $desktop/My Notes.txt" <<<"$listed" &&
    fresh=$(grep -F " $desktop/Never Moved.txt" <<<"$listed" | grep -x '[-0-9.]* [-0-9.]* .*')
}
wait_for all_reported 20 || fail "not every icon is reported: ${POSITIONS[*]}"
read -r fresh_x fresh_y _ <<<"$fresh"
# ... which is where caja draws them.
shot="$E2E_TMP/desktop.png"
all_drawn() {
  import -window root "$shot" && icon_centred_at 424 324 "$shot" && icon_centred_at 624 324 "$shot" &&
    icon_centred_at "$fresh_x" "$fresh_y" "$shot"
}
wait_for all_drawn 10 || { all_drawn || fail "an icon image is not centred where its position was read: $ICON_FOUND"; }

ask hide done
[ "$(gsettings get org.mate.background show-desktop-icons)" = false ] || fail "hiding did not switch caja's setting"
ask hidden hidden
[ "$REPLY" = true ] || fail "icons do not read as hidden after hiding"
ask show done
ask hidden hidden
[ "$REPLY" = false ] || fail "icons read as hidden after showing them"
wait_for caja_up 20 || fail "showing the icons did not bring caja's desktop back"

echo "PASS: caja desktop shell"
