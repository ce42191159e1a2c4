#!/bin/bash
# make package-test: checks the Debian packages that `make package` left in
# build-package/ (lintian has checked them before). Each is unpacked with
# dpkg-deb -x into a scratch root; the file lists, the libraries' SONAMEs,
# shlibs and exports, and the program are checked there, and clients are
# built against the unpacked development files: with CMake (no language
# standard of its own) and with pkg-config (C++23).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
dir=$src/build-package
shopt -s nullglob
debs=("$dir"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "package-test: no packages in $dir (run make package)" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "package-test: $*" >&2; exit 1; }

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
upstream=${version%%-*}
major=${upstream%%.*}
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
libdir=usr/lib/$multiarch
doc_packages=""
[ -f "$src/debian/libvendaris-doc.install" ] && doc_packages=libvendaris-doc

# The files of one package (directories left out), sorted.
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort; }
deb() {
  local a=$arch
  [ "$1" = libvendaris-doc ] && a=all
  echo "$dir/${1}_${version}_${a}.deb"
}
for p in vpdemo "libvendaris$major" "libvendaris-terminal$major" libvendaris-dev $doc_packages; do
  [ -f "$(deb "$p")" ] || fail "missing package $(basename "$(deb "$p")")"
  dpkg-deb -x "$(deb "$p")" "$root"
done
# Every package has its copyright file and changelog.
docs() { printf '%s\n' "usr/share/doc/$1/changelog.gz" "usr/share/doc/$1/copyright"; }

# The program: the binary, its manual page and the two documentation files.
expected=$( { printf '%s\n' usr/bin/vpdemo usr/share/man/man1/vpdemo.1.gz \
  usr/share/vpdemo/PELKAN.DOC usr/share/vpdemo/VENDARIS.DOC; docs vpdemo; } | sort)
[ "$(files "$(deb vpdemo)")" = "$expected" ] || fail "vpdemo holds:
$(files "$(deb vpdemo)")"
depends=$(dpkg-deb -f "$(deb vpdemo)" Depends)
for p in "libvendaris$major" "libvendaris-terminal$major"; do
  grep -q "$p (>= $upstream)" <<<"$depends" || fail "vpdemo does not depend on $p: $depends"
done
[ "$(dpkg-deb -f "$(deb vpdemo)" Section)" = misc ] || fail "vpdemo is not in section misc"

# The run-time packages: one library each, with its SONAME link, its shlibs
# line and the trigger that runs ldconfig.
for l in vendaris vendaris-terminal; do
  p=lib$l$major
  expected=$( { echo "$libdir/lib$l.so.$major"; echo "$libdir/lib$l.so.$upstream"; docs "$p"; } | sort)
  [ "$(files "$(deb "$p")")" = "$expected" ] || fail "$p holds:
