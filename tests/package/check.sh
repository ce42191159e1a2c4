#!/bin/bash
# make package-test: checks the Debian packages that `make package` left in
# build-package/. Each is unpacked with dpkg-deb -x into a scratch root; the
# file lists, the libraries' SONAMEs and the program are checked there, and a
# client is built with pkg-config against the unpacked development files.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
dir=$src/build-package
shopt -s nullglob
debs=("$dir"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "package-test: no packages in $dir (run make package)" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "package-test: $*" >&2; exit 1; }

version=$(sed -n 's/^project(Vendaris VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
major=${version%%.*}
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
libdir=usr/lib/$multiarch
libs="vp_platform vp_windows vp_drawing vp_input vp_devices vp_machine_common vp_terminal"

# The files of one package (directories left out), sorted.
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort; }
deb() { echo "$dir/${1}_${version}_${arch}.deb"; }
for p in vpdemo "libvendaris$major" libvendaris-dev; do
  [ -f "$(deb "$p")" ] || fail "missing package $(basename "$(deb "$p")")"
  dpkg-deb -x "$(deb "$p")" "$root"
done

# The program: the binary, its manual page and the two documentation files.
expected=$(printf '%s\n' usr/bin/vpdemo usr/share/man/man1/vpdemo.1 \
  usr/share/vpdemo/PELKAN.DOC usr/share/vpdemo/VENDARIS.DOC | sort)
[ "$(files "$(deb vpdemo)")" = "$expected" ] || fail "vpdemo holds:
$(files "$(deb vpdemo)")"
dpkg-deb -f "$(deb vpdemo)" Depends | grep -q "libvendaris$major (= $version)" ||
  fail "vpdemo does not depend on libvendaris$major"

# The run-time package: each library with its SONAME link, nothing else.
expected=$(for l in $libs; do
  echo "$libdir/lib$l.so.$major"; echo "$libdir/lib$l.so.$version"; done | sort)
[ "$(files "$(deb "libvendaris$major")")" = "$expected" ] || fail "libvendaris$major holds:
$(files "$(deb "libvendaris$major")")"
for l in $libs; do
  soname=$(readelf -d "$root/$libdir/lib$l.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$l.so.$major" ] || fail "lib$l has the SONAME '$soname'"
done

# The development package: headers under include/vendaris, the CMake
# package, the pkg-config files and the links for the linker.
dev=$(files "$(deb libvendaris-dev)")
for f in usr/include/vendaris/all.h usr/include/vendaris/machines/terminal/terminal.h \
         "$libdir/cmake/Vendaris/VendarisConfig.cmake" "$libdir/pkgconfig/vendaris.pc" \
         "$libdir/pkgconfig/vendaris-terminal.pc"; do
  grep -qx "$f" <<<"$dev" || fail "libvendaris-dev lacks $f"
done
for l in $libs; do grep -qx "$libdir/lib$l.so" <<<"$dev" || fail "libvendaris-dev lacks lib$l.so"; done
if stray=$(grep -v -e '^usr/include/vendaris/' -e "^$libdir/cmake/Vendaris/" \
                   -e "^$libdir/pkgconfig/" -e "^$libdir/libvp_[a-z_]*\.so$" <<<"$dev"); then
  fail "libvendaris-dev holds unexpected files:
$stray"
fi
# A header in an internal/ folder is the project's own and is never packaged.
if internal=$(grep '/internal/' <<<"$dev"); then
  fail "libvendaris-dev holds files of internal/ folders:
$internal"
fi

# The unpacked program runs, and its manual page formats.
export LD_LIBRARY_PATH=$root/$libdir
help=$("$root/usr/bin/vpdemo" --help) || fail "vpdemo --help"
grep -q '^Usage: vpdemo' <<<"$help" || fail "vpdemo --help"
# The installed program names its own copy of the documents, not make run.
want="installed copies are in
  $(realpath "$root")/usr/share/vpdemo
and the printer"
[[ $help == *"$want"* ]] && [[ $help != *"make run"* ]] ||
  fail "vpdemo --help does not name its documents' folder:
$help"
MANWIDTH=80 man -l "$root/usr/share/man/man1/vpdemo.1" 2>/dev/null | grep -q 'VENDARIS.DOC' ||
  fail "man -l vpdemo.1"

# A client built with pkg-config against the unpacked tree (the .pc files find
# their prefix from where they lie).
PKG_CONFIG_PATH=$root/$libdir/pkgconfig
export PKG_CONFIG_PATH
# The client chooses its standard (C++20 or later); pkg-config gives none,
# nor ncursesw's definitions to a client of the packages alone.
flags=$(pkg-config --cflags vendaris)
if grep -qE -e '(^| )-std=' -e '-D_(DEFAULT|XOPEN)_SOURCE' <<<"$flags"; then
  fail "pkg-config --cflags vendaris gives $flags"
fi
c++ -std=c++20 -o "$root/hello" "$src/examples/hello/main.cpp" $(pkg-config --cflags --libs vendaris)
"$root/hello" | sed 's/ *$//' | cmp -s - "$src/tests/install/expected.txt" ||
  fail "the client built from the unpacked packages prints other screens"
echo "package-test: vpdemo, libvendaris$major and libvendaris-dev $version are as expected"
