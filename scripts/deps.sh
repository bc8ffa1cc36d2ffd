#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, when any is missing.
# As root it runs apt-get itself; otherwise it prints the one line to run and fails.
set -euo pipefail
packages=(
  cmake make g++ pkg-config            # the build
  binutils                             # objdump: the model library's SONAME read at configure time; nm: the layers test
  libsdl2-dev                          # the window, mouse, keyboard and speaker of the real program
  libasound2-dev libwayland-dev        # their messages kept off the console of the real program
  libx11-dev                           # whether a window manager runs, for full screen without one
  libsdl2-gfx-dev                      # its 8x8 code page 437 bitmap font is our default font
  hershey-fonts-data                   # stroke outlines our triplex and small fonts are built from
  libpng-dev                           # pictures of pages written by the replay tool and tests
  libgif-dev                           # the companion's animated stereograms (GIF)
  libassimp-dev                        # the companion's 3D models (OBJ, STL, PLY, glTF and more)
  libgtest-dev libgmock-dev            # unit tests
  libbenchmark-dev                     # benchmarks
  libspng-dev                          # libspng, measured beside libpng on our rows (bench/png_codec_bench)
  xvfb xdotool x11-apps imagemagick    # the real window tested under a virtual X server
  netpbm                               # pamstereogram, the peer our generator is measured against; its converters test our netpbm pictures
  python3 libxtst6                     # the benchmarks' timing of frames through Xlib, pointer moves through XTest
  time                                 # GNU time: peak memory of each process the benchmarks run
  clang libclang-rt-14-dev             # libFuzzer, for the fuzz targets
  util-linux                           # setpriv: the file-permission tests run as nobody under root; prlimit: the memory limits test; unshare: the model test without its library
  dpkg-dev file lintian                # the Debian package: dpkg-shlibdeps, CPack's look at the programs, its check
  man-db desktop-file-utils appstream  # the installed manuals, menu entry and metadata checked
  emscripten node-acorn                # the web page's build (emcc finds acorn through NODE_PATH)
  chromium nodejs                      # the web page's test in a real browser, driven from Node
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm, for the web test's pinned DevTools client; some Node.js packages bring it themselves.
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
