# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# The libraries of the browser build, from Debian's source packages, built once with emscripten
# into a cache folder (sourced by ./run-web and ./run-tests; bm_web_deps prints nothing when the
# cache is complete). No emscripten ports: they download, and nothing here may.
#   BM_WEB_DEPS  the cache folder (default: .cache/web in the repository)
BM_WEB_PACKAGES=(emscripten dpkg-dev chromium)  # and node + npm, from Debian when missing
BM_WEB_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BM_WEB_DEPS="${BM_WEB_DEPS:-$BM_WEB_ROOT/.cache/web}"
# Debian's emscripten runs Debian's node modules (acorn); a node from elsewhere must find them.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# Bumped when the way a library is built changes, so an old cache is built again.
BM_WEB_DEPS_STAMP="deps-5"
# Wasm SIMD: SDL's software drawing is most of a frame's work (browsers since 2021-2023).
BM_WEB_CFLAGS="-msimd128"

bm_web_packages() {
  local missing=() p
  for p in "${BM_WEB_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run this once, then try again:"
    echo "  sudo apt-get install -y ${missing[*]}"
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# A deb-src entry for the archive the machine already uses, in a sources file of its own.
bm_web_source_list() {
  local list=/etc/apt/sources.list.d/brindlemoor-src.sources
  [ -f "$list" ] && return 0
  local uri suite
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
  suite=$(awk '/^Suites:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  [ -n "$suite" ] || suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  if [ "$(id -u)" -ne 0 ]; then
    echo "Need a deb-src entry for $uri $suite main in $list (as root)"
    return 1
  fi
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    "$uri" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg >"$list"
  apt-get update -qq
}

# Runs a configure + build + install of one CMake tree into the prefix, quietly; the log stays.
bm_web_cmake() {
  local name=$1 src=$2
  shift 2
  local log="$BM_WEB_DEPS/logs/$name.log"
  echo "  $name"
  if ! { emcmake cmake -S "$src" -B "$BM_WEB_DEPS/build/$name" -G Ninja \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$BM_WEB_DEPS/prefix" \
           -DCMAKE_PREFIX_PATH="$BM_WEB_DEPS/prefix" -DCMAKE_FIND_ROOT_PATH="$BM_WEB_DEPS/prefix" \
           -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$BM_WEB_CFLAGS" -DCMAKE_CXX_FLAGS="$BM_WEB_CFLAGS" "$@" &&
         cmake --build "$BM_WEB_DEPS/build/$name" -j "${BM_WEB_JOBS:-4}" &&
         cmake --install "$BM_WEB_DEPS/build/$name"; } >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "web deps: building $name failed (log: $log)"
    return 1
  fi
}

# Fetches and unpacks one source package once; prints the unpacked folder.
bm_web_source() {
  local pkg=$1 dir
  dir=$(ls -d "$BM_WEB_DEPS/src/$pkg"/*/ 2>/dev/null | head -n1)
  if [ -z "$dir" ]; then
    mkdir -p "$BM_WEB_DEPS/src/$pkg"
    (cd "$BM_WEB_DEPS/src/$pkg" && apt-get source -qq --download-only "$pkg" >/dev/null 2>&1 &&
      dpkg-source --no-check -x ./*.dsc >/dev/null 2>&1) || {
      echo "web deps: apt-get source $pkg failed" >&2
      return 1
    }
    dir=$(ls -d "$BM_WEB_DEPS/src/$pkg"/*/ | head -n1)
  fi
  echo "$dir"
}

# Builds one library from a source package unless the cache has it already.
bm_web_lib() {
  local name=$1 pkg=$2 src
  shift 2
  [ -f "$BM_WEB_DEPS/done/$name" ] && return 0
  src=$(bm_web_source "$pkg") || return 1
  bm_web_cmake "$name" "$src" "$@" || return 1
  rm -rf "$BM_WEB_DEPS/build/$name"  # the objects are in the prefix's library now
  touch "$BM_WEB_DEPS/done/$name"
}

# zlib (for libpng) with emcc alone: Debian's tree lacks files its CMake list names.
bm_web_zlib() {
  [ -f "$BM_WEB_DEPS/done/zlib" ] && return 0
  local src obj="$BM_WEB_DEPS/build/zlib" f
  src=$(bm_web_source zlib) || return 1
  echo "  zlib"
  [ -f "$src/zconf.h" ] || cp "$src/zconf.h.included" "$src/zconf.h"  # a CMake run renames it
  mkdir -p "$obj"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
           inftrees trees uncompr zutil; do
    emcc -O2 $BM_WEB_CFLAGS -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$src/$f.c" -o "$obj/$f.o" >>"$BM_WEB_DEPS/logs/zlib.log" 2>&1 || {
      echo "web deps: building zlib failed (log: $BM_WEB_DEPS/logs/zlib.log)"
      return 1
    }
  done
  mkdir -p "$BM_WEB_DEPS/prefix/lib" "$BM_WEB_DEPS/prefix/include"
  emar rcs "$BM_WEB_DEPS/prefix/lib/libz.a" "$obj"/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$BM_WEB_DEPS/prefix/include/"
  rm -rf "$obj"
  touch "$BM_WEB_DEPS/done/zlib"
}

bm_web_deps() {
  [ -f "$BM_WEB_DEPS/$BM_WEB_DEPS_STAMP" ] && return 0
  bm_web_packages || return 1
  bm_web_source_list || return 1
  local started=$SECONDS
  echo "== web libraries into $BM_WEB_DEPS (once)"
  mkdir -p "$BM_WEB_DEPS/src" "$BM_WEB_DEPS/logs" "$BM_WEB_DEPS/prefix" "$BM_WEB_DEPS/done"
  local p="$BM_WEB_DEPS/prefix"
  bm_web_zlib || return 1
  bm_web_lib libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="$p/include" -DZLIB_LIBRARY="$p/lib/libz.a" || return 1
  # FreeType with the zlib above: its own copy would clash with it at link time.
  bm_web_lib freetype freetype -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_INCLUDE_DIR="$p/include" -DZLIB_LIBRARY="$p/lib/libz.a" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON || return 1
  # Debian's SDL2 with its own emscripten backend, no threads (the web build has none).
  bm_web_lib SDL2 libsdl2 \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF || return 1
  bm_web_lib SDL2_image libsdl2-image \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF || return 1
  bm_web_lib SDL2_mixer libsdl2-mixer \
    -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF || return 1
  bm_web_lib SDL2_ttf libsdl2-ttf \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF || return 1
  bm_web_lib jansson jansson \
    -DJANSSON_BUILD_DOCS=OFF -DJANSSON_EXAMPLES=OFF -DJANSSON_WITHOUT_TESTS=ON || return 1
  bm_web_lib box2d box2d \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF || return 1
  touch "$BM_WEB_DEPS/$BM_WEB_DEPS_STAMP"
  echo "web libraries built in $((SECONDS - started)) s"
}
