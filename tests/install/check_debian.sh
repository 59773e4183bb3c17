#!/usr/bin/env bash
# The Debian packages, made and used as a packager and a user would:
#   bash tests/install/check_debian.sh [BUILD_DIR]   (from the repository root, as root)
#
# BUILD_DIR is a build in which the README's packaging command has run
# (configured for the prefix /usr, then cpack -G DEB), as CI leaves it;
# without it, the check makes one in a temporary directory the same way,
# with the shared library as by default. It checks the three packages, vorn,
# libvornN (N from the soname) and libvorn-dev, with lintian, their control
# fields and control files, and their contents against a plain installation;
# installs them with dpkg -i; runs the installed examples, also as commands;
# finds the manual with man and the Vim files with Vim; checks every link of
# the installed documents; builds programs against the installed libraries
# (the embedding example with CMake, a consumer of the shared library with
# CMake and with pkg-config, one of the static library) and runs them; and
# removes the packages again, the library last, checking that nothing of
# them is left. Packages of these names that were installed before are gone
# afterwards. Exits non-zero at the first failed check. Set KEEP_WORK=1 to
# keep the temporary directory.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD

step() { echo "== $*"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "installing packages with dpkg needs root"

install_missing() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v c++ >/dev/null || missing+=(g++)
  command -v pkg-config >/dev/null || missing+=(pkg-config)
  command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
  command -v file >/dev/null || missing+=(file) # cpack's DEB generator
  command -v lintian >/dev/null || missing+=(lintian)
  command -v man >/dev/null || missing+=(man-db)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
  fi
}

