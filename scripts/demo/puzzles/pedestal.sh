#!/usr/bin/env bash
# The pedestal gem-ring puzzle of the gallery ("pedestal", MINIPEDESTALVIEW):
# six gems on little columns stand on a ring round a dark altar stone; each
# socket of the ring is rimmed in the colour of the gem it wants. A click on a
# gem makes its two neighbours change places along the ring. All home, the
# altar stone lights and a beam of light falls on it; their scripts finish
# the game. Writes quests/quest_start/pedestal/, the animators
# effects/pedestal_stone.xml and effects/pedestal_sky.xml, the sound
# sound/pedestal_turn.ogg and the fragment scripts/demo/puzzles/pedestal.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
s=$work/pedestal
mkdir -p "$s" "$out/effects" "$out/sound"

# Gem k's own place is the angle (k - 1) × 60°, clockwise from the top; every
# gem's picture (116 × 100) stands at the top of the ring and turns about the
# ring's middle (400, 300), 58 right of and 220 below its top-left corner.
colours=('#d8283a' '#e88a20' '#e8d030' '#38b050' '#3870d8' '#9040c0')
cx=400 cy=300 radius=170
angle() { python3 -c "import math; print(f'{($1 - 1) * 2 * math.pi / 6:.4f}')"; }

# --- The hall: a night sky over a stone floor, the round altar, its ring and sockets.
sockets=()
for k in 1 2 3 4 5 6; do
    read -r x y < <(python3 -c "import math; a=($k-1)*math.pi/3; print(round($cx+$radius*math.sin(a)), round($cy-$radius*math.cos(a)))")
    sockets+=(-fill '#1e1c22' -stroke "${colours[$((k - 1))]}" -strokewidth 5 -draw "circle $x,$y $x,$(( y - 34 ))")
done
png -size 800x600 gradient:'#141a34'-'#3a3440' \
    -fill '#2a2830' -draw 'rectangle 0,470 799,599' \
    -fill '#4a4650' -stroke '#24222a' -strokewidth 4 -draw "circle $cx,$cy $cx,$(( cy - 240 ))" \
    -fill '#3a3640' -stroke '#5a5660' -strokewidth 2 -draw "circle $cx,$cy $cx,$(( cy - 205 ))" \
    -fill none -stroke '#6a6470' -strokewidth 3 -draw "circle $cx,$cy $cx,$(( cy - radius ))" -stroke none \
    "${sockets[@]}" -stroke none \
    -fill '#26242c' -stroke '#5a5660' -strokewidth 3 -draw "circle $cx,$cy $cx,$(( cy - 58 ))" \
    "$s/back.png"

# --- The gems: a cut stone on a short column, upright at the top of the ring.
for k in 1 2 3 4 5 6; do
    c=${colours[$((k - 1))]}
    png -size 116x100 xc:none -fill '#8a8490' -stroke '#4a4650' -strokewidth 2 \
        -draw 'rectangle 42,58 74,96' -draw 'rectangle 34,88 82,98' -stroke none \
        -fill "$c" -stroke '#1a1820' -strokewidth 2 -draw 'polygon 58,4 86,20 86,46 58,62 30,46 30,20' \
        -fill '#ffffff70' -stroke none -draw 'polygon 58,4 86,20 58,30 30,20' \
        -fill '#00000040' -draw 'polygon 58,30 86,46 58,62' "$s/gem$k.png"
done

# --- The altar stone lit, and the beam of light from above.
png -size 120x120 xc:none -fill '#fff4c0' -draw 'circle 60,60 60,4' -blur 0x8 \
    -fill '#fffae0' -draw 'polygon 60,22 86,60 60,98 34,60' "$s/kamen_on.png"
png -size 260x600 gradient:'#fff8d070'-'#fff8d000' -channel A -fx 'a*(1-abs(i/w-0.5)*2)' +channel "$s/lightsky.png"

{
    echo "back 0 0"
    echo "lightsky 270 0"
    echo "kamen_on $(( cx - 60 )) $(( cy - 60 ))"
    for k in 1 2 3 4 5 6; do echo "gem$k $(( cx - 58 )) $(( cy - 220 ))"; done
} > "$s/layers.txt"
pack_view "$s" pedestal

# --- The stone lights up over a second and a half; the beam fades in.
cat > "$out/effects/pedestal_stone.xml" <<'XML'
<?xml version="1.0"?>
<!-- The pedestal's altar stone (scripts/demo/puzzles/pedestal.sh). -->
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <ANIMATION name="done" active_func="light">
    <FUNC type="1d" name="light" handle="entity.trans" linear="true"><POINT t="0" val="0"/><POINT t="1.5" val="1"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML
cat > "$out/effects/pedestal_sky.xml" <<'XML'
<?xml version="1.0"?>
<!-- The pedestal's beam of light (scripts/demo/puzzles/pedestal.sh). -->
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="f_comm_handle" id="trans" val="0"><HNDLE name="entity.trans"/></MODEL>
  <ANIMATION name="light" active_func="fade">
    <FUNC type="1d" name="fade" handle="trans.h" linear="true"><POINT t="0" val="0"/><POINT t="1.5" val="1"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- The fragment: the ring scrambled by three moves at every build; once
# solved it is built unscrambled. The stone's end of "done" finishes the game.
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's pedestal ring (written by scripts/demo/puzzles/pedestal.sh). -->
<PUZZLE slot="pedestal" view="pedestal">
<MINIPEDESTALVIEW name="pedestal" type="child" back="back" randomize="3" sound="sound/pedestal_turn">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    # The gallery's usual script; once solved the ring is built unscrambled.
    puzzle_script | sed "s/^  RunGlobalView('gallery', 'ShowSolved')$/  SetViewValue(myId, 'randomize', '0')\n&/"
    cat <<'XML'
  <ENTITY id="lightsky" defModel="lightsky" animator="effects/pedestal_sky.xml" pick="false"/>
  <ENTITY id="kamen_on" defModel="kamen_on" animator="effects/pedestal_stone.xml" draw="false" pick="false">
    <SCRIPT><![CDATA[function OnComplete(animation)
  if animation == 'done' and GetViewValue('pedestal', 'is_done') ~= 'true' then
    OnMiniFinish('pedestal')
  end
  return 'true'
end]]></SCRIPT>
  </ENTITY>
XML
    for k in 1 2 3 4 5 6; do
        echo "  <GEM id=\"gem$k\" mDefAngle=\"$(angle "$k")\" p1=\"gem$(( (k + 4) % 6 + 1 ))\" p2=\"gem$(( k % 6 + 1 ))\"/>"
    done
    echo '</MINIPEDESTALVIEW>'
    echo '</PUZZLE>'
} > "$root/scripts/demo/puzzles/pedestal.xml"

# --- The sound: a short stone grinding as the gems slide round.
python3 - "$work" <<'PY'
import math, random, struct, sys, wave
rate = 22050
rng = random.Random(7)
state = [0.0]
def grind(t):
    state[0] = 0.85 * state[0] + 0.15 * rng.uniform(-1, 1)
    return 9000 * math.sin(math.pi * min(t / 0.6, 1)) * state[0] * (1 + 0.3 * math.sin(2 * math.pi * 9 * t))
with wave.open(f"{sys.argv[1]}/pedestal_turn.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(grind(i / rate))) for i in range(int(rate * 0.6))))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/pedestal_turn.ogg" "$work/pedestal_turn.wav"
