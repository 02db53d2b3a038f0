#!/usr/bin/env bash
# The peak memory (maximum resident set) of windowed runs under Xvfb with
# llvmpipe on two rasteriser threads, 400 frames each: the Sandbox, the
# course's first level with chair 5, and the front end's first screen (the
# language screen of a first run, on a fresh data folder).
#   bash scripts/windowed-peak.sh [BINARY...]     (default build/debug/app/tetrapod)
# With several binaries (a build before and after a change) the runs
# alternate between them, so a busy machine weighs on all alike; each figure
# is the median of RUNS runs (default 3), in KB, as /usr/bin/time reports it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${RUNS:-3}"
[[ "$runs" =~ ^[1-9][0-9]?$ ]] || { echo "RUNS must be a whole number from 1 to 99" >&2; exit 2; }
binaries=("$@")
[ ${#binaries[@]} -gt 0 ] || binaries=("$root/build/debug/app/tetrapod")
for b in "${binaries[@]}"; do
  [ -x "$b" ] || { echo "not an executable: $b" >&2; exit 2; }
done
export MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330 LP_NUM_THREADS=2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'frames 400\nquit\n' >"$work/run.console"

names=("Sandbox" "Levels 0, chair 5" "front end")
# The arguments of run $1 (an index into names).
run_args() {
  case "$1" in
    0) echo "--scene Sandbox" ;;
    1) echo "--scene Levels --level 0 --chair 5" ;;
    2) echo "--data-dir $work/data" ;;
  esac
}

# Prints the peak in KB of binary $1 on run $2.
peak() {
  rm -rf "$work/data"
  # shellcheck disable=SC2046  # the arguments are ours, split on purpose
  xvfb-run -a -s "-screen 0 1280x720x24" /usr/bin/time -f "%M" -o "$work/peak" \
    "$1" $(run_args "$2") --quiet --script "$work/run.console" >/dev/null 2>&1 || true
  tail -n 1 "$work/peak"
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for r in 0 1 2; do
  declare -A got=()
  for ((i = 0; i < runs; i++)); do
    for ((b = 0; b < ${#binaries[@]}; b++)); do got[$b]+="$(peak "${binaries[$b]}" "$r") "; done
  done
  for ((b = 0; b < ${#binaries[@]}; b++)); do
    # shellcheck disable=SC2086  # a list of numbers
    printf '%-18s %8s KB  (runs: %s) %s\n' "${names[$r]}" "$(median ${got[$b]})" "${got[$b]% }" "${binaries[$b]}"
  done
  unset got
done
