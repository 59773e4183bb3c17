#!/usr/bin/env bash
# The Debian packages, made and used as a packager and a user would, standalone:
#   bash tests/install/check_debian.sh        (from the repository root, as root)
#
# Builds vorn for the prefix /usr in a temporary directory and makes the vorn
# and libvorn-dev packages with cpack; checks them with lintian, their control
# fields, and their contents against a plain installation; installs both with
# dpkg -i, runs the installed examples, finds the manual with man -w and the
# Vim files with Vim, builds the embedding example against the installed
# libvorn-dev with CMake and with pkg-config, and removes both packages again.
# Packages of these names that were installed before are gone afterwards.
# Exits non-zero at the first failed check. Set KEEP_WORK=1 to keep the
# temporary directory.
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
  command -v lintian >/dev/null || missing+=(lintian)
  command -v man >/dev/null || missing+=(man-db)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
  fi
}

# Removes both packages, when installed, and says whether dpkg had anything
# to complain about (such as a directory left behind).
remove_packages() {
  local installed=()
  for package in libvorn-dev vorn; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "ok installed" &&
      installed+=("$package")
  done
  [ ${#installed[@]} -eq 0 ] || dpkg --purge "${installed[@]}" 2>&1
}

# Runs a command; it must end with status 0 and write exactly the expected
# output of an example (its .out file), with every line feed as CR LF.
check_example_output() {
  local out_file=$1 expected=$work/expected.out actual=$work/actual.out status=0
  shift
  perl -pe 's/\n/\r\n/' "$out_file" >"$expected"
  "$@" >"$actual" || status=$?
  [ "$status" -eq 0 ] || fail "$* ended with status $status"
  cmp -s "$expected" "$actual" || fail "$* wrote other bytes than $out_file"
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
build=$work/build
export CMAKE_BUILD_PARALLEL_LEVEL=2

step "configure for the prefix /usr and build (release, without tests) in $build"
# The packages carry the static library only: a shared library would need a
# runtime package of its own (named after its soname), which is not made yet.
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVORN_BUILD_TESTS=OFF -DVORN_SHARED_LIBRARY=OFF >"$work/configure.log" || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$build" -j2 >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }

step "packages with cpack -G DEB"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
vorn_deb=$build/vorn_${version}_${arch}.deb
dev_deb=$build/libvorn-dev_${version}_${arch}.deb
for deb in "$vorn_deb" "$dev_deb"; do
  [ -f "$deb" ] || fail "cpack made no $(basename "$deb")"
  echo "package: $(basename "$deb")"
done

step "lintian --pedantic: no tag at all, overridden ones aside"
# Lintian warns about running as root; only its tags matter here.
if ! lintian --display-info --pedantic --fail-on error,warning,info,pedantic \
  "$vorn_deb" "$dev_deb" 2>"$work/lintian.err" >"$work/lintian.out" || [ -s "$work/lintian.out" ]; then
  cat "$work/lintian.out" "$work/lintian.err"
  fail "lintian"
fi
echo "lintian: clean"

step "control fields"
field() { dpkg-deb --field "$1" "$2"; }
check_field() {
  local deb=$1 name=$2 expected=$3 actual
  actual=$(field "$deb" "$name")
  [ "$actual" = "$expected" ] || fail "$(basename "$deb"): $name is '$actual', not '$expected'"
}
check_field "$vorn_deb" Package vorn
check_field "$dev_deb" Package libvorn-dev
check_field "$vorn_deb" Section interpreters
check_field "$dev_deb" Section libdevel
for deb in "$vorn_deb" "$dev_deb"; do
  check_field "$deb" Version "$version"
  [[ "$(field "$deb" Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "$(basename "$deb"): Maintainer '$(field "$deb" Maintainer)' is no name and address"
done
check_field "$dev_deb" Depends "vorn (= $version)"
# The Depends of vorn come from the shared libraries its program uses: none
# for a static program, the C and C++ runtimes for a dynamic one.
dpkg-deb -x "$vorn_deb" "$work/vorn-deb"
if readelf -d "$work/vorn-deb/usr/bin/vorn" | grep -q NEEDED; then
  for library in libc6 libstdc++6; do
    [[ "$(field "$vorn_deb" Depends)" == *"$library "* ]] ||
      fail "vorn uses shared libraries, but its Depends lack $library: $(field "$vorn_deb" Depends)"
  done
else
  check_field "$vorn_deb" Depends ""
fi
echo "vorn depends on: '$(field "$vorn_deb" Depends)'"

step "the packages hold what a plain installation under /usr does"
# The manual is compressed; the licence is in the copyright files instead.
DESTDIR=$work/plain cmake --install "$build" >"$work/plain.log"
(cd "$work/plain" && find . -type f -o -type l) | sed 's|^\./||' |
  sed 's|^\(usr/share/man/.*\)$|\1.gz|' | grep -vx 'usr/share/doc/vorn/LICENSE' | sort >"$work/plain.list"
for deb in "$vorn_deb" "$dev_deb"; do
  dpkg-deb --contents "$deb" | grep -v '^d' | awk '{print $6}'
done | sed 's|^\./||' |
  grep -vE '^usr/share/doc/[^/]+/(copyright|changelog\.gz)$|^usr/share/lintian/overrides/' |
  sort >"$work/packaged.list"
diff -u "$work/plain.list" "$work/packaged.list" || fail "the packages and the plain installation differ"
echo "$(wc -l <"$work/packaged.list") files, as installed"

step "dpkg -i both packages"
if dpkg-query -W vorn libvorn-dev >/dev/null 2>&1; then
  echo "vorn or libvorn-dev was installed before; this check removes them at its end"
fi
# Images that leave out documentation and manuals must still take these.
dpkg --path-include='/usr/share/doc/vorn/*' --path-include='/usr/share/man/man1/vorn.1.gz' \
  -i "$vorn_deb" "$dev_deb" >"$work/dpkg-install.log" 2>&1 ||
  { cat "$work/dpkg-install.log"; fail "dpkg -i"; }
for package in vorn libvorn-dev; do
  [ "$(dpkg-query -W -f='${Status} ${Version}' "$package")" = "install ok installed $version" ] ||
    fail "$package is not installed: $(dpkg-query -W -f='${Status} ${Version}' "$package")"
done

step "the installed vorn runs the installed examples"
examples=/usr/share/doc/vorn/examples
for script in "$examples"/*.vorn; do
  check_example_output "${script%.vorn}.out" /usr/bin/vorn "$script"
done
# An example that starts with #! runs as a command, and finds vorn in PATH.
cp "$examples/countdown.vorn" "$work/countdown"
chmod +x "$work/countdown"
check_example_output "$examples/countdown.out" env PATH=/usr/bin:/bin "$work/countdown"

step "man -w vorn"
manual=$(man -w vorn)
[ "$manual" = /usr/share/man/man1/vorn.1.gz ] || fail "man -w vorn gives '$manual'"
zcat "$manual" | grep -q '^\.Pa /usr/share/doc/vorn/examples/ ' ||
  fail "the manual does not name the installed examples"
echo "manual: $manual"

if command -v vim >/dev/null; then
  step "Vim finds the vorn file type and syntax system-wide"
  cat >"$work/vim-check.vim" <<EOF
filetype on
syntax on
edit $examples/hello.vorn
call writefile([&filetype . ' ' . get(b:, 'current_syntax', '')], '$work/vim.out')
qall!
EOF
  # No vimrc of the user, but the system-wide add-ons load as always.
  HOME=$work vim -N -es -i NONE -u NORC -S "$work/vim-check.vim" </dev/null >/dev/null 2>&1 || true
  [ "$(cat "$work/vim.out" 2>/dev/null)" = "vorn vorn" ] ||
    fail "vim gave file type and syntax '$(cat "$work/vim.out" 2>/dev/null)', not 'vorn vorn'"
  echo "vim: file type vorn, syntax vorn"
fi

step "the embedding example built against the installed libvorn-dev with CMake"
cp -r "$examples/embed" "$work/embed"
cmake -S "$work/embed" -B "$work/embed/build" >"$work/embed.log" ||
  { cat "$work/embed.log"; fail "configure the embedding example"; }
grep -qx 'vorn_DIR:PATH=/usr/lib/.*/cmake/vorn' "$work/embed/build/CMakeCache.txt" ||
  fail "find_package(vorn) found $(grep vorn_DIR "$work/embed/build/CMakeCache.txt")"
cmake --build "$work/embed/build" >>"$work/embed.log" 2>&1 ||
  { cat "$work/embed.log"; fail "build the embedding example"; }
"$work/embed/build/embed_example" >"$work/embed.out" || fail "embedding example exit status"
diff -u "$examples/embed/expected.txt" "$work/embed.out" || fail "embedding example output"
echo "ok: CMake"

step "the embedding example built with the flags of pkg-config vorn"
read -r -a pc_flags <<<"$(pkg-config --cflags --libs vorn)"
c++ -std=c++17 "$work/embed/main.cpp" "${pc_flags[@]}" -o "$work/embed_pc" || fail "build with pkg-config"
"$work/embed_pc" >"$work/embed_pc.out" || fail "pkg-config build exit status"
diff -u "$examples/embed/expected.txt" "$work/embed_pc.out" || fail "pkg-config build output"
echo "ok: pkg-config"

step "dpkg --purge both packages"
remove_packages >"$work/dpkg-remove.log" || { cat "$work/dpkg-remove.log"; fail "dpkg --purge"; }
cat "$work/dpkg-remove.log"
if grep -qi "warning" "$work/dpkg-remove.log"; then fail "dpkg warned while removing"; fi
for package in vorn libvorn-dev; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    fail "$package is still installed"
  fi
done
for path in /usr/bin/vorn /usr/share/doc/vorn /usr/share/vorn /usr/include/vorn \
  "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake/vorn"; do
  [ ! -e "$path" ] || fail "$path is still there"
done

echo "== Debian package checks passed"
