#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr, as the Debian package
# does, and runs what was installed: the data must be found from the installed
# executables alone, the user's files must land in the user's data folder, and
# a moved tree must still work. Usage: destdir-install.sh BUILD_DIR
set -euo pipefail
build=$1
cmake=${CMAKE_COMMAND:-cmake}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$tmp/root" "$cmake" --install "$build" --prefix /usr > "$tmp/install.log" ||
  { cat "$tmp/install.log" >&2; fail "cmake --install"; }
usr=$tmp/root/usr
id=org.ventrak.Ventrak
for f in bin/ventrak bin/ventrak-cli bin/ventrak-sim \
         share/ventrak/CONFIG/Table103.cfg share/ventrak/CONFIG/EKSPL103.cfg share/ventrak/HELP \
         share/ventrak/FLASH/sample.bin \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml \
         share/icons/hicolor/scalable/apps/$id.svg \
         share/man/man1/ventrak.1.gz share/man/man1/ventrak-cli.1.gz share/man/man1/ventrak-sim.1.gz \
         share/doc/ventrak/examples/60-ventrak-ftdi-latency.rules share/doc/ventrak/guide.md \
         share/doc/ventrak/copyright share/doc/ventrak/changelog.gz; do
  [ -e "$usr/$f" ] || fail "not installed: $f"
done
for x in ventrak ventrak-cli ventrak-sim; do [ -x "$usr/bin/$x" ] || fail "$x is not executable"; done
# The desktop files pass their own validators where these are installed.
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" > "$tmp/as.log" 2>&1 ||
    { cat "$tmp/as.log" >&2; fail "appstreamcli validate"; }
fi
if command -v xmllint > /dev/null; then
  xmllint --noout "$usr/share/mime/packages/$id.xml" || fail "MIME type file"
fi
# Nothing of the build tree may come along: no data beside the executables.
[ ! -e "$usr/bin/CONFIG" ] || fail "CONFIG installed beside the executables"

# A clean environment: an empty home, no XDG overrides, a locale without UTF-8.
home=$tmp/home
mkdir -p "$home"
run() { env -i PATH=/usr/bin:/bin HOME="$home" LANG=C LC_ALL=C QT_QPA_PLATFORM=offscreen "$@"; }

out=$(run "$usr/bin/ventrak-cli" tables check) || fail "installed ventrak-cli tables check: $out"
echo "$out" | grep -q "$usr/share/ventrak/CONFIG" || fail "tables check did not read the installed CONFIG: $out"
# UTF-8 whatever the locale: the Ukrainian texts survive the C locale.
echo "$out" | iconv -f UTF-8 -t UTF-8 > /dev/null || fail "ventrak-cli output is not UTF-8"

[ "$(run "$usr/bin/ventrak" --version)" = "$(run "$build/bin/ventrak" --version)" ] || fail "ventrak --version"

# The report writer is loaded by `ventrak-cli report` alone, from where the
# install put it; the other commands start without the GUI library.
out=$(run "$usr/bin/ventrak-cli" report --help 2>&1) || fail "installed ventrak-cli report did not load its writer: $out"
if command -v ldd > /dev/null; then
  ! ldd "$usr/bin/ventrak-cli" | grep -q libQt6Gui || fail "ventrak-cli links the GUI library"
fi

# The installed window program, offscreen, with an empty home folder.
run "$usr/bin/ventrak" --screenshot "$tmp/shots" --screenshot-after 300 > "$tmp/ventrak.log" 2>&1 ||
  { cat "$tmp/ventrak.log" >&2; fail "installed ventrak did not start"; }
user=$home/.local/share/Ventrak/Ventrak
for d in LOG ARR TXT FLASH; do [ -d "$user/$d" ] || fail "user folder $d missing in $user"; done
[ -s "$tmp/shots/fmMainForm.png" ] || fail "no main window shown"
for d in LOG ARR TXT FLASH Ventrak.ini; do
  [ ! -e "$usr/bin/$d" ] || fail "$d written beside the installed executable"
done

# The installed tree moved elsewhere still finds its data.
mkdir -p "$tmp/moved/opt"
mv "$usr" "$tmp/moved/opt/ventrak"
out=$(run "$tmp/moved/opt/ventrak/bin/ventrak-cli" tables check) || fail "moved ventrak-cli tables check: $out"
echo "$out" | grep -q "$tmp/moved/opt/ventrak/share/ventrak/CONFIG" || fail "moved tree read another CONFIG: $out"
out=$(run "$tmp/moved/opt/ventrak/bin/ventrak-cli" report --help 2>&1) || fail "moved ventrak-cli report: $out"
echo "installed, started and moved: ok"
