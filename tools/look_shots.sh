#!/usr/bin/env bash
# Offscreen screenshots of the stage for judging the look: painting, the tap prompt and the print,
# at 9:16 and 9:19.5 (and, with --all, 1440 x 2960 and 4:3).
#   tools/look_shots.sh OUTDIR PREFIX [--all]    e.g. tools/look_shots.sh docs look_after
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?out dir}; prefix=${2:?prefix}; all=${3:-}
bin=build/release/printbook
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
sizes=("1080x1920:916" "1080x2340:9195")
[ "$all" = "--all" ] && sizes+=("1440x2960:1440" "1536x2048:43")
shots=("painting:150" "tap:360" "print:520")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in "${sizes[@]}"; do
  for shot in "${shots[@]}"; do
    rm -rf "$tmp/data"
    "$bin" --headless --no-splash --autoplay 1 --seed 3 --frames "${shot#*:}" --size "${s%%:*}" --data-dir "$tmp/data" \
      --screenshot "$out/${prefix}_${shot%%:*}_${s#*:}.png" >/dev/null 2>&1
  done
done
