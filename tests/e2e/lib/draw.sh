# Drawing a fence in the end-to-end tests: a pcmanfm desktop with three icons placed by hand, Zandle
# with its tray icon, and the drawing overlay. Sourced after xsession.sh, tray.sh and shellservice.sh.

# Icons placed by hand, so their places are known: pcmanfm keeps each item's top-left corner, and
# the icon image is centred 58 right of and 31 below it: report.pdf at (178, 131), My Notes.txt at
# (358, 75), far.txt at (958, 531). A screenshot of the bare desktop is left in $DESKTOP_SHOT.
start_desktop_with_icons() {
  desktop="$HOME/Desktop"
  echo R >"$desktop/report.pdf"
  echo N >"$desktop/My Notes.txt"
  echo F >"$desktop/far.txt"
  local items="$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf"
  mkdir -p "$(dirname "$items")"
  cat >"$items" <<'CONF'
[*]
wallpaper_mode=color
desktop_bg=#2f4f6f

[report.pdf]
x=120
y=100

[My Notes.txt]
x=300
y=44

[far.txt]
x=900
y=500
CONF
  e2e_spawn pcmanfm --desktop --profile default
  wait_for has_pcmanfm_desktop 15 || fail "pcmanfm did not show its desktop window"
  DESKTOP_SHOT="$E2E_TMP/desktop.png"
  wait_for icons_drawn 15 || fail "pcmanfm did not draw the icons where they were placed: $ICON_FOUND"
}
icons_drawn() {
  import -window root "$DESKTOP_SHOT" && icon_centred_at 178 131 "$DESKTOP_SHOT" &&
    icon_centred_at 358 75 "$DESKTOP_SHOT"
}

# Zandle with no fences, beside a tray; the tray icon's geometry in ix iy iw ih.
start_zandle_with_tray() {
  mkdir -p "$XDG_DATA_HOME/Zandle"
  cat >"$(ZANDLE_DOC)" <<'DOC'
{"version": 1, "fences": [], "settings": {"hasCompletedFirstRun": true}}
DOC
  start_xembed_tray
  zandle_start
  wait_for '[ -n "$(tray_icon)" ]' 30 || fail "no tray icon: $(cat "$E2E_TMP/zandle.log")"
  read -r ix iy iw ih < <(window_geometry "$(tray_icon)")
}

zandle_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
# Opens the tray menu and chooses the entry $1 rows down.
choose_from_menu() {
  local before keys=() i
  before=$(zandle_windows)
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  wait_for '[ -n "$(comm -13 <(echo "$before") <(zandle_windows))" ]' 10 || fail "the tray menu did not open"
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}

# The drawing overlay's window, if one is shown.
overlay() { xdotool search --onlyvisible --name '^Zandle 框选新建围栏$' 2>/dev/null | head -1; }
# "框选新建围栏", the second entry of the tray menu.
begin_drawing() {
  choose_from_menu 2
  wait_for '[ -n "$(overlay)" ]' 10 || fail "choosing 框选新建围栏 showed no overlay: $(cat "$E2E_TMP/zandle.log")"
}

# "r g b" of the pixel ($2, $3) of the picture $1.
pixel() { echo "$(convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:)"; }
# Share of the pixels in the band 30..50 below the top, around the centre, brighter than 20 %:
# nearly all on the bare desktop, only the text's inside the dark hint capsule.
bright_share() { convert "$1" -crop 240x20+520+30 +repage -colorspace gray -threshold 20% -format '%[fx:int(100*mean)]' info:; }
