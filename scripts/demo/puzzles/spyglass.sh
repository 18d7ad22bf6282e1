#!/usr/bin/env bash
# The spyglass puzzle of the gallery (view "spyglass", a close-up of 800 x
# 600): a sea seen through a spyglass. Three depth planes, each drawn sharp
# and blurred: far (the horizon with its ships, four parts), middle (the
# rocks and the lighthouse, two parts) and near (gulls and a pennant, two
# parts); the eyepiece over them with its crosshairs, and the focus slider on
# its track. The ship with the red sails lies on the horizon where a pan of
# (342, -347) brings it into the crosshairs (the lens is centred at 400, 280).
# Run by scripts/demo/gallery.sh (root, build, out, work and png come from there).
set -euo pipefail
dst=$out/quests/quest_start/spyglass
s=$work/spyglass
mkdir -p "$s"

# --- The far plane: 1280 x 1280 from (-240, -360); the horizon at its y 990.
png -size 1280x990 gradient:'#7fb3e0'-'#e8f0f4' \
    \( -size 1280x290 gradient:'#3a6e8e'-'#1e4660' \) -append \
    \( -size 1280x1280 xc:none -fill '#ffffffb0' \
       -draw 'ellipse 200,300 140,40 0,360' -draw 'ellipse 320,280 90,34 0,360' -draw 'ellipse 900,200 160,46 0,360' \
       -draw 'ellipse 1020,240 110,36 0,360' -draw 'ellipse 600,620 180,50 0,360' -draw 'ellipse 700,600 90,40 0,360' \
       -draw 'ellipse 150,760 120,30 0,360' -draw 'ellipse 1100,820 150,40 0,360' -blur 0x8 \) -composite \
    -fill '#5a7a5a' -draw 'ellipse 980,994 130,22 180,360' -fill '#6a8a6a' -draw 'ellipse 560,994 70,12 180,360' \
    -stroke '#e8f0f4' -strokewidth 2 -draw 'line 40,1040 300,1040' -draw 'line 500,1090 900,1090' \
    -draw 'line 700,1160 1200,1160' -draw 'line 100,1220 520,1220' -stroke none \
    -fill '#5a3a20' -draw 'polygon 280,992 318,992 312,1000 286,1000' -fill '#c83a2a' \
    -draw 'polygon 298,950 298,988 320,988' -draw 'polygon 296,958 296,988 280,988' \
    -stroke '#3a2a1a' -strokewidth 2 -draw 'line 298,946 298,992' -stroke none \
    -fill '#5a3a20' -draw 'polygon 760,993 790,993 786,999 764,999' -fill '#d8d8d0' -draw 'polygon 775,962 775,990 792,990' \
    -fill '#5a3a20' -draw 'polygon 60,993 86,993 82,999 64,999' -fill '#a8b8c8' -draw 'polygon 72,966 72,990 88,990' \
    -fill '#5a3a20' -draw 'polygon 1140,993 1170,993 1166,999 1144,999' -fill '#e8e0c0' -draw 'polygon 1155,960 1155,990 1140,990' \
    "$work/spyglass_far.png"
# --- The middle plane: rocks and a lighthouse, 1280 x 640 from (-240, 290).
png -size 1280x640 xc:none -fill '#4a4440' -draw 'polygon 0,640 0,420 80,380 180,430 260,500 300,640' \
    -draw 'polygon 1280,640 1280,360 1180,330 1080,400 1000,520 980,640' \
    -fill '#f0ece0' -draw 'polygon 1150,330 1200,330 1190,160 1160,160' -fill '#c83a2a' \
    -draw 'rectangle 1158,200 1192,224' -draw 'rectangle 1154,270 1196,294' -fill '#f8e080' -draw 'rectangle 1160,140 1190,160' \
    -fill '#3a3430' -draw 'polygon 1152,140 1198,140 1175,118' \
    "$work/spyglass_middle.png"
# --- The near plane: gulls and a pennant, 1280 x 640 from (-240, -360).
png -size 1280x640 xc:none -stroke '#2a2a30' -strokewidth 6 -fill none \
    -draw 'path "M 300,300 Q 330,270 360,300 Q 390,270 420,300"' -draw 'path "M 820,420 Q 860,380 900,420 Q 940,380 980,420"' \
    -draw 'path "M 560,120 Q 580,100 600,120 Q 620,100 640,120"' -stroke none \
    -fill '#3a5a8a' -draw 'polygon 0,560 0,640 180,600' -fill '#e8c040' -draw 'polygon 0,580 0,620 110,600' \
    "$work/spyglass_near.png"

