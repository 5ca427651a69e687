#!/usr/bin/env bash
# Ctrl+Alt+N beside a fresh pcmanfm desktop whose icons were never moved by hand: once Zandle has
# brought the desktop back itself (the clean desktop on and off with Ctrl+Alt+F), a drag around two
# of the icons pcmanfm placed makes a fence "新围栏" holding those two files, moved into its
# storage, and the third icon stays on the desktop. Runs in a session bus of its own, where the
# accessibility bus starts on demand.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

tool_path() { echo "${ZANDLE_BUILD_DIR:-build}/Platform/DesktopShell/zandle-desktop-shell"; }
if [ "${1:-}" != --inside ]; then
  command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
  command -v xdotool >/dev/null || skip "xdotool is not installed"
  [ -x "$(tool_path)" ] || skip "zandle-desktop-shell was not built"
  [ -x "$ZANDLE_BIN" ] || skip "zandle was not built"
  start_xsession 1280x800
  run_inside_accessible_session "$0"
  exit $?
fi

desktop="$HOME/Desktop"
echo A >"$desktop/alpha.txt"
echo B >"$desktop/beta.txt"
echo C >"$desktop/gamma.txt"
e2e_spawn pcmanfm --desktop --profile default 2>>"$E2E_TMP/pcmanfm.log"
wait_for has_pcmanfm_desktop 15 || fail "pcmanfm did not show its desktop window"

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$(ZANDLE_DOC)" <<'DOC'
{"version": 1, "fences": [], "settings": {"hasCompletedFirstRun": true}}
DOC
zandle_start
wait_for "grep -q 'hot key drawFence registered' '$E2E_TMP/zandle.log'" 30 ||
  fail "the drawing key was not registered: $(cat "$E2E_TMP/zandle.log")"

# The clean desktop on and off: Zandle starts pcmanfm's desktop again, on the accessibility bus.
clean_mode() { grep -q "\"cleanModeActive\": $1" "$(ZANDLE_DOC)"; }
xdotool key ctrl+alt+f
wait_for 'clean_mode true' 10 || fail "Ctrl+Alt+F did not enter the clean desktop"
wait_for '! has_pcmanfm_desktop' 20 || fail "pcmanfm's desktop stayed in the clean desktop"
xdotool key ctrl+alt+f
wait_for 'clean_mode false' 10 || fail "Ctrl+Alt+F did not leave the clean desktop"
wait_for has_pcmanfm_desktop 20 || fail "pcmanfm's desktop did not come back"

# Where pcmanfm put each icon, as the desktop shell reads it (checked against the screen).
start_shell_service "$(tool_path)"
expect_line backend
expect_icons_drawn_where_read 40 3 ""
position_of() {
  local position px py path
  for position in "${POSITIONS[@]}"; do
    read -r px py path <<<"$position"
    [ "$path" = "$desktop/$1" ] && { echo "$px $py"; return 0; }
  done
  return 1
}
read -r ax ay < <(position_of alpha.txt) || fail "no place for alpha.txt: ${POSITIONS[*]}"
read -r bx by < <(position_of beta.txt) || fail "no place for beta.txt: ${POSITIONS[*]}"
read -r gx gy < <(position_of gamma.txt) || fail "no place for gamma.txt: ${POSITIONS[*]}"
# pcmanfm fills a column from the top, by name: alpha, beta, then gamma below them.
[ "$ax" = "$bx" ] && [ "$bx" = "$gx" ] && [ "$ay" -lt "$by" ] && [ "$by" -lt "$gy" ] ||
  fail "the icons are not in one column by name: ${POSITIONS[*]}"

# A rectangle around alpha and beta that ends halfway to gamma.
left=$((ax - 70)) top=$((ay - 45)) right=$((ax + 70)) bottom=$(((by + gy) / 2 - 10))
[ "$left" -ge 0 ] || left=0
[ "$top" -ge 0 ] || top=0
overlay() { xdotool search --onlyvisible --name '^Zandle 框选新建围栏$' 2>/dev/null | head -1; }
xdotool key ctrl+alt+n
wait_for '[ -n "$(overlay)" ]' 10 || fail "Ctrl+Alt+N showed no overlay: $(cat "$E2E_TMP/zandle.log")"
xdotool mousemove "$left" "$top" mousedown 1
for step in 1 2 3 4 5 6; do
  sleep 0.05
  xdotool mousemove $((left + (right - left) * step / 6)) $((top + (bottom - top) * step / 6))
done
import -window root "$E2E_TMP/drawing.png"
xdotool mouseup 1
wait_for '[ -z "$(overlay)" ]' 10 || fail "the overlay stayed after the drag"

# The drawn fence is the document's only one: its id is the first at the fences' depth.
storage_of_new() {
  echo "$XDG_DATA_HOME/Zandle/FencedItems/$(sed -n 's/^      "id": "\(.*\)",*$/\1/p' "$(ZANDLE_DOC)" | head -1)"
}
gathered() {
  grep -q '"title": "新围栏"' "$(ZANDLE_DOC)" && [ -f "$(storage_of_new)/alpha.txt" ] &&
    [ -f "$(storage_of_new)/beta.txt" ] && grep -q '"fallbackName": "beta.txt"' "$(ZANDLE_DOC)"
}
wait_for gathered 20 || fail "the drawn fence did not gather alpha and beta: $(ls -R "$XDG_DATA_HOME/Zandle") $(cat "$(ZANDLE_DOC)")"
[ "$(cat "$(storage_of_new)/alpha.txt")" = A ] || fail "alpha.txt changed on its way"
[ ! -e "$desktop/alpha.txt" ] && [ ! -e "$desktop/beta.txt" ] || fail "the gathered files are still on the desktop"
[ -f "$desktop/gamma.txt" ] || fail "gamma.txt, outside the rectangle, was taken"
[ "$(grep -c '"fallbackName"' "$(ZANDLE_DOC)")" -eq 2 ] || fail "more items than the two gathered: $(cat "$(ZANDLE_DOC)")"
wait_for '[ -n "$(fence_window 新围栏)" ]' 10 || fail "the drawn fence has no window"
import -window root "$E2E_TMP/fence.png"
cp "$E2E_TMP/fence.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-drawn-fence-hot-key.png" 2>/dev/null || true
kill -0 "$ZANDLE_PID" || fail "zandle ended: $(cat "$E2E_TMP/zandle.log")"
zandle_stop
echo "PASS: Ctrl+Alt+N and a drag gather two icons pcmanfm placed itself"
