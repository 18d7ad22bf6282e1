#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "engine/script/TLuaStatePool.h"
#include "quest/CQuest.h"
#include "quest/LuaMethodBinding.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/views/GameRigs.h"

namespace {

// What a script global received and answered, as "Name(a|b|c) -> r".
struct TTraceRecorder {
    explicit TTraceRecorder(CQuest& quest)
    {
        quest.scriptTrace = [this](const SScriptGlobal& global, const std::string* args, const std::string& result) {
            std::string line = std::string(global.name) + "(";
            for (int i = 0; i < global.argCount; ++i)
                line += (i ? "|" : "") + args[i];
            lines.push_back(line + ")" + (global.answers ? " -> " + result : ""));
        };
    }
    std::vector<std::string> lines;
};

}  // namespace

TEST(LuaMethodBinding, TheTableHoldsTheSixtyNineGlobalsInRegistrationOrder)
{
    // Name, strings read and whether a string comes back, in registration order.
    const char* expected =
        "GetHandName0s InitMiniGame1 DelayAction2 DeleteObj1 ShowFilm3 AddHogTool1 AddHogTask1 Collect1 AddItem1 "
        "GetCurHog0s AttachController1 ShowTutorConfirm0 PickObj3 CatchObj1 PutObj3 OnMiniFinish1 SetValue3 "
        "GetValue2s SetViewValue3 GetViewValue2s QuestTalk2 AcquireItem2 PushMessage2 MoveLift2 SetViewEffect3 "
        "SetModel2 SetModelRender3 AddTextFrase2 ScrollText1 Animate1 NextAnim1 Terminate2 Revert2 ToDiary2 "
        "PlaySound1 SetText2 SetMusic1 PlaceTo2 PutToCont2 SetAnimator2 SetAnimation2 SetEffect2 Exist1s "
        "RunGlobal3s RunGlobalView4s Show2 ClearDiary0 OpenView2 OpenViewShot1 CloseView1 SetCenter3 GlueOn2 "
        "HogReplace1 RunEffect3s ModalTextMessage2 PushFromHand0 ShowProf3 AddLoopSound4 StopLoopSound2 "
        "SoundEvent2 AddProfFrase1 AddPage2 ShowDiary0 LinkToAnim2 Activise1 CloseAnimation1 ShowAnimItem3 "
        "ShowFilmDouble4 DeleteView1";
    std::string table;
    for (int i = 0; i < ScriptGlobalCount(); ++i) {
        const SScriptGlobal& g = ScriptGlobals()[i];
        table += (i ? " " : "") + std::string(g.name) + std::to_string(g.argCount) + (g.answers ? "s" : "");
    }
    EXPECT_EQ(ScriptGlobalCount(), 69);
    EXPECT_EQ(table, expected);
    EXPECT_EQ(FindScriptGlobal("SetValue"), &ScriptGlobals()[16]);
    EXPECT_EQ(FindScriptGlobal("Print"), nullptr);
}

TEST(LuaMethodBinding, OnlyTheLeadingRunOfStringArgumentsIsRead)
{
    CQuest quest;
    TTraceRecorder trace(quest);
    struct Case {
        const char* call;
        std::string received;
    } cases[] = {
        {"SetValue('door', 'open')", "SetValue(door|open|)"},
        {"SetValue('door', 5, 'x')", "SetValue(door||)"},          // a number is not a string: the run ends
        {"SetValue('door', '5', 'x')", "SetValue(door|5|x)"},       // a numeric string is one
        {"SetValue('door', nil, 'x')", "SetValue(door||)"},
        {"SetValue(true, 'k', 'v')", "SetValue(||)"},
        {"SetValue('a', 'b', 'c', 'extra')", "SetValue(a|b|c)"},   // extras ignored
        {"SetValue('a\\0b', 'k', 'v')", std::string("SetValue(a\0b|k|v)", 17)},
        {"ShowFilmDouble('1', '2', '3', '4')", "ShowFilmDouble(1|2|3|4)"},
        {"ClearDiary('ignored')", "ClearDiary()"},
        {"GetValue('nobody', 'k')", "GetValue(nobody|k) -> "},
        {"RunEffect(1, 2, 3)", "RunEffect(||) -> true"},
    };
    for (const Case& c : cases) {
        trace.lines.clear();
        quest.RunScriptText(c.call);
        ASSERT_EQ(trace.lines.size(), 1u) << c.call;
        EXPECT_EQ(trace.lines[0], c.received) << c.call;
    }
}

