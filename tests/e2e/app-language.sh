#!/usr/bin/env bash
# Zandle speaks its locale's language: started with LANG=en_US.UTF-8 its tray menu reads in
# English, with LANG=zh_CN.UTF-8 in Chinese, and only the global hot keys are shown beside the
# rows. The rows are read from the menu Zandle exports to a StatusNotifierItem host; the menu as
# Zandle draws it is kept as a screenshot in each language (zandle-tray-menu-<language>.png).
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/tray.sh"
require_status_notifier_host
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v import >/dev/null || skip "imagemagick is not installed"
start_xsession 1024x768
wait_for_compositor
start_status_notifier_host

tab=$'\t'
english="New Empty Fence
Draw New Fence${tab}Control+Alt+N
New Folder Portal…
Clean Desktop${tab}Control+Alt+F
Hide All Fences${tab}Control+Alt+H
Hide Desktop Icons
Layout Snapshots
Save Current Layout
Settings…
About Zandle
Quit Zandle"
chinese="新建空围栏
框选新建围栏${tab}Control+Alt+N
新建文件夹门户…
清爽桌面${tab}Control+Alt+F
隐藏所有围栏${tab}Control+Alt+H
隐藏桌面真实图标
布局快照
保存当前布局
设置…
关于 Zandle
退出 Zandle"

visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }

# Starts Zandle in the locale $1, expects its menu to read $2, and keeps a screenshot of the menu
# as Zandle draws it (a left click on the icon) in zandle-tray-menu-$3.png.
check_language() {
  local before menu
  ZANDLE_LANG=$1 expected_rows=$2
  zandle_start
  wait_for '[ -n "$(zandle_status_item)" ]' 30 || fail "Zandle registered no StatusNotifierItem: $(cat "$E2E_TMP/zandle.log")"
  wait_for '[ "$(exported_menu_rows)" = "$expected_rows" ]' 10 || fail "under $1 the menu reads:
$(exported_menu_rows)"

  wait_for status_icon_drawn 20 || fail "the icon is not drawn in the panel"
  read -r px py pw ph < <(status_panel_geometry)
  before=$(visible_windows)
  xdotool mousemove $((px + 12)) $((py + ph / 2)) click 1
  wait_for '[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]' 10 || fail "a left click opened no menu"
  menu=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
  read -r mx my mw mh < <(window_geometry "$menu")
  import -window root -crop "${mw}x${mh}+${mx}+${my}" "$E2E_TMP/menu-$3.png"
  cp "$E2E_TMP/menu-$3.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-tray-menu-$3.png" 2>/dev/null || true
  xdotool key Escape
  wait_for "! visible_windows | grep -x $menu >/dev/null" 10 || fail "the menu stayed open"
  zandle_stop
}

check_language en_US.UTF-8 "$english" en
check_language zh_CN.UTF-8 "$chinese" zh_CN
echo "PASS"
