#!/usr/bin/env bash
# Offscreen screenshots of the end of a stage: the claim panel, and the gallery with several painted
# frames and its buttons, at 1080 x 1920 and 1440 x 2960.
#   tools/gallery_shots.sh OUTDIR        e.g. tools/gallery_shots.sh docs
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?out dir}
bin=build/release/printbook
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# size:tag:frame of the claim shot (after the no-thanks button came up, before the player takes it)
for s in "1080x1920:916:820" "1440x2960:1440:820"; do
  IFS=: read -r size tag claim <<<"$s"
  rm -rf "$tmp/data"
  # Three stages played; the third one's claim panel, after the no-thanks button came up.
  "$bin" --headless --no-splash --autoplay 2 --seed 3 --size "$size" --data-dir "$tmp/data" >/dev/null 2>&1
  "$bin" --headless --no-splash --autoplay 1 --seed 4 --frames "$claim" --size "$size" --data-dir "$tmp/data" \
    --screenshot "$out/gallery_claim_$tag.png" >/dev/null 2>&1
  # The gallery after the claim, one stage further on: the painted frames and the buttons.
  rm -rf "$tmp/data"
  "$bin" --headless --no-splash --autoplay 4 --seed 3 --size "$size" --data-dir "$tmp/data" \
    --screenshot "$out/gallery_wall_$tag.png" >/dev/null 2>&1
done
