# Shared by the installing tests: checks of an installed tree and of the program running from it.
# Sourced after xsession.sh.

APP_ID=org.zandle.Zandle
ICON_SIZES=(16 22 24 32 48 64 128 256)

# The tools the checks use; the test is skipped without them.
require_install_tools() {
  local tool
  for tool in desktop-file-validate appstreamcli readelf identify xdotool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
}

# A key's value in the main group of a desktop entry.
entry_value() { sed -n '/^\[Desktop Entry\]/,/^\[/p' "$1" | sed -n "s/^$2=//p" | head -1; }

# The installed files under $1 (the prefix as the files lie on disk): program, desktop entry,
# icons and metainfo, each valid and each naming the one application id.
check_installed_files() {
  local root=$1 entry metainfo size png
  [ -x "$root/bin/zandle" ] || fail "no program in $root/bin: $(find "$root" | head -40)"
  [ -x "$root/bin/zandle-doc" ] || fail "no zandle-doc in $root/bin"

  entry="$root/share/applications/$APP_ID.desktop"
  [ -f "$entry" ] || fail "no desktop entry: $(find "$root/share" | head -40)"
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $(cat "$entry")"
  [ "$(entry_value "$entry" NoDisplay)" = false ] || fail "the entry is hidden from menus"
  [[ ";$(entry_value "$entry" Categories)" == *";Utility;"* ]] || fail "not in Utility: $(cat "$entry")"
  for key in Name Comment 'Name\[zh_CN\]' 'Comment\[zh_CN\]'; do
    [ -n "$(entry_value "$entry" "$key")" ] || fail "the entry has no $key: $(cat "$entry")"
  done
  entry_value "$entry" 'Name\[zh_CN\]' | grep -P '\p{Han}' >/dev/null || fail "Name[zh_CN] is not Chinese"
  [ "$(entry_value "$entry" Icon)" = "$APP_ID" ] || fail "the entry's icon is not $APP_ID"

  [ -f "$root/share/icons/hicolor/scalable/apps/$APP_ID.svg" ] || fail "no scalable icon"
  for size in "${ICON_SIZES[@]}"; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is $(identify -format '%wx%h' "$png")"
  done

  metainfo="$root/share/metainfo/$APP_ID.metainfo.xml"
  [ -f "$metainfo" ] || fail "no metainfo in $root/share/metainfo"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
  grep -q "<id>$APP_ID</id>" "$metainfo" || fail "the metainfo's id is not $APP_ID"
  grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $APP_ID.desktop"
  grep -q "<release version=\"$(project_version)\"" "$metainfo" ||
    fail "the metainfo has no release of version $(project_version)"
}

# The version the build was configured with (About shows it too).
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$ZANDLE_BUILD_DIR/CMakeCache.txt"
}

# The build and source trees, which an installed program must not reach.
build_trees() {
  readlink -f "$ZANDLE_BUILD_DIR"
  readlink -f "${ZANDLE_SOURCE_DIR:-$(dirname "$0")/../..}"
}

# Fails when the process $1 runs, maps or holds open anything in the build or source trees.
check_nothing_from_build_tree() {
  local pid=$1 tree
  for tree in $(build_trees); do
    ! grep -F "$tree/" "/proc/$pid/maps" || fail "the program maps files from $tree"
    ! ls -l "/proc/$pid/fd" 2>/dev/null | grep -F "$tree/" || fail "the program holds files from $tree open"
    [[ $(readlink -f "/proc/$pid/cwd") != "$tree"* ]] || fail "the program runs in $tree"
  done
}

# Starts the installed program $1 from outside the build tree, with nothing in its environment
# naming the build tree, and waits for its first run: the saved document and the "桌面" fence.
# Leaves its pid in ZANDLE_PID.
first_run_installed() {
  local program=$1 tree
  ZANDLE_BIN=$program
  (
    cd /
    # Descriptors the test runner leaves open (its own log in the build tree) are not the program's.
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      [ "$fd" -le 2 ] || eval "exec $fd>&-" 2>/dev/null || true
    done
    exec env -u ZANDLE_BUILD_DIR -u ZANDLE_SOURCE_DIR "${ZANDLE_LOCALE_UNSET[@]}" LANG="$ZANDLE_LANG" "$program"
  ) >>"$E2E_TMP/zandle.log" 2>&1 &
  ZANDLE_PID=$!
  E2E_PIDS+=("$ZANDLE_PID")
  wait_for "grep -q '\"hasCompletedFirstRun\": true' '$(ZANDLE_DOC)'" 30 || fail "no first run: $(cat "$E2E_TMP/zandle.log")"
  wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the 桌面 fence window did not appear"
  [ "$(readlink -f "/proc/$ZANDLE_PID/exe")" = "$(readlink -f "$program")" ] ||
    fail "the process runs $(readlink -f "/proc/$ZANDLE_PID/exe"), not $program"
  check_nothing_from_build_tree "$ZANDLE_PID"
  ! grep -q "translations are not installed" "$E2E_TMP/zandle.log" || fail "Qt's Chinese texts were not found"
}
