#!/usr/bin/env bash
# Where the folder chooser opens: "新建文件夹门户…" opens it on the Desktop (accepting it at once
# makes a portal onto the Desktop), and "改绑其他文件夹…" opens it in the folder the portal mirrors
# now, found where it was moved to (accepting it at once keeps the portal where it is).
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/tray.sh"
command -v trayer >/dev/null || skip "trayer is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1280x1024
wait_for_compositor
start_xembed_tray

zandle_start
wait_for "grep -q '\"fallbackPath\": \"$HOME/Desktop\"' '$(ZANDLE_DOC)'" 30 || fail "no first-run Desktop portal"
wait_for '[ -n "$(tray_icon)" ]' 20 || fail "no tray icon: $(cat "$E2E_TMP/zandle.log")"

visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
new_window() { comm -13 <(echo "$1") <(visible_windows) | head -1; }
# Opens a menu with the pointer action $@ and waits for its window.
open_menu() {
  local before; before=$(visible_windows)
  xdotool "$@"
  wait_for '[ -n "$(new_window "$before")" ]' 10 || fail "no menu opened"
}
# Zandle's visible dialog windows (the folder chooser).
dialogs() {
  local w
  for w in $(visible_windows); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep _NET_WM_WINDOW_TYPE_DIALOG >/dev/null && echo "$w"
  done
  return 0
}
# Chooses with the keys $1 in the menu just opened, waits for the folder chooser, shows it in a
# screenshot named $2, and accepts it as it opened.
accept_chooser_as_opened() {
  local chooser
  xdotool key $1
  wait_for '[ -n "$(dialogs)" ]' 10 || fail "no folder chooser opened"
  chooser=$(dialogs | head -1)
  import -window root "$E2E_TMP/$2.png"
  cp "$E2E_TMP/$2.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-$2.png" 2>/dev/null || true
  xdotool windowactivate --sync "$chooser" key Return
  wait_for '[ -z "$(dialogs)" ]' 10 || fail "the chooser did not close on Return"
}
portal_count() { grep -c "\"fallbackPath\": \"$1\"" "$(ZANDLE_DOC)" || true; }

# "新建文件夹门户…" is the third entry of the tray menu.
read -r ix iy iw ih < <(window_geometry "$(tray_icon)")
open_menu mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
accept_chooser_as_opened "Down Down Down Return" chooser-new-portal
wait_for "[ \"\$(portal_count '$HOME/Desktop')\" -eq 2 ]" 10 ||
  fail "the new portal is not onto the Desktop: $(grep -e fallbackPath -e title "$(ZANDLE_DOC)")"

# Both portals follow their folder to its new place.
mkdir -p "$HOME/Archive"
mv "$HOME/Desktop" "$HOME/Archive/Old Desktop"
wait_for "[ \"\$(portal_count '$HOME/Archive/Old Desktop')\" -eq 2 ]" 30 ||
  fail "the portals did not follow their folder: $(grep fallbackPath "$(ZANDLE_DOC)")"

# "改绑其他文件夹…" in the 桌面 fence's menu (the seventh entry) opens in that folder.
read -r fx fy fw fh < <(window_geometry "$(fence_window 桌面)")
open_menu mousemove $((fx + 60)) $((fy + 15)) click 3
accept_chooser_as_opened "Down Down Down Down Down Down Down Return" chooser-rebind
zandle_stop  # saves at once
[ "$(portal_count "$HOME/Archive/Old Desktop")" -eq 2 ] ||
  fail "rebinding as opened moved the portal: $(grep fallbackPath "$(ZANDLE_DOC)")"
echo "PASS"
