#!/usr/bin/env bash
# Builds the game (release) and runs it. Extra arguments go to the game, e.g.
#   bash scripts/play.sh --headless --script my.console
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTETRAPOD_TESTS=OFF >/dev/null
cmake --build "$build" --target tetrapod
exec "$build/app/tetrapod" "$@"