TEST(LuaMethodBinding, AnswersArePushedAsStringsAndNothingElseIsReturned)
{
    CQuest quest;
    // No standard library in the states: comparisons tell the Lua types apart.
    quest.SetScriptText(R"(
function Hand() local h = GetHandName() if h == nil then return 'nil' end return '[' .. h .. ']' end
function Nothing() local n = ClearDiary() if n == nil then return 'none' end return 'some' end
function Effect() return RunEffect() .. '/' .. Exist('nobody') end)");
    EXPECT_EQ(quest.RunGlobal("Hand", "", ""), "[]");
    EXPECT_EQ(quest.RunGlobal("Nothing", "", ""), "none");
    EXPECT_EQ(quest.RunGlobal("Effect", "", ""), "true/false");
}

TEST(LuaMethodBinding, AStateAddedDuringANestedCallHasEveryGlobal)
{
    CQuest quest;
    // One state: the nested call of Inner needs a second one, made while Outer runs.
    quest.SetScriptText(R"(
function Outer() return 'outer+' .. RunGlobal('Inner') end
function Inner() if DeleteView and ShowFilmDouble and GetHandName then return 'inner' end return 'missing' end)");
    TLuaStatePool* pool = quest.GetScript()->pool.get();
    ASSERT_EQ(pool->Count(), 1);
    EXPECT_EQ(quest.RunGlobal("Outer", "", ""), "outer+inner");
    ASSERT_EQ(pool->Count(), 2);
    for (int s = 0; s < pool->Count(); ++s) {
        lua_State* state = pool->State(s);
        for (int i = 0; i < ScriptGlobalCount(); ++i) {
            lua_getfield(state, LUA_GLOBALSINDEX, ScriptGlobals()[i].name);
            EXPECT_TRUE(lua_iscfunction(state, -1)) << ScriptGlobals()[i].name << " in state " << s;
            lua_pop(state, 1);
        }
    }
    EXPECT_EQ(pool->Index(), 0);  // the registration cursor is back at the first state
}

TEST(LuaMethodBinding, EveryGlobalAnswersOddArgumentsWithoutRaising)
{
    TRoomRig rig;
    rig.LoadRoom(R"(<ENTITY id="e" defModel="lower"/>)");
    // Each global with no arguments, with numbers and with names that match
    // nothing, in and out of probe mode: a raised Lua error would end the test
    // program. The second text is valid Lua, as DelayAction runs it.
    std::string script;
    for (int i = 0; i < ScriptGlobalCount(); ++i) {
        std::string name = ScriptGlobals()[i].name;
        if (name == "RunGlobal")
            continue;  // the quest has no script here; it is covered above
        script += name + "() " + name + "(1, 2, 3, 4) " + name + "('nobody', 'X = 1', 'x', 'y') " + name + "('e', '') ";
    }
    for (bool probe : {true, false}) {
        rig.quest->probeMode = probe;
        rig.quest->RunScriptText(script);
    }
    rig.quest->probeMode = false;
    rig.quest->Update(0.02f);
    rig.quest->Update(0.02f);
    SUCCEED();
}

TEST(LuaMethodBinding, VirtualSceneOperationsReachADerivedScenesOverride)
{
    struct TOwnScene : CQuest {
        void DeleteObj(const std::string& id) override { calls.push_back("DeleteObj " + id); }
        void ModalTextMessage(const std::string& text, const std::string&) override { calls.push_back("Modal " + text); }
        std::vector<std::string> calls;
    } scene;
    scene.RunScriptText("DeleteObj('cup') ModalTextMessage('hello', 'x')");
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"DeleteObj cup", "Modal hello"}));
}
