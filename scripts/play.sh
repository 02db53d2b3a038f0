#!/usr/bin/env bash
# Builds the game (release) and runs it. Extra arguments go to the game, e.g.
#   bash scripts/play.sh --headless --script my.console --events -
# Everything the set-up and the build print goes to standard error, so the
# game's standard output (the event stream with --events -) stays parseable.
# TETRAPOD_BUILD_DIR picks another build folder (configured once, then only
# built); the default is build/release.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TETRAPOD_BUILD_DIR:-$root/build/release}"
{
  bash "$root/scripts/deps.sh"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTETRAPOD_TESTS=OFF
  fi
  cmake --build "$build" --target tetrapod
} >&2
exec "$build/app/tetrapod" "$@"