$(files "$(deb "$p")")"
  soname=$(readelf -d "$root/$libdir/lib$l.so.$upstream" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$l.so.$major" ] || fail "lib$l has the SONAME '$soname'"
  control=$root/control-$p
  dpkg-deb -e "$(deb "$p")" "$control"
  grep -qx "lib$l $major $p (>= $upstream)" "$control/shlibs" || fail "$p's shlibs: $(cat "$control/shlibs")"
  grep -qx "activate-noawait ldconfig" "$control/triggers" || fail "$p has no ldconfig trigger"
  [ ! -e "$control/postinst" ] || fail "$p has a maintainer script"
done

# The development package: headers under include/vendaris, the static
# libraries and the links for the linker, the CMake package, the pkg-config
# files, the guide and the examples.
dev=$(files "$(deb libvendaris-dev)")
for f in usr/include/vendaris/all.h usr/include/vendaris/machines/terminal/terminal.h \
         "$libdir/cmake/Vendaris/VendarisConfig.cmake" "$libdir/pkgconfig/vendaris.pc" \
         "$libdir/pkgconfig/vendaris-terminal.pc" \
         "$libdir/libvendaris.so" "$libdir/libvendaris.a" \
         "$libdir/libvendaris-terminal.so" "$libdir/libvendaris-terminal.a" \
         usr/share/doc/libvendaris-dev/examples/hello/main.cpp \
         usr/share/doc/libvendaris-dev/examples/terminal/main.cpp \
         usr/share/doc/libvendaris-dev/examples/screen_test/screen_test.cpp; do
  grep -qx "$f" <<<"$dev" || fail "libvendaris-dev lacks $f"
done
grep -qxE 'usr/share/doc/libvendaris-dev/guide\.md(\.gz)?' <<<"$dev" || fail "libvendaris-dev lacks the guide"
if stray=$(grep -v -e '^usr/include/vendaris/' -e "^$libdir/cmake/Vendaris/" -e '^usr/share/doc/libvendaris-dev/' \
                   -e "^$libdir/pkgconfig/vendaris" -e "^$libdir/libvendaris\(-terminal\)\?\.\(so\|a\)$" <<<"$dev"); then
  fail "libvendaris-dev holds unexpected files:
$stray"
fi
# A header in an internal/ folder is the project's own and is never packaged.
if internal=$(grep '/internal/' <<<"$dev"); then
  fail "libvendaris-dev holds files of internal/ folders:
$internal"
fi

# The API reference, when there is one: the HTML pages.
if [ -n "$doc_packages" ]; then
  [ -f "$root/usr/share/doc/libvendaris-doc/html/index.html" ] || fail "libvendaris-doc has no html/index.html"
fi

# Each shared library exports only what the packaged headers declare.
c++ -std=c++20 -O1 -o "$root/vp_exports" "$src/tests/install/exports.cpp"
"$root/vp_exports" "$root/usr/include" "$root/$libdir/libvendaris.so.$upstream" \
  "$root/$libdir/libvendaris-terminal.so.$upstream" | sed "s|$root/||" ||
  fail "a library exports what the headers do not declare"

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
MANWIDTH=80 man -l "$root/usr/share/man/man1/vpdemo.1.gz" 2>/dev/null | grep -q 'VENDARIS.DOC' ||
  fail "man -l vpdemo.1.gz"

# A CMake client of the unpacked tree that sets no language standard: the
# targets bring C++20.
build=$root/cmake-client
cmake -S "$src/examples/hello" -B "$build" -DCMAKE_PREFIX_PATH="$root/usr" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$root/cmake.log" 2>&1 &&
  cmake --build "$build" >>"$root/cmake.log" 2>&1 || fail "the CMake client does not build:
$(cat "$root/cmake.log")"
readelf -d "$build/client" | grep -q "(NEEDED).*\[libvendaris.so.$major\]" ||
  fail "the CMake client does not load libvendaris.so.$major"
"$build/client" | sed 's/ *$//' | cmp -s - "$src/tests/install/expected.txt" ||
  fail "the CMake client built from the unpacked packages prints other screens"

# A C++23 client built with pkg-config against the unpacked tree (the .pc
# files find their prefix from where they lie); pkg-config gives neither a
# standard nor ncursesw's definitions to a client of the packages alone.
PKG_CONFIG_PATH=$root/$libdir/pkgconfig
export PKG_CONFIG_PATH
flags=$(pkg-config --cflags vendaris)
if grep -qE -e '(^| )-std=' -e '-D_(DEFAULT|XOPEN)_SOURCE' <<<"$flags"; then
  fail "pkg-config --cflags vendaris gives $flags"
fi
cxx23=-std=c++23
c++ $cxx23 -E -x c++ /dev/null >/dev/null 2>&1 || cxx23=-std=c++2b
printf '#include <vendaris/all.h>\nstatic_assert(__cplusplus > 202002L);\n' >"$root/cxx23.cpp"
c++ $cxx23 -fsyntax-only "$root/cxx23.cpp" $(pkg-config --cflags vendaris) ||
  fail "a C++23 compile with pkg-config's flags is not C++23"
c++ $cxx23 -o "$root/hello" "$src/examples/hello/main.cpp" $(pkg-config --cflags --libs vendaris)
"$root/hello" | sed 's/ *$//' | cmp -s - "$src/tests/install/expected.txt" ||
  fail "the C++23 client built from the unpacked packages prints other screens"
c++ $cxx23 -o "$root/hello_terminal" "$src/examples/terminal/main.cpp" \
  $(pkg-config --cflags --libs vendaris-terminal)
out=$("$root/hello_terminal" </dev/null 2>&1) && fail "hello_terminal ran without a terminal"
[[ $out == "hello_terminal: needs a terminal"* ]] || fail "hello_terminal without a terminal: $out"
echo "package-test: vpdemo, libvendaris$major, libvendaris-terminal$major, libvendaris-dev" \
  "${doc_packages:+and $doc_packages }$version are as expected"
