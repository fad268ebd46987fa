#!/usr/bin/env bash
# Offscreen screenshots of the palette, the color store and the stage-0 hints, at 1080 x 1920 and
# 1440 x 2960:
#   tools/store_shots.sh OUTDIR        e.g. tools/store_shots.sh docs
# The store and palette shots are taken during a scripted stage that buys a color: the frame
# numbers below fall while the store window shows the color just sold, and once it is selected.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?out dir}
bin=build/release/printbook
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in "1080x1920:916" "1440x2960:1440"; do
  IFS=: read -r size tag <<<"$s"
  # Two stages: money for a second color, bought at the start of the third.
  rm -rf "$tmp/played"
  "$bin" --headless --no-splash --autoplay 2 --seed 3 --size "$size" --data-dir "$tmp/played" >/dev/null 2>&1
  for shot in "store_window:133" "palette_selected:175"; do
    IFS=: read -r name frame <<<"$shot"
    rm -rf "$tmp/data" && cp -r "$tmp/played" "$tmp/data"
    "$bin" --headless --no-splash --autoplay 1 --seed 4 --frames "$frame" --size "$size" --data-dir "$tmp/data" \
      --screenshot "$out/${name}_$tag.png" >/dev/null 2>&1
  done
  # A fresh install after 11 s: the hold hand on the first brush and the done button's highlight.
  rm -rf "$tmp/data"
  "$bin" --headless --no-splash --frames 680 --size "$size" --data-dir "$tmp/data" \
    --screenshot "$out/stage0_hold_$tag.png" >/dev/null 2>&1
done
