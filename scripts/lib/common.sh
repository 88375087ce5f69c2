# Shared by scripts/test, scripts/bench and scripts/demo: install what is missing, configure and build.
set -euo pipefail

TINTOR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

TINTOR_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache mold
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

# ccache is shared by every work tree under one base folder. The sloppiness below keeps direct hits
# for sources whose headers were written moments before (a fresh clone, a checkout, a merge).
tintor_ccache_env() {
  command -v ccache >/dev/null 2>&1 || return 1
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$TINTOR_ROOT")}" CCACHE_NOHASHDIR=true
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime}"
}

# tintor_configure DIR [cmake options...]
tintor_configure() {
  local dir="$1"; shift
  local launcher=()
  if tintor_ccache_env; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$TINTOR_ROOT" -B "$TINTOR_ROOT/$dir" -G Ninja "${launcher[@]}" "$@"
}

# tintor_build DIR [targets...]
tintor_build() {
  local dir="$1"; shift
  tintor_ccache_env || true
  local targets=()
  if [ $# -gt 0 ]; then targets=(--target "$@"); fi
  cmake --build "$TINTOR_ROOT/$dir" -j "$(nproc)" "${targets[@]}"
}
