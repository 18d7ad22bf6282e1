#!/usr/bin/env bash
# A gallery frame's picture: the close-up of a view cut from a picture of the
# whole screen, at the place the view stands on it (the scene runner's log
# says "view popup <view> at X Y"), and filled into 132 x 82. The size is the
# view's own, its background's (the first layer of its picture folder).
# 64 colours, undithered: the same look at that size, in a third less data.
# Usage: gallery_thumb.sh SCREEN.png X Y VIEW_FOLDER OUT.png
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: gallery_thumb.sh SCREEN.png X Y VIEW_FOLDER OUT.png" >&2; exit 2; }
first=$(grep -m1 -o '<LAYER [^>]*>' "$4/layers.xml")
w=$(sed -E 's/.* w="([0-9.]+)".*/\1/' <<<"$first")
h=$(sed -E 's/.* h="([0-9.]+)".*/\1/' <<<"$first")
convert "$1" -crop "${w%.*}x${h%.*}+$2+$3" +repage -resize 132x82^ -gravity center -extent 132x82 \
    +dither -colors 64 -depth 8 -strip -define png:exclude-chunks=date,time "$5"
