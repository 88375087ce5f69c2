# Shared by scripts/test and scripts/demo: install what is missing, configure and build.
set -euo pipefail

TINTOR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

TINTOR_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools
  libqt6sql6-sqlite libqt6sql6-psql
  libftdi1-dev libhidapi-dev pxlib-dev libsodium-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-xserver-utils socat poppler-utils fonts-dejavu-core fonts-liberation
)

tintor_install_packages() {
  local missing=()
  for p in "${TINTOR_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# tintor_configure DIR [cmake options...]
# ccache, when the machine has it, is shared by every work tree under one base folder.
tintor_configure() {
  local dir="$1"; shift
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$TINTOR_ROOT")}" CCACHE_NOHASHDIR=true
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$TINTOR_ROOT" -B "$TINTOR_ROOT/$dir" -G Ninja "${launcher[@]}" "$@"
}

# tintor_build DIR [targets...]
tintor_build() {
  local dir="$1"; shift
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$TINTOR_ROOT")}" CCACHE_NOHASHDIR=true
  fi
  local targets=()
  if [ $# -gt 0 ]; then targets=(--target "$@"); fi
  cmake --build "$TINTOR_ROOT/$dir" -j "$(nproc)" "${targets[@]}"
}
