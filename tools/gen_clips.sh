#!/usr/bin/env bash
# Makes the video clips the game ships: house ads (assets/ads/, full screen) and the promoted
# games' icon clips (assets/crosspromo/). WebM with VP8 video, no sound.
# Needs the Debian ffmpeg command (apt-get install ffmpeg); the game itself never runs it.
# Usage: tools/gen_clips.sh [OUTDIR]   (default: assets)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-assets}"
mkdir -p "$out/ads" "$out/crosspromo"
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
sym=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
enc=(-c:v libvpx -b:v 900k -crf 10 -deadline good -cpu-used 4 -auto-alt-ref 0 -pix_fmt yuv420p -an
     -fflags +bitexact -flags:v +bitexact -map_metadata -1)

# name, two gradient colours, title, tagline, symbol
ad() {
  local name=$1 c0=$2 c1=$3 title=$4 tag=$5 glyph=$6 secs=6
  ffmpeg -v error -y -f lavfi \
    -i "gradients=s=720x1280:c0=$c0:c1=$c1:x0=0:y0=0:x1=720:y1=1280:speed=0.015:d=$secs:r=30:seed=7" \
    -vf "drawtext=fontfile=$sym:text='$glyph':fontsize=340:fontcolor=white@0.85:x=(w-tw)/2+90*sin(2*PI*t/3):y=330+40*cos(2*PI*t/1.5),
drawtext=fontfile=$bold:text='$title':fontsize=92:fontcolor=white:borderw=6:bordercolor=0x00000055:x=(w-tw)/2:y=820,
drawtext=fontfile=$bold:text='$tag':fontsize=40:fontcolor=white@0.9:x=(w-tw)/2:y=950:alpha='min(1,t/1.2)',
drawtext=fontfile=$bold:text='PLAY FREE':fontsize=58:fontcolor=0x333333:box=1:boxcolor=white:boxborderw=28:x=(w-tw)/2:y=1110-12*abs(sin(2*PI*t/1.2))" \
    -r 30 "${enc[@]}" "$out/ads/$name.webm"
}

# name, colours, title, symbol: a square icon clip that loops
icon() {
  local name=$1 c0=$2 c1=$3 title=$4 glyph=$5 secs=4
  ffmpeg -v error -y -f lavfi \
    -i "gradients=s=256x256:c0=$c0:c1=$c1:x0=0:y0=0:x1=256:y1=256:speed=0.03:d=$secs:r=30:seed=3" \
    -vf "drawtext=fontfile=$sym:text='$glyph':fontsize=150:fontcolor=white:x=(w-tw)/2+24*sin(2*PI*t/$secs):y=22+10*sin(4*PI*t/$secs),
drawtext=fontfile=$bold:text='$title':fontsize=34:fontcolor=white:borderw=3:bordercolor=0x00000066:x=(w-tw)/2:y=200" \
    -r 30 "${enc[@]}" "$out/crosspromo/$name.webm"
  # The still shown when the clip cannot be played.
  ffmpeg -v error -y -ss 1 -i "$out/crosspromo/$name.webm" -frames:v 1 -fflags +bitexact "$out/crosspromo/$name.png"
}

ad skygarden 0x3aa0e8 0x8fe3a1 "SKY GARDEN" "Grow a garden in the clouds" "✿"
ad pebblepost 0xf09c4a 0xf4d35e "PEBBLE POST" "Deliver letters across the bay" "✉"

icon skygarden 0x3aa0e8 0x8fe3a1 "SKY GARDEN" "✿"
icon pebblepost 0xf09c4a 0xf4d35e "PEBBLE POST" "✉"
icon lanternlane 0x5b3f8c 0xe86f8a "LANTERNS" "☾"
echo "clips written to $out/ads and $out/crosspromo"
