#!/usr/bin/env bash
# The phone's processor: cross-builds the engine, the game and the headless
# test suites for 64-bit Arm and runs them under qemu-user. Window tests are
# not run here (no display under emulation); the host stages run them.
# A machine that cannot install the arm64 packages skips the stage with a
# line saying so. TETRAPOD_ARM64=0 skips it on purpose; the default leaves
# out the jittered gait and get-up proofs (each takes minutes under
# emulation, and the host stages run them); TETRAPOD_ARM64=full runs them too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "${TETRAPOD_ARM64:-quick}" = "0" ]; then
  echo "== arm64 stage skipped: TETRAPOD_ARM64=0"
  exit 0
fi
if ! bash "$root/scripts/deps-arm64.sh"; then
  echo "== arm64 stage skipped: the arm64 cross-build packages cannot be installed on this machine"
  exit 0
fi

jobs="$(nproc)"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so another clone of the same sources
  # reuses the cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
fi
build="$root/build/arm64"

echo "== configure arm64"
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTETRAPOD_BENCH=OFF >/dev/null

# The headless suites; a suite folder that does not exist yet is left out.
wanted=(test_core test_physics test_input test_storage test_net test_lobby
        test_game_chair test_game_course test_game_menu test_game_net test_game_content)
known="$(cmake --build "$build" --target help)"
suites=()
for s in "${wanted[@]}"; do
  if grep -q "^$s:" <<<"$known"; then suites+=("$s"); fi
done

echo "== build arm64 (${suites[*]})"
cmake --build "$build" -j "$jobs" --target tetrapod tetrapod-lobby "${suites[@]}"
echo "== test arm64 under qemu-user"
labels="$(IFS='|'; echo "${suites[*]}")"
skip=()
if [ "${TETRAPOD_ARM64:-quick}" != "full" ]; then
  skip=(-E 'GaitProof|GetUp')
  echo "== (the jittered gait and get-up proofs are left out under emulation; TETRAPOD_ARM64=full runs them)"
fi
(cd "$build" && env -u DISPLAY ctest --output-on-failure -j "$jobs" --timeout 600 -L "^($labels)\$" "${skip[@]}")

# A record written on either processor loads on the other (needs the host
# build of scripts/test.sh beside this one).
host_menu="$root/build/debug/tests/test_game_menu"
if [ -x "$host_menu" ] && [ -x "$build/tests/test_game_menu" ]; then
  echo "== record exchange $(uname -m) <-> arm64"
  exchange="$(mktemp -d)"
  trap 'rm -rf "$exchange"' EXIT
  only=--gtest_filter=RecordPortability.*
  host="$(uname -m)"
  TETRAPOD_RECORD_EXCHANGE="$exchange" "$host_menu" "$only" --gtest_brief=1
  TETRAPOD_RECORD_EXCHANGE="$exchange" TETRAPOD_RECORD_EXPECT="$host" \
    qemu-aarch64 -L / "$build/tests/test_game_menu" "$only" --gtest_brief=1
  TETRAPOD_RECORD_EXCHANGE="$exchange" TETRAPOD_RECORD_EXPECT=arm64 "$host_menu" "$only" --gtest_brief=1
else
  echo "== record exchange skipped: no host build of test_game_menu (scripts/test.sh builds it)"
fi
echo "== arm64 stage passed"
