# Shared by run.sh and test.sh: the Debian packages the build needs, the build
# itself and the environment the tests run in.

BF_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libsqlite3-dev
  fonts-liberation2
)

bf_install_packages() {
  local missing=()
  for p in "${BF_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installerar: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

bf_build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Tests never touch the real home folder.
bf_test_environment() {
  local home
  home="$(pwd)/$1/testhome"
  mkdir -p "$home/runtime" "$home/tmp" "$home/Documents"
  chmod 700 "$home/runtime"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp"
  export QT_QPA_PLATFORM=offscreen
}
