#!/bin/sh
# Makes the small media files the frame-source tests read, in the folder given ($1):
#   bt709.mp4     testsrc2 1280x720, 30 fps, 3 s, H.264 tagged BT.709 (matrix, primaries, curve)
#   untagged.mp4  the same picture with no colour tags, 320x240, 1 s
#   rotated.mp4   bt709.mp4 copied with a display matrix turning it 90 degrees
#   sine.m4a      one second of sound, no picture
#   alpha.mov     64x64 half-transparent red (PNG frames with alpha), 1 s
#   gif-<dispose>.gif  ImageMagick GIFs of five frames with delays 0, 1, 2, 5 and 7 cs: a red
#                 screen, then smaller frames with transparent holes, under one disposal method
# ImageMagick's own binary, not a wrapper that may stand before it on PATH.
set -eu
out=$1
im=/usr/bin/convert
ff="ffmpeg -hide_banner -loglevel error -y"
mkdir -p "$out"
$ff -f lavfi -i testsrc2=size=1280x720:rate=30:duration=3 -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709 \
    -color_range tv "$out/bt709.mp4"
$ff -f lavfi -i testsrc2=size=320x240:rate=30:duration=1 -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p "$out/untagged.mp4"
$ff -i "$out/bt709.mp4" -c copy -metadata:s:v:0 rotate=90 "$out/rotated.mp4"
$ff -f lavfi -i sine=frequency=440:duration=1 -c:a aac "$out/sine.m4a"
$ff -f lavfi -i "color=c=red@0.5:size=64x64:rate=10:duration=1,format=rgba" -c:v png \
    "$out/alpha.mov"
for dispose in None Background Previous; do
    "$im" -dispose "$dispose" \
        -delay 0 -size 40x30 xc:red \
        -delay 1 \( -size 20x10 xc:blue -fill none -draw "color 5,5 point" \
                    -transparent none -region 4x4+2+2 -fill none -draw "rectangle 0,0,3,3" \
                    +region -repage 40x30+5+5 \) \
        -delay 2 \( -size 10x10 xc:lime -fill none -draw "rectangle 3,3,6,6" \
                    -repage 40x30+25+15 \) \
        -delay 5 \( -size 30x20 xc:none -fill yellow -draw "rectangle 0,0,14,19" \
                    -repage 40x30+8+8 \) \
        -delay 7 \( -size 6x6 xc:magenta -repage 40x30+1+1 \) \
        -loop 0 "$out/gif-$dispose.gif"
done
