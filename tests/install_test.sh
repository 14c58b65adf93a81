#!/usr/bin/env bash
# The installed program: `cmake --install` and the Debian package put the
# executable, desktop entry, icon and AppStream metadata in place, each
# valid; --help and --version need no display; an installed copy in a folder
# the user cannot write keeps its settings in the per-user file and closes.
#
#   install_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
id=org.zorvel.Zorvel
files=(usr/bin/zorvel
       "usr/share/applications/$id.desktop"
       "usr/share/icons/hicolor/scalable/apps/$id.svg"
       "usr/share/metainfo/$id.metainfo.xml")

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
for f in "${files[@]}"; do [ -s "$work/stage/$f" ] || fail "not installed: $f"; done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/stage/usr/share/applications/$id.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$work/stage/usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "AppStream metadata"
fi

zorvel="$work/stage/usr/bin/zorvel"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$zorvel" --version)" = "Zorvel $version" ] ||
  fail "--version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$zorvel" --help | grep -q '^Usage: zorvel' ||
  fail "--help"

# An installed copy: its folder may not be written (root runs it as nobody,
# for whom that holds). A request to end it closes the window, which saves.
chmod -R a+rX,a-w "$work/stage"
mkdir -m 777 "$work/home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env -u XDG_CONFIG_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen "${as_user[@]}" "$zorvel" &
pid=$!
sleep 3
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the installed copy ended with $status"
grep -q '^SoftTitle=Zorvel' "$work/home/.config/zorvel/zorvel.ini" || fail "no per-user settings file"
[ ! -e "$work/stage/usr/bin/zorvel.ini" ] || fail "settings written beside the installed copy"

# The Debian package.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb="$(ls "$work"/package/zorvel_*.deb)"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "package dependencies"
dpkg -x "$deb" "$work/root"
for f in "${files[@]}"; do [ -s "$work/root/$f" ] || fail "not in the package: $f"; done
echo "installed, validated, packaged"
