#!/usr/bin/env bash
# Particle pictures, descriptions and grid maps: a soft spark and a leaf, the
# dust a hidden-object item sprinkles as it folds away ("emiter_script" of a
# hog_sprite model), and falling leaves that a wind grid steers, with glow
# points emitted from a point grid. Run by make-demo-data.sh (root, build, out,
# work and png set).
set -euo pipefail
gridwrite=$build/tools/gridwrite
[ -x "$gridwrite" ] || { echo "particles.sh: build tools/gridwrite first ($gridwrite)" >&2; exit 1; }
dir=$out/particles
mkdir -p "$dir"

png -size 16x16 radial-gradient:'#fff8e0'-none "PNG32:$dir/spark.png"
png -size 16x16 xc:none -fill '#c8862a' -stroke '#6a3a10' -strokewidth 1 \
    -draw 'ellipse 8,8 7,3 0,360' -draw 'line 1,8 15,8' -depth 8 "PNG32:$dir/leaf.png"

cat > "$dir/hog_dust.xml" <<'XML'
<?xml version="1.0"?>
<EMITTER type="simple" count="40" delay="0">
  <CREATOR>
    <LIFETIME val="0.9" dif="0.4"/>
    <VEL x="0" xd="40" y="-30" yd="30"/>
    <GRAV val="-20"/>
    <SCALE val="0.8" dif="0.4"><VAL t="0" val="0.4"/><VAL t="0.3" val="1"/><VAL t="1" val="0.2"/></SCALE>
    <COLOR><VAL t="0" a="0" r="255" g="240" b="190"/><VAL t="0.2" a="230" r="255" g="230" b="160"/>
           <VAL t="1" a="0" r="255" g="200" b="120"/></COLOR>
  </CREATOR>
</EMITTER>
XML

# The wind: every cell of the left half points one cell right and down, the
# right half drifts back towards the middle.
{
    echo "kind vectors"
    echo "rect 0 1280 0 768"
    echo "size 16 8"
    for r in $(seq 0 7); do
        for c in $(seq 0 15); do
            if [ "$c" -lt 8 ]; then echo "cell $c $r $((c + 1)) $(( r < 7 ? r + 1 : 7 ))"
            else echo "cell $c $r $((c - 1)) $(( r < 7 ? r + 1 : 7 ))"; fi
        done
    done
} > "$work/wind.txt"
"$gridwrite" "$work/wind.txt" "$dir/wind.bin"

# Glow points: a bright ring in the middle, dimmer around it.
{
    echo "kind points"
    echo "rect 440 840 184 584"
    echo "size 20 20"
    for r in $(seq 0 19); do
        for c in $(seq 0 19); do
            d=$(( (c - 10) * (c - 10) + (r - 10) * (r - 10) ))
            if [ "$d" -ge 36 ] && [ "$d" -le 64 ]; then echo "cell $c $r 255"
            elif [ "$d" -lt 100 ]; then echo "cell $c $r 12"; fi
        done
    done
} > "$work/glow.txt"
"$gridwrite" "$work/glow.txt" "$dir/glow_points.bin"

cat > "$dir/leaves.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="part_system" id="leaves" dir_surface="assets/particles/wind.bin" start_upd="40" start_dt="0.25">
    <EMITTER type="simple" count="24" delay="0.3" once="false">
      <SOURCE type="rect" left="0" top="-20" right="1280" bottom="0"/>
      <DEST type="rect" left="0" top="700" right="1280" bottom="768"/>
      <CREATOR>
        <LIFETIME val="12" dif="4"/>
        <VEL val="40" dif="15"/>
        <ANGLE val="0" val_dif="6.28" spin="0.8" spin_dif="1.6"/>
        <TANGENT cir_c="3" cir_c_d="2" ampl="25" ampl_d="10"/>
        <COLOR><VAL t="0" a="0" r="255" g="255" b="255"/><VAL t="0.1" a="255" r="255" g="255" b="255"/>
               <VAL t="0.9" a="255" r="255" g="255" b="255"/><VAL t="1" a="0" r="255" g="255" b="255"/></COLOR>
      </CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="particles/leaf" rnd_flip="true"/>
  </MODEL>
  <MODEL type="part_system" id="glow">
    <EMITTER type="simple" count="60" delay="0.05">
      <SOURCE type="extended_img" file="assets/particles/glow_points.bin"/>
      <DEST type="point" x="640" y="384"/>
      <CREATOR>
        <LIFETIME val="1.5" dif="0.5"/>
        <VEL val="12" dif="6"/>
        <COLOR><VAL t="0" a="0" r="255" g="230" b="150"/><VAL t="0.5" a="200" r="255" g="220" b="120"/>
               <VAL t="1" a="0" r="255" g="180" b="80"/></COLOR>
      </CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="particles/spark" render="add"/>
  </MODEL>
  <ANIMATION name="default"/>
</ANIMATOR>
XML
