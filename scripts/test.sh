#!/usr/bin/env bash
# Builds and runs every test: a normal build and an ASan+UBSan build, both
# through ctest. Window tests run under Xvfb. Benchmarks are built (not timed).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"

jobs="$(nproc)"
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi

run_suite() {
  local name="$1"; shift
  local build="$root/build/$name"
  echo "== configure $name"
  cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" "$@" >/dev/null
  echo "== build $name"
  cmake --build "$build" -j "$jobs"
  echo "== test $name"
  (cd "$build" && xvfb-run -a -s "-screen 0 1280x720x24" \
     ctest --output-on-failure -j "$jobs" --timeout 600)
}

export MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_suite debug -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DTETRAPOD_SANITIZE=ON -DTETRAPOD_BENCH=OFF
echo "== all test suites passed"
