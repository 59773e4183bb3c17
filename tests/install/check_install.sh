#!/usr/bin/env bash
# Installation and packaging check, standalone:
#   bash tests/install/check_install.sh        (from the repository root)
#
# Builds vorn in a temporary directory, installs it under a DESTDIR with a
# non-default prefix, and builds programs against the installed CMake package
# and pkg-config module and runs them. Exits non-zero at the first failed
# check. Set KEEP_WORK=1 to keep the temporary directory.
# (tests/install/check_debian.sh checks the Debian packages.)
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD

step() { echo "== $*"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

install_missing() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v c++ >/dev/null || missing+=(g++)
  command -v pkg-config >/dev/null || missing+=(pkg-config)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  fi
}

# Runs a vorn executable on examples/hello.vorn; it must end with status 0
# and write "Hello World!" (and CR LF) as its first line.
check_hello() {
  local vorn=$1 output=$work/hello.out status=0 line
  "$vorn" examples/hello.vorn >"$output" || status=$?
  [ "$status" -eq 0 ] || fail "$vorn examples/hello.vorn ended with status $status"
  line=$(head -n 1 "$output" | tr -d '\r')
  [ "$line" = "Hello World!" ] || fail "$vorn examples/hello.vorn wrote '$line' first"
  echo "first line: $line"
}

install_missing
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-install-check.XXXXXX")
if [ "${KEEP_WORK:-0}" = 1 ]; then
  echo "work directory: $work"
else
  trap 'rm -rf "$work"' EXIT
fi
build=$work/build
stage=$work/stage
prefix=/opt/vorn-check
root=$stage$prefix
export CMAKE_BUILD_PARALLEL_LEVEL=2

step "configure and build (release, without tests) in $build"
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_TESTS=OFF >"$work/configure.log" ||
  { cat "$work/configure.log"; fail "configure"; }
cmake --build "$build" -j2 2>&1 | tee "$work/build.log" >/dev/null || { cat "$work/build.log"; fail "build"; }
if grep -q "warning:" "$work/build.log"; then
  grep -A3 "warning:" "$work/build.log"
  fail "the build has compiler warnings"
fi

