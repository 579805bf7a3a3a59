#!/bin/sh
# Makes the Debian package from the built tree, as a packager does (cpack), and checks what
# users get: exactly the programs' files, owned by root with the right modes, nothing that
# points back into the build folder, dependencies computed from the binaries, and the menu
# entry, icon, metadata and program naming each other.
# Usage: check-package.sh BUILD-DIR LIBDIR APP-ID VERSION
set -eu
build=$1 libdir=$2 id=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/out/*.deb)

# Exactly these files: the program, its browser module, the command-line companion, the
# desktop's pieces and the man pages. No demo site, no tests, no benchmarks, nothing else of
# the build folder.
{
  echo ./usr/bin/zorvik-reader
  echo ./usr/bin/zorvik-cli
  echo "./usr/$libdir/zorvik-reader/modules/libzorvik_ui_qt_browser.so"
  echo "./usr/share/applications/$id.desktop"
  for size in 16 24 32 48 64 128 256; do
    echo "./usr/share/icons/hicolor/${size}x$size/apps/$id.png"
  done
  echo "./usr/share/icons/hicolor/scalable/apps/$id.svg"
  echo ./usr/share/man/man1/zorvik-cli.1.gz
  echo ./usr/share/man/man1/zorvik-reader.1.gz
  echo "./usr/share/metainfo/$id.metainfo.xml"
} | sort >"$work/expected"
dpkg-deb -c "$deb" >"$work/listing"
awk '$1 !~ /^d/ { print $6 }' "$work/listing" | sort >"$work/files"
diff -u "$work/expected" "$work/files" || fail "the package's files are not the list above"

# Owned by root; the program executable, everything else only readable.
awk '$1 !~ /^d/ && ($2 != "root/root" ||
     ($6 ~ /^\.\/usr\/bin\// ? $1 != "-rwxr-xr-x" : $1 != "-rw-r--r--")) { print }' \
  "$work/listing" >"$work/modes"
[ ! -s "$work/modes" ] || fail "owners or modes: $(cat "$work/modes")"

# No maintainer scripts: removing the package leaves nothing, not even its record in dpkg.
dpkg-deb -e "$deb" "$work/control"
scripts=$(cd "$work/control" && ls | grep -v -x -e control -e md5sums || true)
[ -z "$scripts" ] || fail "maintainer scripts: $scripts"

dpkg-deb -x "$deb" "$work/root"
root=$work/root

# The binaries find their libraries through the system, never through a path into the build.
for elf in "$root/usr/bin/zorvik-reader" "$root/usr/bin/zorvik-cli" \
  "$root/usr/$libdir/zorvik-reader/modules/libzorvik_ui_qt_browser.so"; do
  if readelf -d "$elf" | grep -E 'R(UN)?PATH'; then fail "$elf carries a library path"; fi
done
got=$("$root/usr/bin/zorvik-reader" --version) || fail "the packaged program does not start"
[ "$got" = "zorvik-reader (Zorvik Reader) $version" ] || fail "the packaged program says '$got'"
# The command-line companion answers, and says so with its status when the site cannot be
# reached (2; nothing listens on port 1).
got=$("$root/usr/bin/zorvik-cli" --version) || fail "the packaged zorvik-cli does not start"
[ "$got" = "zorvik-cli (Zorvik Reader) $version" ] || fail "the packaged zorvik-cli says '$got'"
status=0
"$root/usr/bin/zorvik-cli" --site http://127.0.0.1:1 list latest >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "the packaged zorvik-cli ends with $status for an unreachable site"

# The control fields: the version, and dependencies from both binaries (the module brings the
# browser engine) plus the libraries loaded at run time.
[ "$(dpkg-deb -f "$deb" Package)" = zorvik-reader ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libc6 libqt6widgets6 libqt6webenginewidgets6 libcurl4 libqt6webenginecore6-bin; do
  case ", $depends," in *", $dep "* | *", $dep,"*) ;; *) fail "Depends lacks $dep: $depends" ;; esac
done

# Each rendered icon has the size of its folder.
for png in "$root"/usr/share/icons/hicolor/*x*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  file "$png" | grep -q "PNG image data, ${size%x*} x ${size#*x}," || fail "$png: $(file -b "$png")"
done

# The menu entry starts the packaged program and shows the packaged icon; the metadata names
# the packaged menu entry.
desktop=$root/usr/share/applications/$id.desktop
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_program" ] || fail "Exec=$exec_program is not in usr/bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not packaged"
launchable=$(sed -n 's/.*<launchable type="desktop-id">\([^<]*\)<.*/\1/p' \
  "$root/usr/share/metainfo/$id.metainfo.xml")
[ "$launchable" = "$id.desktop" ] || fail "the metadata launches '$launchable'"

exit $failed
