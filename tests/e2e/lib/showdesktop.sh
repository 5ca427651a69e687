# Shared by the app-show-desktop-*.sh tests: fences and pcmanfm's desktop under one window manager
# through the window manager's "show desktop" (_NET_SHOWING_DESKTOP, as `wmctrl -k` asks for it).
# Source it after xsession.sh, then call show_desktop_test WM KEEPS, where KEEPS is "keeps" when
# the fences stay on screen while the desktop is shown, "hides" where Zandle can only have them
# come back unchanged afterwards, and "none" for a window manager without _NET_SHOWING_DESKTOP
# (everything but the show-desktop steps is checked).

# Starts the window manager under test (openbox is xsession.sh's own) and the compositor.
sd_start_wm() {
  case "$SD_WM" in
    xfwm4)
      command -v dbus-launch >/dev/null || return 1
      eval "$(dbus-launch --sh-syntax)"
      E2E_PIDS+=("$DBUS_SESSION_BUS_PID")
      local xfconfd
      xfconfd=$(ls /usr/lib/*/xfce4/xfconf/xfconfd 2>/dev/null | head -1)
      [ -x "$xfconfd" ] || return 1
      e2e_spawn "$xfconfd"
      # Without its settings service xfwm4 gives up at start.
      wait_for "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.xfce.Xfconf | grep true >/dev/null" 10 || return 1
      # A pcmanfm started after xfwm4 here never had its desktop window managed; one started
      # first is taken on when xfwm4 starts.
      mkdir -p "$E2E_TMP/home/Desktop"
      HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" XDG_CACHE_HOME="$E2E_TMP/home/.cache" \
        XDG_DATA_HOME="$E2E_TMP/home/.local/share" DBUS_SESSION_BUS_ADDRESS=disabled: pcmanfm --desktop --profile default >>"$E2E_TMP/pcmanfm.log" 2>&1 &
      E2E_PIDS+=("$!")
      xfwm4 --compositor=off --sm-client-disable 2>"$E2E_TMP/wm.log" &
      E2E_PIDS+=("$!")
      ;;
    marco) e2e_spawn marco --no-composite --sm-disable ;;
    fluxbox) e2e_spawn fluxbox ;;
  esac
  wait_for sd_wm_name 15 || return 1
  [ "$SD_WM" = xfwm4 ] || e2e_spawn xcompmgr
}

sd_wm_name() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
  xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\)"/\1/p' | grep .
}

# The desktop window of the file manager whose WM_CLASS instance is $1 (pcmanfm when not given).
sd_desktop_window() {
  local w instance=${1:-pcmanfm}
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | grep '#' | sed 's/.*#//; s/,//g'); do
    if xprop -id "$w" WM_CLASS 2>/dev/null | grep "\"$instance\"" >/dev/null &&
      xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep _NET_WM_WINDOW_TYPE_DESKTOP >/dev/null; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# Position of a client's top-level frame in the server's stacking order, 1 at the bottom. The
# server's order is the truth on screen; some window managers do not keep their stacking list
# in that order.
sd_rank() {
  local w=$(($1)) parent
  while :; do
    parent=$(xwininfo -tree -id "$w" </dev/null 2>/dev/null | awk '/Parent window id/{print $4}')
    [ -n "$parent" ] || return 1
    [ "$parent" = "$SD_ROOT" ] && break
    w=$((parent))
  done
  xwininfo -children -root </dev/null | awk '/^     0x/{print $1}' | tac | grep -n -x "$(printf '0x%x' "$w")" |
    cut -d: -f1
}

sd_map_state() { xwininfo -id "$1" </dev/null 2>/dev/null | awk '/Map State/{print $3}'; }
sd_showing() { xprop -root _NET_SHOWING_DESKTOP | grep "= $1" >/dev/null; }

# Every fence is viewable and above the desktop; with a window given, below that window too.
sd_fences_between() {
  local desk_rank other_rank f r
  desk_rank=$(sd_rank "$SD_DESK") || return 1
  [ -z "${1:-}" ] || other_rank=$(sd_rank "$1") || return 1
  for f in "${SD_FENCES[@]}"; do
    [ "$(sd_map_state "$f")" = IsViewable ] || return 1
    r=$(sd_rank "$f") || return 1
    [ "$r" -gt "$desk_rank" ] || return 1
    [ -z "${1:-}" ] || [ "$r" -lt "$other_rank" ] || return 1
  done
}

sd_describe() {
  local f
  echo "desktop $SD_DESK rank $(sd_rank "$SD_DESK");"
  for f in "${SD_FENCES[@]}"; do echo "fence $f $(sd_map_state "$f") rank $(sd_rank "$f");"; done
  [ -z "${1:-}" ] || echo "window $1 $(sd_map_state "$1") rank $(sd_rank "$1")"
}

# The saved frame of the fence titled $1 as "x y width height" numbers.
sd_saved() { saved_frame "$1" | awk '{printf "%g %g %g %g", $1, $2, $3, $4}'; }

sd_screenshot() {
  local shot="$E2E_TMP/show-desktop-$SD_WM.png"
  import -window root "$shot"
  if [ -n "${ZANDLE_SCREENSHOT_DIR:-}" ]; then cp "$shot" "$ZANDLE_SCREENSHOT_DIR/"; fi
}

show_desktop_test() {
  SD_WM=$1
  local keeps=$2
  command -v "$SD_WM" >/dev/null || skip "$SD_WM is not installed"
  command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
  command -v wmctrl >/dev/null || skip "wmctrl is not installed"
  [ "$SD_WM" = openbox ] || e2e_start_window_manager() { sd_start_wm; }
  start_xsession 1440x900
  [ "$SD_WM" = xfwm4 ] || wait_for_compositor
  SD_ROOT=$(xwininfo -root | awk '/Window id:/{print $4}')
  if xprop -root _NET_SUPPORTED | grep _NET_SHOWING_DESKTOP >/dev/null; then
    [ "$keeps" != none ] || fail "$(sd_wm_name) has _NET_SHOWING_DESKTOP now: test it"
  else
    [ "$keeps" = none ] || fail "$(sd_wm_name) does not offer _NET_SHOWING_DESKTOP"
  fi
  [ "$(wmctrl -d | wc -l)" -ge 2 ] || wmctrl -n 2

  for attempt in 1 2 3; do
    sd_desktop_window >/dev/null && break
    pcmanfm --desktop --profile default >>"$E2E_TMP/pcmanfm.log" 2>&1 &
    local pcmanfm_pid=$!
    E2E_PIDS+=("$pcmanfm_pid")
    wait_for sd_desktop_window 5 && break
    kill "$pcmanfm_pid" 2>/dev/null || true
    wait "$pcmanfm_pid" 2>/dev/null || true
  done
  SD_DESK=$(sd_desktop_window) ||
    skip "pcmanfm did not draw a managed desktop: $(cat "$E2E_TMP/pcmanfm.log")"

  mkdir -p "$XDG_DATA_HOME/Zandle"
  cat >"$(ZANDLE_DOC)" <<'JSON'
{
  "version": 1,
  "settings": {"hasCompletedFirstRun": true},
  "fences": [
    {"id": "7A1D2C3B-4A59-4E68-9D7C-0B1A2F3E4D51", "title": "文档", "collapsed": false,
     "frame": {"x": 80, "y": 420, "width": 420, "height": 320}, "tint": "blue",
     "source": {"kind": "items", "items": []}},
    {"id": "7A1D2C3B-4A59-4E68-9D7C-0B1A2F3E4D52", "title": "图片", "collapsed": false,
     "frame": {"x": 900, "y": 300, "width": 360, "height": 280}, "tint": "amber",
     "source": {"kind": "items", "items": []}}
  ]
}
JSON
  zandle_start
  wait_for '[ -n "$(fence_window 文档)" ] && [ -n "$(fence_window 图片)" ]' 30 ||
    fail "the fence windows did not appear: $(cat "$E2E_TMP/zandle.log")"
  SD_FENCES=("$(fence_window 文档)" "$(fence_window 图片)")
  e2e_spawn xmessage -name zandle-ordinary -geometry 400x160+200+200 "an ordinary window over a fence"
  wait_for '[ -n "$(xdotool search --onlyvisible --classname zandle-ordinary | head -1)" ]' 10 ||
    fail "no ordinary window"
  local other
  other=$(xdotool search --onlyvisible --classname zandle-ordinary | head -1)
  wait_for "sd_fences_between $other" 10 || fail "at the start: $(sd_describe "$other")"

  # Whichever way the panels are tied to the desktop, the user still drags a fence by its title:
  # 图片 goes 60 right and 40 down (the document counts y upwards from the bottom).
  local picture_top
  picture_top=$(window_geometry "${SD_FENCES[1]}" | awk '{print $2}')
  drag_pointer 1000 $((picture_top + 12)) 1060 $((picture_top + 52))
  wait_for '[ "$(sd_saved 图片)" = "960 260 360 280" ]' 10 ||
    fail "the dragged fence was saved as $(sd_saved 图片) (window $(window_geometry "${SD_FENCES[1]}"))"

  local geometry_before=() f
  for f in "${SD_FENCES[@]}"; do geometry_before+=("$(window_geometry "$f")"); done

  # A click on the empty desktop leaves the fences between it and the ordinary window.
  xdotool mousemove 700 800 click 1
  wait_for "sd_fences_between $other" 10 || fail "after a desktop click: $(sd_describe "$other")"

  if [ "$keeps" != none ]; then
    wmctrl -k on
    wait_for "sd_showing 1 && [ \"\$(sd_map_state $other)\" != IsViewable ]" 10 ||
      fail "show desktop did not hide the ordinary window"
    if [ "$keeps" = keeps ]; then
      wait_for sd_fences_between 10 || fail "while the desktop is shown: $(sd_describe)"
      sd_screenshot
      xdotool mousemove 700 800 click 1
      wait_for "xdotool getactivewindow 2>/dev/null | grep -x $((SD_DESK)) >/dev/null" 5 || true
      wait_for sd_fences_between 10 || fail "after a click on the shown desktop: $(sd_describe)"
      sd_fences_between || fail "a click on the shown desktop covered a fence: $(sd_describe)"
    else
      for f in "${SD_FENCES[@]}"; do
        wait_for "[ \"\$(sd_map_state $f)\" != IsViewable ]" 10 || fail "expected $SD_WM to hide fence $f"
      done
    fi

    wmctrl -k off
    wait_for "sd_showing 0 && [ \"\$(sd_map_state $other)\" = IsViewable ]" 10 ||
      fail "the ordinary window did not come back"
  fi
  wait_for "sd_fences_between $other" 10 || fail "after show desktop: $(sd_describe "$other")"
  local i=0
  for f in "${SD_FENCES[@]}"; do
    [ "$(window_geometry "$f")" = "${geometry_before[$i]}" ] ||
      fail "fence $f moved: ${geometry_before[$i]} -> $(window_geometry "$f")"
    xprop -id "$f" _NET_WM_DESKTOP | grep '= 4294967295' >/dev/null || fail "fence $f is not on every workspace"
    i=$((i + 1))
  done
  # Clicking the ordinary window afterwards raises nothing over it.
  xdotool mousemove 300 260 click 1
  wait_for "sd_fences_between $other" 10 || fail "after a click on the window: $(sd_describe "$other")"

  # On the second workspace the fences are there and the ordinary window is not.
  wmctrl -s 1
  wait_for "[ \"\$(sd_map_state $other)\" != IsViewable ]" 10 || fail "workspace 2 was not shown"
  wait_for sd_fences_between 10 || fail "on workspace 2: $(sd_describe)"
  wmctrl -s 0
  wait_for "sd_fences_between $other" 10 || fail "back on workspace 1: $(sd_describe "$other")"

  # Quitting saves the document at once: the frames in it are still the ones written above.
  zandle_stop
  [ "$(sd_saved 文档)" = "80 420 420 320" ] || fail "the saved frame of 文档 changed: $(sd_saved 文档)"
  [ "$(sd_saved 图片)" = "960 260 360 280" ] || fail "the saved frame of 图片 changed: $(sd_saved 图片)"
  if [ "$keeps" = none ]; then echo "PASS: $SD_WM (it has no show-desktop; stacking, workspaces and frames checked)"
  else echo "PASS: $SD_WM"; fi
}