packages=(vorn libvorn-dev) # and the library's, once its name is known
# Removes the packages, when installed, and says whether dpkg had anything
# to complain about (such as a directory left behind).
remove_packages() {
  local installed=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "ok installed" &&
      installed+=("$package")
  done
  [ ${#installed[@]} -eq 0 ] || dpkg --purge "${installed[@]}" 2>&1
}

# Runs a command in a folder; it must end with status 0 and write exactly
# the bytes of an example's .out file.
check_example_output() {
  local out_file=$1 folder=$2 actual=$work/actual.out status=0
  shift 2
  (cd "$folder" && "$@") >"$actual" || status=$?
  [ "$status" -eq 0 ] || fail "$* ended with status $status"
  cmp -s "$out_file" "$actual" || fail "$* wrote other bytes than $out_file"
  echo "ok: $*"
}

install_missing
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-debian-check.XXXXXX")
# Two runs on one machine must not install and remove under each other.
exec 9>/var/lock/vorn-check-debian.lock
flock -w 1800 9 || fail "another check of the Debian packages holds /var/lock/vorn-check-debian.lock"
cleanup() {
  remove_packages >/dev/null || true
  if [ "${KEEP_WORK:-0}" = 1 ]; then echo "work directory: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
export CMAKE_BUILD_PARALLEL_LEVEL=2

if [ $# -ge 1 ]; then
  build=$(cd "$1" && pwd)
  step "the packages that the README's command made in $build"
else
  build=$work/build
  step "configure for the prefix /usr and build (release, without tests) in $build"
  cmake -S "$source_dir" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DVORN_BUILD_TESTS=OFF \
    >"$work/configure.log" || { cat "$work/configure.log"; fail "configure"; }
  cmake --build "$build" -j2 >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
  step "packages with cpack -G DEB"
  (cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=/usr/lib/$multiarch
# The library's package is named after the soname of the library it holds.
soname=$(readelf -d "$build"/libvorn.so.*.*.* | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ $soname =~ ^libvorn\.so\.([0-9]+)$ ]] || fail "the shared library's soname is '$soname'"
library=libvorn${BASH_REMATCH[1]}
packages=(vorn libvorn-dev "$library")
vorn_deb=$build/vorn_${version}_${arch}.deb
dev_deb=$build/libvorn-dev_${version}_${arch}.deb
library_deb=$build/${library}_${version}_${arch}.deb
debs=("$vorn_deb" "$library_deb" "$dev_deb")
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || fail "cpack made no $(basename "$deb")"
  echo "package: $(basename "$deb")"
done

step "lintian --pedantic: no tag at all, overridden ones aside"
# Lintian warns about running as root; only its tags matter here.
if ! lintian --display-info --pedantic --fail-on error,warning,info,pedantic \
  "${debs[@]}" 2>"$work/lintian.err" >"$work/lintian.out" || [ -s "$work/lintian.out" ]; then
  cat "$work/lintian.out" "$work/lintian.err"
  fail "lintian"
fi
echo "lintian: clean"

step "control fields and control files"
field() { dpkg-deb --field "$1" "$2"; }
check_field() {
  local deb=$1 name=$2 expected=$3 actual
  actual=$(field "$deb" "$name")
  [ "$actual" = "$expected" ] || fail "$(basename "$deb"): $name is '$actual', not '$expected'"
}
check_field "$vorn_deb" Package vorn
check_field "$library_deb" Package "$library"
check_field "$dev_deb" Package libvorn-dev
check_field "$vorn_deb" Section interpreters
check_field "$library_deb" Section libs
check_field "$dev_deb" Section libdevel
for deb in "${debs[@]}"; do
  check_field "$deb" Version "$version"
  [[ "$(field "$deb" Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "$(basename "$deb"): Maintainer '$(field "$deb" Maintainer)' is no name and address"
done
check_field "$dev_deb" Depends "$library (= $version)"
for dependency in libc6 libstdc++6; do
  [[ "$(field "$library_deb" Depends)" == *"$dependency "* ]] ||
    fail "$library's Depends lack $dependency: $(field "$library_deb" Depends)"
done
# The Depends of vorn come from the shared libraries its programs use: none
# for static programs, the C and C++ runtimes for dynamic ones.
dpkg-deb -x "$vorn_deb" "$work/vorn-deb"
if readelf -d "$work"/vorn-deb/usr/bin/* | grep -q NEEDED; then
  for dependency in libc6 libstdc++6; do
    [[ "$(field "$vorn_deb" Depends)" == *"$dependency "* ]] ||
      fail "vorn uses shared libraries, but its Depends lack $dependency: $(field "$vorn_deb" Depends)"
  done
else
  check_field "$vorn_deb" Depends ""
fi
echo "vorn depends on: '$(field "$vorn_deb" Depends)'; $library on: '$(field "$library_deb" Depends)'"
# The library tells dpkg-shlibdeps which package and version a program built
# against it needs, for every function it exports, and has ldconfig run by
# a trigger rather than by maintainer scripts.
dpkg-deb --control "$library_deb" "$work/library-control"
[ "$(head -n 1 "$work/library-control/symbols")" = "$soname $library #MINVER#" ] ||
  fail "the symbols file starts with '$(head -n 1 "$work/library-control/symbols")'"
exported=$(nm -D --defined-only "$build/libvorn.so.$version" | awk '$2 ~ /^[TWVDBRu]$/ {print $3}' | sort -u)
listed=$(sed -n 's/^ \([^@ ]*\)@Base .*/\1/p' "$work/library-control/symbols" | sort -u)
[ "$exported" = "$listed" ] || fail "the symbols file does not list the exported symbols: $(diff <(echo "$exported") <(echo "$listed") | head -5)"
grep -qx "${soname%.so.*} ${soname##*.so.} $library (>= $version)" "$work/library-control/shlibs" ||
  fail "shlibs is '$(cat "$work/library-control/shlibs")'"
grep -qx "activate-noawait ldconfig" "$work/library-control/triggers" || fail "no ldconfig trigger"
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/library-control/$script" ] || fail "$library has a $script script"
done
echo "$library: symbols ($(echo "$listed" | wc -l) symbols), shlibs, ldconfig trigger"

step "the packages hold what a plain installation under /usr does"
# The manuals are compressed; the licence is in the copyright files instead.
DESTDIR=$work/plain cmake --install "$build" >"$work/plain.log"
(cd "$work/plain" && find . -type f -o -type l) | sed 's|^\./||' |
  sed 's|^\(usr/share/man/.*\)$|\1.gz|' | grep -vx 'usr/share/doc/vorn/LICENSE' | sort >"$work/plain.list"
for deb in "${debs[@]}"; do
  dpkg-deb --contents "$deb" | grep -v '^d' | awk '{print $6}'
done | sed 's|^\./||' |
  grep -vE '^usr/share/doc/[^/]+/(copyright|changelog\.gz)$|^usr/share/lintian/overrides/' |
  sort >"$work/packaged.list"
diff -u "$work/plain.list" "$work/packaged.list" || fail "the packages and the plain installation differ"
echo "$(wc -l <"$work/packaged.list") files, as installed"

step "dpkg -i the three packages"
for package in "${packages[@]}"; do
  if dpkg-query -W "$package" >/dev/null 2>&1; then
    echo "$package was installed before; this check removes it at its end"
  fi
done
# Images that leave out documentation and manuals must still take these.
dpkg --path-include='/usr/share/doc/vorn/*' --path-include='/usr/share/man/man1/*' \
  -i "${debs[@]}" >"$work/dpkg-install.log" 2>&1 || { cat "$work/dpkg-install.log"; fail "dpkg -i"; }
for package in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status} ${Version}' "$package")" = "install ok installed $version" ] ||
    fail "$package is not installed: $(dpkg-query -W -f='${Status} ${Version}' "$package")"
  dpkg-query -L "$package" >>"$work/installed-paths.list"
done
ldconfig -p | grep -q "^\s*$soname " || fail "ldconfig does not know $soname"

step "the installed vorn runs the installed examples; those with #! also as commands"
examples=/usr/share/doc/vorn/examples
for script in "$examples"/*.vorn; do
  check_example_output "${script%.vorn}.out" "$examples" /usr/bin/vorn "$(basename "$script")"
  if [ "$(head -c 2 "$script")" = "#!" ]; then
    [ -x "$script" ] || fail "$script starts with #! but is not executable"
    check_example_output "${script%.vorn}.out" "$examples" env PATH=/usr/bin:/bin "./$(basename "$script")"
  fi
done

step "man: the manual shows the version and names installed places"
manual=$(man -w vorn)
[ "$manual" = /usr/share/man/man1/vorn.1.gz ] || fail "man -w vorn gives '$manual'"
MANWIDTH=80 man vorn 2>/dev/null | tail -n 1 | grep -q "^vorn $version " ||
  fail "the manual's last line, '$(MANWIDTH=80 man vorn 2>/dev/null | tail -n 1)', does not show vorn $version"
places=$(zcat "$manual" | sed -n 's|^\.Pa \(/[^ ]*\).*|\1|p')
[ -n "$places" ] || fail "the manual names no installed place"
for place in $places; do
  [ -e "$place" ] || fail "the manual names $place, which is not installed"
done
echo "manual: $manual, version $version, $(echo "$places" | wc -l) places that exist"

step "every relative link of the installed documents works"
cmake -DDOC_DIR=/usr/share/doc/vorn -P tests/install/check_doc_links.cmake ||
  fail "links in /usr/share/doc/vorn"

if command -v vim >/dev/null; then
  step "Vim finds the vorn file type, syntax and indentation system-wide"
  cat >"$work/vim-check.vim" <<EOF
filetype indent on
syntax on
edit $examples/hello.vorn
call writefile([&filetype . ' ' . get(b:, 'current_syntax', '') . ' ' . &indentexpr], '$work/vim.out')
qall!
EOF
  # No vimrc of the user, but the system-wide add-ons load as always.
  HOME=$work vim -N -es -i NONE -u NORC -S "$work/vim-check.vim" </dev/null >/dev/null 2>&1 || true
  [ "$(cat "$work/vim.out" 2>/dev/null)" = "vorn vorn GetVornIndent(v:lnum)" ] ||
    fail "vim gave file type, syntax and indentation '$(cat "$work/vim.out" 2>/dev/null)'," \
      "not 'vorn vorn GetVornIndent(v:lnum)'"
  echo "vim: file type vorn, syntax vorn, indentation GetVornIndent(v:lnum)"
fi

step "the embedding example built against the installed static library with CMake"
cp -r "$examples/embed" "$work/embed"
cmake -S "$work/embed" -B "$work/embed/build" >"$work/embed.log" ||
  { cat "$work/embed.log"; fail "configure the embedding example"; }
grep -qx "vorn_DIR:PATH=$libdir/cmake/vorn" "$work/embed/build/CMakeCache.txt" ||
  fail "find_package(vorn) found $(grep vorn_DIR "$work/embed/build/CMakeCache.txt")"
cmake --build "$work/embed/build" >>"$work/embed.log" 2>&1 ||
  { cat "$work/embed.log"; fail "build the embedding example"; }
if readelf -d "$work/embed/build/embed_example" | grep -q "Shared library: \[libvorn"; then
  fail "the example, linked with vorn::vorn, loads the shared library"
fi
"$work/embed/build/embed_example" >"$work/embed.out" || fail "embedding example exit status"
diff -u "$examples/embed/expected.txt" "$work/embed.out" || fail "embedding example output"
echo "ok: CMake, vorn::vorn"

# A program that loads the shared library: it must name the soname, and run.
check_shared_consumer() {
  local program=$1
  readelf -d "$program" | grep -q "Shared library: \[$soname\]" ||
    fail "$program does not load $soname"
  "$program" || fail "$program"
}

step "a consumer of the shared library, with CMake (vorn::vorn_shared) and with pkg-config"
cmake -S tests/install/consumer -B "$work/consumer-shared" -DCMAKE_BUILD_TYPE=Release \
  -DVORN_CONSUMER_TARGET=vorn::vorn_shared >"$work/consumer-shared.log" ||
  { cat "$work/consumer-shared.log"; fail "configure the shared consumer"; }
cmake --build "$work/consumer-shared" >>"$work/consumer-shared.log" 2>&1 ||
  { cat "$work/consumer-shared.log"; fail "build the shared consumer"; }
check_shared_consumer "$work/consumer-shared/vorn_consumer"
read -r -a pc_flags <<<"$(pkg-config --cflags --libs vorn)"
c++ -std=c++17 tests/install/consumer/main.cpp "${pc_flags[@]}" -o "$work/pc_consumer" ||
  fail "build with pkg-config"
check_shared_consumer "$work/pc_consumer"
echo "ok: both load $soname from $library"

step "a consumer of the static library, by its path"
c++ -std=c++17 tests/install/consumer/main.cpp -I/usr/include "$libdir/libvorn.a" -pthread \
  -o "$work/static_consumer" || fail "build with the static library"
if readelf -d "$work/static_consumer" | grep -q "Shared library: \[libvorn"; then
  fail "the static consumer loads the shared library"
fi
"$work/static_consumer" || fail "static consumer"
echo "ok: static"

step "dpkg --purge vorn and libvorn-dev: the shared consumers still run on $library alone"
dpkg --purge vorn libvorn-dev >"$work/dpkg-remove.log" 2>&1 || { cat "$work/dpkg-remove.log"; fail "dpkg --purge"; }
check_shared_consumer "$work/consumer-shared/vorn_consumer"
"$work/pc_consumer" || fail "the pkg-config consumer without libvorn-dev"

step "dpkg --purge $library: nothing of the packages is left"
dpkg --purge "$library" >>"$work/dpkg-remove.log" 2>&1 || { cat "$work/dpkg-remove.log"; fail "dpkg --purge"; }
cat "$work/dpkg-remove.log"
if grep -qi "warning" "$work/dpkg-remove.log"; then fail "dpkg warned while removing"; fi
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    fail "$package is still installed"
  fi
done
# Every file and link, and every folder of their own (shared ones, such as
# /usr/lib/<multiarch>, stay for the other packages that use them).
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    case $path in
    */vorn | */vorn/* | */libvorn* | */libvorn*/*) [ ! -e "$path" ] || fail "$path is still there" ;;
    esac
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "$path is still there"
  fi
done <"$work/installed-paths.list"
if ldconfig -p | grep -q "$soname"; then fail "ldconfig still knows $soname"; fi
echo "$(sort -u "$work/installed-paths.list" | wc -l) paths gone"

echo "== Debian package checks passed"
