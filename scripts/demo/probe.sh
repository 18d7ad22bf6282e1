#!/usr/bin/env bash
# The script-interface probe (data/assets/demo/probe/): a two-view scene over
# the pictures of the entity demo (table, box, ring) with a view script and a
# quest script, and a Lua file that calls every script global once, in
# registration order. Run it with
#   questprobe --pictures demo/entities/ demo/probe/scene.xml data/assets/demo/probe/all_globals.lua
# Run by scripts/make-demo-data.sh (root, build, out, work and png come from there).
set -euo pipefail
dst=$out/demo/probe
mkdir -p "$dst"
cat > "$dst/scene.xml" <<'XML'
<?xml version="1.0"?>
<!-- The probe scene: the room with the three demo entities, an empty close-up and the quest script. -->
<VIEW name="room" type="base">
  <ENTITY id="table" defModel="table" pick="false"/>
  <ENTITY id="box" defModel="box">
    <SCRIPT><![CDATA[function OnPush() SetValue(myId, 'pushed', 'yes') end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="ring" defModel="ring"/>
  <SCRIPT><![CDATA[function OnOpen() SetViewValue(myId, 'opened', 'yes') return 'true' end]]></SCRIPT>
</VIEW>
<VIEW name="shelf" type="child"/>
<SCRIPT><![CDATA[function Greet(who) SetValue('box', 'greeted', who) return 'hi ' .. who end
function OnTutorStart() end]]></SCRIPT>
XML
cat > "$dst/all_globals.lua" <<'LUA'
-- Every script global once, in registration order, against the probe scene.
GetHandName()
InitMiniGame('shelf')
DelayAction('0.01', "SetValue('table', 'delayed', 'yes')")
DeleteObj('ring')
ShowFilm('film', 'intro', 'room')
AddHogTool('key')
AddHogTask('hog1')
Collect('key')
AddItem('box')
GetCurHog()
AttachController('table')
ShowTutorConfirm()
PickObj('box', '', '')
CatchObj('box')
PutObj('box', 'room', 'ring')
OnMiniFinish('shelf')
SetValue('box', 'open', 'true')
GetValue('box', 'open')
SetViewValue('room', 'mood', 'calm')
GetViewValue('room', 'mood')
QuestTalk('hello', '')
AcquireItem('key', 'key')
PushMessage('shelf', "SetValue('box', 'message', 'yes')")
MoveLift('lift', '2')
SetViewEffect('room', 'view_effect1', 'view_effect2')
SetModel('box', 'table')
SetModelRender('box', 'table', 'box')
AddTextFrase('scroll', 'hi')
ScrollText('scroll')
Animate('anim')
NextAnim('anim')
Terminate('anim', 'true')
Revert('anim', 'open')
ToDiary('table', 'page1')
PlaySound('pick_box')
SetText('box', 'label')
SetMusic('main')
PlaceTo('a', 'b')
PutToCont('a', 'b')
SetAnimator('table', 'demo/entities/spin.xml!spin')
SetAnimation('table', 'spin')
SetEffect('table', 'glow')
Exist('box')
RunGlobal('Greet', 'probe', '')
RunGlobalView('room', 'OnOpen', '', '')
Show('a', 'b')
ClearDiary()
OpenView('shelf', '')
OpenViewShot('room')
CloseView('')
SetCenter('box', '10.7', '10')
GlueOn('a', 'b')
HogReplace('anim')
RunEffect('a', 'b', 'c')
ModalTextMessage('a', 'b')
PushFromHand()
ShowProf('hello', 'key', 'note')
AddLoopSound('back', 'rain', '', '')
StopLoopSound('back', 'rain')
SoundEvent('door', 'true')
AddProfFrase('more')
AddPage('page1', 'true')
ShowDiary()
LinkToAnim('anim', 'box')
Activise('hall')
CloseAnimation('anim')
ShowAnimItem('anim', 'lid', 'true')
ShowFilmDouble('a', 'b', 'c', 'd')
DeleteView('shelf')
LUA