step "install with DESTDIR=$stage and --prefix $prefix"
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "install"; }
version=$(sed -n 's/^project(vorn VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
soname=libvorn.so.$(sed -n 's/^set(VORN_ABI_VERSION \([0-9]*\))/\1/p' CMakeLists.txt)
expected_files=(bin/vorn include/vorn/vorn.hpp include/vorn/word_frame.hpp lib/libvorn.a
  lib/libvorn.so.$version
  lib/cmake/vorn/vornConfig.cmake lib/cmake/vorn/vornConfigVersion.cmake
  lib/cmake/vorn/vornTargets.cmake lib/pkgconfig/vorn.pc
  share/doc/vorn/examples/embed/main.cpp share/doc/vorn/LICENSE
  share/vim/vimfiles/pack/dist-bundle/start/vorn/ftdetect/vorn.vim
  share/vim/vimfiles/pack/dist-bundle/start/vorn/syntax/vorn.vim
  share/vim/vimfiles/pack/dist-bundle/start/vorn/indent/vorn.vim
  share/vorn/textmate/vorn.tmLanguage.json)
# The manuals, and the README, guides and examples as in the source tree.
# vornkit is built where its libraries are found.
[ -x "$build/vornkit" ] && expected_files+=(bin/vornkit)
for manual in man/*.1; do
  expected_files+=("share/man/man1/$(basename "$manual")")
done
for document in README.md docs/* examples/*; do
  [ -f "$document" ] && expected_files+=("share/doc/vorn/$document")
done
for file in "${expected_files[@]}"; do
  [ -f "$root/$file" ] || fail "not installed: $prefix/$file"
done
echo "installed: ${#expected_files[@]} expected files present"
if [ -n "$(find "$stage" -path "$root" -prune -o -type f -print)" ]; then
  fail "files installed outside the prefix: $(find "$stage" -path "$root" -prune -o -type f -print)"
fi
# The installed package must not point back into the source or build tree.
if grep -rlE "$source_dir|$build" "$root/lib/cmake" "$root/lib/pkgconfig"; then
  fail "installed package files name the source or build directory"
fi
[ ! -e "$root/include/core" ] || fail "internal headers were installed"
# Debian's own files go into the packages only.
for file in share/doc/vorn/copyright share/doc/vorn/changelog share/lintian; do
  [ ! -e "$root/$file" ] || fail "a plain installation has $prefix/$file"
done
# The manual shows the version, and names the installed places.
grep -qx "\.Os vorn $version" "$root/share/man/man1/vorn.1" ||
  fail "the installed manual's .Os line is not '.Os vorn $version'"
places=$(sed -n 's|^\.Pa \(/[^ ]*\).*|\1|p' "$root/share/man/man1/vorn.1")
[ -n "$places" ] || fail "the installed manual names no place"
for place in $places; do
  [[ $place == "$prefix"/* ]] || fail "the installed manual names $place, outside $prefix"
  [ -e "$stage$place" ] || fail "the installed manual names $place, which is not installed"
done
# An example that starts with #! runs as a command.
for example in "$root"/share/doc/vorn/examples/*.vorn; do
  if [ "$(head -c 2 "$example")" = "#!" ] && [ ! -x "$example" ]; then
    fail "$example starts with #! but is not executable"
  fi
done

step "every relative link of the installed documents works"
cmake -DDOC_DIR="$root/share/doc/vorn" -P tests/install/check_doc_links.cmake ||
  fail "links in $prefix/share/doc/vorn"

step "the shared library: versioned names, and only the public interface exported"
[ -L "$root/lib/libvorn.so" ] && [ -L "$root/lib/$soname" ] || fail "libvorn.so or $soname is no link"
readelf -d "$root/lib/libvorn.so.$version" | grep -q "Library soname: \[$soname\]" ||
  fail "the soname of libvorn.so.$version is not $soname"
# Every function the library exports belongs to the API of vorn/vorn.hpp;
# the interpreter's own (TVorn*, the engine, the compiler) stay hidden.
exported=$(nm -D --defined-only "$root/lib/libvorn.so.$version" | c++filt | awk '$2 ~ /^[TW]$/')
echo "$exported" | grep -q "vorn::Runtime::RunText" || fail "the shared library does not export the API"
internal=$(echo "$exported" | grep -E "TVorn|vorn::embed|vorn::platform|Runtime::State" || true)
[ -z "$internal" ] || fail "the shared library exports internals: $internal"
echo "$(echo "$exported" | wc -l) functions exported"

step "installed vorn runs examples/hello.vorn"
check_hello "$root/bin/vorn"

step "consumer built with find_package(vorn) against the installed package"
cmake -S tests/install/consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$root" \
  -DCMAKE_BUILD_TYPE=Release >"$work/consumer.log" || { cat "$work/consumer.log"; fail "configure consumer"; }
cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "build consumer"; }
"$work/consumer/vorn_consumer" || fail "consumer"

step "consumer built with find_package(vorn) against the installed shared library"
cmake -S tests/install/consumer -B "$work/consumer-shared" -DCMAKE_PREFIX_PATH="$root" \
  -DCMAKE_BUILD_TYPE=Release -DVORN_CONSUMER_TARGET=vorn::vorn_shared >"$work/consumer-shared.log" ||
  { cat "$work/consumer-shared.log"; fail "configure shared consumer"; }
cmake --build "$work/consumer-shared" >>"$work/consumer-shared.log" 2>&1 ||
  { cat "$work/consumer-shared.log"; fail "build shared consumer"; }
readelf -d "$work/consumer-shared/vorn_consumer" | grep -q "Shared library: \[$soname\]" ||
  fail "the shared consumer does not load $soname"
"$work/consumer-shared/vorn_consumer" || fail "shared consumer"

step "installed embedding example built with find_package(vorn)"
example_dir=$root/share/doc/vorn/examples/embed
cmake -S "$example_dir" -B "$work/example" -DCMAKE_PREFIX_PATH="$root" >"$work/example.log" ||
  { cat "$work/example.log"; fail "configure example"; }
cmake --build "$work/example" >>"$work/example.log" 2>&1 || { cat "$work/example.log"; fail "build example"; }
"$work/example/embed_example" >"$work/example.out" || fail "example exit status"
diff -u "$example_dir/expected.txt" "$work/example.out" || fail "example output"
echo "example output as expected"

step "consumer built with pkg-config against the installed module"
export PKG_CONFIG_PATH=$root/lib/pkgconfig
pkg-config --exists --print-errors vorn || fail "pkg-config does not find vorn"
read -r -a pc_flags <<<"$(pkg-config --cflags --libs vorn)"
echo "pkg-config vorn $(pkg-config --modversion vorn): ${pc_flags[*]}"
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/install/consumer/main.cpp "${pc_flags[@]}" \
  -o "$work/pc_consumer" || fail "build with pkg-config flags"
# -lvorn finds the shared library where it is installed.
LD_LIBRARY_PATH=$root/lib "$work/pc_consumer" || fail "pkg-config consumer"
step "consumer linked with the installed static library, position independent, in a plugin"
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/install/consumer/main.cpp \
  -I"$root/include" "$root/lib/libvorn.a" -pthread -o "$work/static_consumer" ||
  fail "build with the static library"
"$work/static_consumer" || fail "static consumer"
c++ -std=c++17 -shared -fPIC tests/install/consumer/main.cpp -I"$root/include" \
  "$root/lib/libvorn.a" -pthread -o "$work/plugin.so" || fail "the static library cannot go into a plugin"
unset PKG_CONFIG_PATH

echo "== install checks passed"
