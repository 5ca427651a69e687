#!/usr/bin/env bash
# The Debian package, checked without installing it: its dependencies name the package of every
# library the program links, the X11 platform plugin and Qt's Chinese texts; its files lie under
# /usr; unpacked into a folder, it holds a valid desktop entry that runs /usr/bin/zandle, and a
# program that runs its first run with nothing from the build tree.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/install.sh"
require_install_tools
for tool in cpack dpkg-deb dpkg-query; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done

cpack -G DEB --config "$ZANDLE_BUILD_DIR/CPackConfig.cmake" -B "$E2E_TMP/package" >"$E2E_TMP/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$E2E_TMP/cpack.log")"
deb=$(find "$E2E_TMP/package" -maxdepth 1 -name 'zandle_*.deb' | head -1)
[ -n "$deb" ] || fail "cpack made no zandle_*.deb: $(ls "$E2E_TMP/package")"

info=$(dpkg-deb --info "$deb")
depends=$(dpkg-deb --field "$deb" Depends)
[ "$(dpkg-deb --field "$deb" Package)" = zandle ] || fail "the package is not named zandle: $info"
[ "$(dpkg-deb --field "$deb" Version)" = "$(project_version)" ] || fail "version is not $(project_version): $info"
# The package that holds a file, as dpkg knows it (architecture suffix dropped). dpkg may know a
# library by its link or its target, with or without the /usr of a merged /usr.
owner() {
  local path candidate
  for path in "$1" "$(readlink -f "$1")"; do
    for candidate in "$path" "${path#/usr}" "/usr$path"; do
      dpkg-query -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1 | grep . && return 0
    done
  done
  return 0
}
depends_on() { [[ ", $depends," == *", $1"[\ ,]* ]]; }
libraries=$(ldconfig -p)
for library in $(readelf -d "$ZANDLE_BUILD_DIR/Zandle/zandle" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
  path=$(awk -v lib="$library" '$1 == lib && /x86-64/ {print $NF; exit}' <<<"$libraries")
  package=$(owner "$path")
  [ -n "$package" ] || fail "no package holds $library ($path)"
  depends_on "$package" || fail "Depends lacks $package (for $library): $depends"
done
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
for needed in "$qt_plugins/platforms/libqxcb.so" "$(qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null ||
  echo /usr/share/qt6/translations)/qtbase_zh_CN.qm"; do
  package=$(owner "$needed")
  [ -n "$package" ] || fail "no package holds $needed"
  depends_on "$package" || fail "Depends lacks $package (for $needed): $depends"
done

# Everything lies under /usr, and no path names the build machine's folders.
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
! grep -v -E '^\./(usr/.*)?$' <<<"$contents" || fail "files outside /usr: $contents"

root="$E2E_TMP/unpacked"
dpkg-deb -x "$deb" "$root"
check_installed_files "$root/usr"
entry="$root/usr/share/applications/$APP_ID.desktop"
[ "$(entry_value "$entry" Exec)" = /usr/bin/zandle ] || fail "the packaged entry does not run /usr/bin/zandle: $(cat "$entry")"
for tree in $(build_trees) "$E2E_TMP"; do
  ! grep -r -l -F "$tree" "$root/usr/share" || fail "packaged data names $tree"
done

start_xsession 1280x1024
wait_for_compositor
first_run_installed "$root/usr/bin/zandle"
zandle_stop
echo "PASS"
