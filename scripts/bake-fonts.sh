#!/usr/bin/env bash
# Regenerates the demo bitmap fonts in data/assets/fonts from the free DejaVu
# families (Debian package fonts-dejavu-core). The results are committed: the
# pictures depend on the FreeType version, so they are baked once, not per build.
#   scripts/bake-fonts.sh [path/to/fontbake]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bake=${1:-$root/build/test/tools/fontbake}
dejavu=/usr/share/fonts/truetype/dejavu
out=$root/data/assets/fonts
mkdir -p "$out"
rm -f "$out"/*.bft "$out"/*.png
latin1=32-126,160-255
one() { "$bake" --ttf "$dejavu/$1" --name "$2" --sizes "$3" --chars "$latin1" --out "$out" ${4:+--line-padding "$4"}; }
# The game's "JakobC" styles (and every style whose font is missing) step
# lines by six tenths of the line height: cells tall enough for that.
one DejaVuSerif.ttf                  JakobC               16,20,28,32 -4
one DejaVuSerif-Bold.ttf             JakobC_b             20,28,32    -4
one DejaVuSerif-Italic.ttf           JakobC_i             28          -4
one DejaVuSans.ttf                   Radirizo             12,20,28,32
one DejaVuSans-Bold.ttf              Radirizo_b           20,28,32
# The credits' group titles ("<i>" in "Radirizo").
one DejaVuSans-Oblique.ttf           Radirizo_i           24
one DejaVuSerifCondensed.ttf         Rosewood_Std_Regular 30
one DejaVuSansMono-Bold.ttf          Stencil              25
one DejaVuSerif.ttf                  Minion_Pro           38
# Dialog button captions and the credits' entries ("fonts/mtcorsiva").
one DejaVuSerifCondensed-Italic.ttf  mtcorsiva            20,24
