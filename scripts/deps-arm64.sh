#!/usr/bin/env bash
# Installs what the arm64 cross build needs (cmake/toolchains/aarch64-linux-gnu.cmake):
# the arm64 package architecture, Debian's cross compiler, qemu-user to run
# the programs, and the -dev packages as :arm64. Like deps.sh it calls
# apt-get only when something is missing. Exits non-zero, saying why, when
# the packages cannot be had here.
set -euo pipefail

PACKAGES=(
  crossbuild-essential-arm64 qemu-user
  libbullet-dev:arm64 libsdl2-dev:arm64 libenet-dev:arm64 libstb-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
  libgl-dev:arm64 libegl-dev:arm64 libgles-dev:arm64
)

have_arch=0
if dpkg --print-foreign-architectures | grep -qx arm64; then have_arch=1; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "$have_arch" -eq 1 ] && [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "error: arm64 packages missing and not root (no sudo): ${missing[*]}" >&2; exit 1
  fi
fi
echo "Installing the arm64 cross-build packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if [ "$have_arch" -eq 0 ]; then $SUDO dpkg --add-architecture arm64; fi
$SUDO apt-get update -q >&2
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
