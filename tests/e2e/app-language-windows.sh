#!/usr/bin/env bash
# Zandle's windows speak the locale's language, read back from the accessibility bus as a screen
# reader would: started fresh under LANG=en_US.UTF-8 and under LANG=zh_CN.UTF-8, the first-run
# portal and a new fence are named in that language, the item menu offers to show the file in the
# file manager and to move it to the Trash, the folder chooser's title and buttons, and the
# settings window's title and sections are in that language too. Screenshots of the menu, the
# chooser and the settings window are kept (zandle-language-<what>-<language>.png).
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"
source "$(dirname "$0")/lib/tray.sh"

if [ "${1:-}" != --inside ]; then
  command -v trayer >/dev/null || skip "trayer is not installed"
  command -v xdotool >/dev/null || skip "xdotool is not installed"
  command -v import >/dev/null || skip "imagemagick is not installed"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
  [ -x "$ZANDLE_BIN" ] || skip "zandle was not built"
  start_xsession 1280x1024
  run_inside_accessible_session "$0"
  exit $?
fi

wait_for_compositor
start_xembed_tray
# Qt shows its widgets on the accessibility bus without asking whether a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
names() { /usr/bin/python3 "$(dirname "$0")/lib/accessible-names.py" "$ZANDLE_PID"; }
has_name() { names | grep -qxF "$1"; }
# Whether some object of any role is named $1.
has_named() { names | cut -f2- | grep -qxF "$1"; }
zandle_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
new_window() { comm -13 <(echo "$1") <(zandle_windows) | head -1; }
# Runs the pointer action $@ and waits for the menu it opens; its id is in MENU.
open_menu() {
  local before; before=$(zandle_windows)
  xdotool "$@"
  wait_for '[ -n "$(new_window "$before")" ]' 10 || fail "no menu opened"
  MENU=$(new_window "$before")
}
shot() {
  import -window "$1" "$E2E_TMP/$2.png"
  cp "$E2E_TMP/$2.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-language-$2.png" 2>/dev/null || true
}

# Starts Zandle afresh in the locale $1 (screenshots end in -$2) and checks its windows against
# the texts that follow: first-run portal, new fence, item menu rows (2), chooser title and
# buttons (3), settings title and two of its texts.
check_language() {
  ZANDLE_LANG=$1
  local lang=$2 portal=$3 fence=$4 reveal=$5 trash=$6 chooser=$7 choose=$8 cancel=$9
  local settings=${10} switch=${11} heading=${12}
  rm -rf "$XDG_DATA_HOME/Zandle"
  zandle_start
  wait_for '[ -n "$(fence_window "$portal")" ]' 30 || fail "$1: no first-run portal \"$portal\": $(cat "$E2E_TMP/zandle.log")"
  wait_for "grep -qF '\"title\": \"$portal\"' '$(ZANDLE_DOC)'" 10 || fail "$1: the portal is not saved as \"$portal\""
  wait_for '[ -n "$(tray_icon)" ]' 20 || fail "no tray icon: $(cat "$E2E_TMP/zandle.log")"
  wait_for 'has_named "$portal"' 20 || fail "$1: Zandle is not on the accessibility bus: $(names | head)"

  # "New Empty Fence", the first row of the tray menu.
  read -r ix iy iw ih < <(window_geometry "$(tray_icon)")
  open_menu mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  xdotool key Down Return
  wait_for '[ -n "$(fence_window "$fence")" ]' 10 || fail "$1: no new fence titled \"$fence\""
  wait_for "grep -qF '\"title\": \"$fence\"' '$(ZANDLE_DOC)'" 10 ||
    fail "$1: the new fence is not saved as \"$fence\""

  # The item menu of the file in the portal (its icon is at 33..97, 44..108 in the fence). Its
  # rows are heard as the arrow keys go through them.
  /usr/bin/python3 "$(dirname "$0")/lib/accessible-focus.py" "$ZANDLE_PID" >"$E2E_TMP/heard-$lang" 2>&1 &
  local listener=$!
  E2E_PIDS+=("$listener")
  sleep 1
  read -r px py pw ph < <(window_geometry "$(fence_window "$portal")")
  open_menu mousemove $((px + 65)) $((py + 76)) click 3
  xdotool key Down Down Down
  wait_for "grep -qxF 'menu item	$trash' '$E2E_TMP/heard-$lang'" 10 ||
    fail "$1: \"$trash\" was not heard in the item menu: $(cat "$E2E_TMP/heard-$lang")"
  grep -qxF "menu item	$reveal" "$E2E_TMP/heard-$lang" ||
    fail "$1: \"$reveal\" was not heard in the item menu: $(cat "$E2E_TMP/heard-$lang")"
  shot "$MENU" "item-menu-$lang"
  xdotool key Escape
  kill "$listener" 2>/dev/null || true

  # "New Folder Portal…", the third row of the tray menu, opens the folder chooser; Escape
  # cancels it.
  open_menu mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  xdotool key Down Down Down Return
  wait_for '[ -n "$(xdotool search --onlyvisible --name "^$chooser\$" 2>/dev/null)" ]' 10 ||
    fail "$1: no folder chooser titled \"$chooser\": $(names | grep -e frame -e dialog)"
  wait_for 'has_name "push button	$choose"' 10 || fail "$1: the chooser has no \"$choose\" button: $(names | grep 'push button')"
  wait_for 'has_name "push button	$cancel"' 10 || fail "$1: the chooser has no \"$cancel\" button: $(names | grep 'push button')"
  shot "$(xdotool search --onlyvisible --name "^$chooser\$" | head -1)" "chooser-$lang"
  xdotool key Escape
  wait_for '[ -z "$(xdotool search --onlyvisible --name "^$chooser\$" 2>/dev/null)" ]' 10 || fail "$1: the chooser stayed open"

  # "Settings…", the third row from the bottom of the tray menu.
  open_menu mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  xdotool key Up Up Up Return
  wait_for '[ -n "$(xdotool search --onlyvisible --name "^$settings\$" 2>/dev/null)" ]' 10 ||
    fail "$1: no settings window titled \"$settings\""
  wait_for 'has_name "check box	$switch"' 10 || fail "$1: the settings have no \"$switch\": $(names | grep 'check box')"
  wait_for 'has_named "$heading"' 10 || fail "$1: the settings have no \"$heading\" section: $(names | tail -30)"
  xdotool mousemove 0 1023
  shot "$(xdotool search --onlyvisible --name "^$settings\$" | head -1)" "settings-$lang"
  zandle_stop
}

mkdir -p "$HOME/Desktop"
echo "notes" >"$HOME/Desktop/notes.txt"
check_language en_US.UTF-8 en "Desktop" "New Fence" "Show in File Manager" "Move to Trash" \
  "Choose a folder for the fence to mirror live" "Create Portal" "Cancel" "Zandle Settings" "Hide the desktop's own icons" "Layout Snapshots"
check_language zh_CN.UTF-8 zh_CN "桌面" "新围栏" "在文件管理器中显示" "移到回收站" \
  "选择一个文件夹，围栏将实时镜像它的内容" "创建门户" "取消" "Zandle 设置" "隐藏桌面真实图标" "布局快照"
echo "PASS"