# Each plane sharp and blurred, cut into its parts; each part's layer line
# (its place on the canvas) goes into spyglass_parts.txt. The far plane,
# opaque, is cut where its parts fill sheets of 1024 (a part of 640 would take
# a sheet of its own); the parts of the other planes, mostly clear sky, are
# trimmed to what they show (the near plane cut at 450, between its gulls).
: > "$work/spyglass_parts.txt"
cut() {  # picture idd x y trim parts (each "w,h,left,top" within the picture)
    local picture=$1 idd=$2 x=$3 y=$4 trim=$5 n=1 part w h left top
    png "$picture" -blur 0x6 "$work/${idd}_blurred.png"
    for part in $6; do
        IFS=, read -r w h left top <<< "$part"
        for kind in "" _blur; do
            local from=$picture name=${idd}_$n$kind
            [ -z "$kind" ] || from=$work/${idd}_blurred.png
            if [ "$trim" = trim ]; then
                # The trimmed part keeps its offset within the uncut part.
                read -r tw th tx ty <<< "$(convert "$from" -crop "${w}x$h+$left+$top" +repage -trim -format '%w %h %X %Y' info:)"
                png "$from" -crop "${w}x$h+$left+$top" +repage -crop "${tw}x$th$tx$ty" +repage "$s/$name.png"
                echo "$name $(( x + left + tx )) $(( y + top + ty ))" >> "$work/spyglass_parts.txt"
            else
                png "$from" -crop "${w}x$h+$left+$top" +repage "$s/$name.png"
                echo "$name $(( x + left )) $(( y + top ))" >> "$work/spyglass_parts.txt"
            fi
        done
        n=$(( n + 1 ))
    done
}
cut "$work/spyglass_far.png" p1 -240 -360 whole "1024,1024,0,0 256,1024,1024,0 1024,256,0,1024 256,256,1024,1024"
cut "$work/spyglass_middle.png" p2 -240 290 trim "640,640,0,0 640,640,640,0"
cut "$work/spyglass_near.png" p3 -240 -360 trim "450,640,0,0 830,640,450,0"

# --- The room behind, the eyepiece with its crosshairs, the slider and its track.
png -size 800x600 xc:'#1a1410' "$s/back.png"
png -size 800x600 xc:'#2a2018' -fill '#3a2c20' -draw 'rectangle 0,500 799,599' \
    -fill '#4a3a28' -draw 'circle 400,280 400,36' \
    \( -size 800x600 xc:white -fill black -draw 'circle 400,280 400,60' \) -alpha off -compose copy_opacity -composite \
    -compose over -fill none -stroke '#b8903c' -strokewidth 6 -draw 'circle 400,280 400,57' \
    -stroke '#6a5020' -strokewidth 2 -draw 'circle 400,280 400,50' \
    -stroke '#20201890' -strokewidth 1 -draw 'circle 400,280 400,268' \
    -draw 'line 400,64 400,256' -draw 'line 400,304 400,496' -draw 'line 184,280 376,280' -draw 'line 424,280 616,280' \
    -fill '#4a3a28' -stroke '#b8903c' -strokewidth 2 -draw 'roundrectangle 230,530 570,560 12,12' -stroke none \
    -fill '#1a1410' -draw 'rectangle 250,543 550,547' \
    -font DejaVu-Serif -pointsize 14 -fill '#d8c08a' -annotate +188+551 'near' -annotate +582+551 'far' \
    "$s/eyepiece.png"
png -size 320x30 xc:'#4a3a28' "$s/click_area.png"
png -size 28x40 xc:none -fill '#d8b050' -stroke '#5a4010' -strokewidth 2 -draw 'roundrectangle 2,2 25,37 6,6' \
    -stroke none -fill '#f4e0a0' -draw 'rectangle 8,8 11,31' "$s/slider.png"
for plane in plan_1_1 plan_2_1 plan_3_1; do png -size 2x2 xc:none "$s/$plane.png"; done

# Drawing order: the three planes (far first), the eyepiece, then the slider.
{
    echo "back 0 0"
    for plane in 1 2 3; do
        echo "plan_${plane}_1 0 0"
        grep "^p${plane}_" "$work/spyglass_parts.txt"
    done
    echo "eyepiece 0 0"
    echo "click_area 240 530"
    echo "slider 246 525"
} > "$s/layers.txt"
rm -rf "$dst"
mkdir -p "$dst"
"$build/tools/sheetpack" "$s" "$dst" > /dev/null
