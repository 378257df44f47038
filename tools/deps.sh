# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the content tools and the tests need (sourced by
# ./run-game and ./run-tests). As root it runs apt-get; otherwise it prints the one line to run.
BM_PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libjansson-dev libcurl4-openssl-dev libbox2d-dev libcpp-httplib-dev
  libgtest-dev libbenchmark-dev clang clang-format libclang-rt-14-dev libpng-dev
  librsvg2-bin sox libsox-fmt-mp3 espeak-ng lame xdg-utils xdg-user-dirs ca-certificates openssl
  fonts-dejavu-core fonts-comfortaa python3-fonttools gettext xvfb xauth xdotool openbox
  default-jdk-headless
  desktop-file-utils appstream dpkg-dev
  lintian reuse
  emscripten nodejs chromium
)

bm_install_deps() {
  local missing=()
  local p
  for p in "${BM_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Run this once, then try again:"
    echo "  sudo apt-get install -y ${missing[*]}"
    return 1
  fi
}
