#!/usr/bin/env bash
# Builds and runs every test: a normal build and an ASan+UBSan build, both
# through ctest. Window tests run under Xvfb. Benchmarks are built (not timed).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"

jobs="$(nproc)"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so another clone of the same sources
  # reuses the cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
fi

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
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

run_suite debug -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DTETRAPOD_SANITIZE=ON -DTETRAPOD_BENCH=OFF

# Fuzz stage: a clang build of the libFuzzer targets only (fuzz/), each run for
# a short time from its seeds; a crash or sanitizer report fails the script.
run_fuzz() {
  local build="$root/build/fuzz"
  local secs="${TETRAPOD_FUZZ_SECONDS:-15}"
  echo "== configure fuzz"
  cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTETRAPOD_FUZZ=ON -DTETRAPOD_TESTS=OFF -DTETRAPOD_BENCH=OFF >/dev/null
  echo "== build fuzz"
  cmake --build "$build" --target fuzzers -j "$jobs"
  local exe seeds name
  while read -r exe seeds; do
    [ -n "$exe" ] || continue
    name="$(basename "$exe")"
    mkdir -p "$build/corpus/$name" "$build/artifacts" "$seeds"
    echo "== fuzz $name (${secs}s)"
    if ! "$exe" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$name-" "$build/corpus/$name" "$seeds" >"$build/$name.log" 2>&1; then
      tail -n 60 "$build/$name.log"
      echo "== fuzz $name found a fault (inputs in $build/artifacts)"
      exit 1
    fi
  done < "$build/fuzz/fuzzers.txt"
}
run_fuzz

# The phone's processor: the headless suites cross-built for arm64 and run
# under qemu-user (skipped, with a line saying so, where that cannot be set up).
bash "$root/scripts/test-arm64.sh"
echo "== all test suites passed"
