/*
 * Checks how a hidden-object item reacts to clicks, script calls and tools, which script it gets
 * by default, and how being taken leads through the fold to the flight. Items answer while their
 * own task is being played, so tests of a reaction load a view and then start a task with
 * AddHogTask. A click or a matching tool runs the item's script, which sets "go" and the "done"
 * animation. The frames that follow play the fold and then start the flight once.
 */
#include <gtest/gtest.h>

#include "animation/CHogSpriteModel.h"
#include "scene/effects/CHogFlyEffect.h"
#include "scene/entities/CVisual.h"
#include "tests/views/HogTestSupport.h"

// The hidden-object item in its hidden-object view in the game scene: its
// task, fold and flight come from the quest's hidden-object panel, so its
// tests run with the views' rigs.
namespace {
// Converting the log name to std::string compares the text; two const char pointers would compare
// addresses.
int EffectsOf(TEffectList& list, const char* name)
{
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        n += std::string(list.At(i)->GetLogName()) == name;
    return n;
}
} // namespace

TEST(CHogItem, ItemOfAnotherTaskOrAlreadyTakenRefusesEveryScriptCall)
{
    // The cup belongs to t2 and its own functions return 'true', so a false answer while t1 is
    // played can only come from the item refusing the call before the script's result counts. The
    // key has no script of its own and uses the default Pick.
    THogRig rig;
    CHogView* view = rig.Load(R"(<TASKS><HEAP name="t1" count="2"/><HEAP name="t2" count="1"/></TASKS>)"
                              R"(<HOG id="cup" hog="t2" effect="hide" defModel="cup">)"
                              R"(<SCRIPT content="function Pick() return 'true' end function Other() return 'true' end"/></HOG>)"
                              R"(<HOG id="key" hog="t1" effect="hide" defModel="key"/>)");
    // No task yet: nothing reacts.
    EXPECT_FALSE(rig.Item("key")->CallScript("Pick", "", ""));
    AddHogTask(*rig.quest, "t1");
    CHogItem* cup = rig.Item("cup");
    for (const char* name : {"Pick", "Apply", "Other"})
        EXPECT_FALSE(cup->CallScript(name, "x", "")) << name;
    // The view passes the click on to the item of the task under the point.
    EXPECT_TRUE(view->OnMouseDown(320, 120));
    EXPECT_EQ(rig.Item("key")->GetValue("go"), "true");
    EXPECT_TRUE(rig.Item("key")->IsFound());
    EXPECT_EQ(rig.Count("sound pick_hog"), 1);
    // Taken: a second click is not handled and runs nothing.
    rig.log.clear();
    // The log was cleared after the first click, so any hook line found now would come from this
    // second one.
    EXPECT_FALSE(rig.Item("key")->OnClick(320, 120));
    EXPECT_TRUE(LinesOf(rig.log, "hook ").empty());
}

TEST(CHogItem, ToolItemNeedsTheExactToolAndPlaysNoSound)
{
    THogRig rig;
    rig.Load(R"(<TASKS><HEAP name="t1" count="1"/></TASKS><HOG id="lamp" hog="t1" tool="match" defModel="lamp"/>)");
    AddHogTask(*rig.quest, "t1");
    CHogItem* lamp = rig.Item("lamp");
    EXPECT_EQ(lamp->GetValue("pick"), "false");
    // The generated Apply compares the id for equality and sets "go" and the animation as the
    // default Pick does, but has no PlaySound call.
    EXPECT_EQ(*lamp->GetScriptText(),
              "myId='lamp';function Apply(id) if(id=='match')then SetValue(myId,'go','true');"
              "SetAnimation(myId,'done');return 'true';end;return 'false';end;");
    EXPECT_FALSE(lamp->OnClick(520, 120));
    // "matches" begins with the tool's name and is still refused, which rules out a prefix
    // comparison.
    EXPECT_FALSE(lamp->CallScript("Apply", "matches", ""));
    EXPECT_EQ(lamp->GetValue("go"), "");
    EXPECT_TRUE(lamp->CallScript("Apply", "match", ""));
    EXPECT_EQ(lamp->GetValue("go"), "true");
    EXPECT_EQ(lamp->GetValue("animation"), "done");
    EXPECT_TRUE(lamp->IsFound());
    EXPECT_EQ(rig.Count("sound pick_hog"), 0);
}

TEST(CHogItem, OwnScriptIsKeptAndIdsAreQuotedInTheDefaultOne)
{
    THogRig rig;
    rig.Load(R"(<HOG id="cup" hog="t1" tool="match" defModel="cup"><SCRIPT content="function Pick() return 'true' end"/></HOG>)"
             R"(<HOG id="it's" hog="t1" defModel="key"/>)");
    CHogItem* cup = rig.Item("cup");
    // The same tool attribute gives "false" on the lamp above; with a script of its own the item
    // leaves "pick" unset.
    EXPECT_EQ(cup->GetValue("pick"), "");
    // An own script keeps its text, with the definitions of myId and myView put in front of it.
    EXPECT_EQ(*cup->GetScriptText(), "myId='cup';myView='hog';function Pick() return 'true' end");
    // A quote in an id stays inside its string: the script still defines Pick.
    EXPECT_EQ(*rig.Item("it's")->GetScriptText(),
              "myId='it\\'s';function Pick() SetAnimation(myId,'done');PlaySound('pick_hog');"
              "SetValue(myId,'go','true');return 'true';end;");
}

TEST(CHogItem, ViewClickModeFullIsCopied)
{
    // The mode "pixel" is not passed on: the item's value stays empty, just as when the view sets
    // no mode.
    const struct {
        const char* attributes;
        const char* mode;
    } cases[] = {{R"(click_mode="full")", "full"}, {R"(click_mode="pixel")", ""}, {"", ""}};
    for (const auto& c : cases) {
        THogRig rig;
        rig.Load(R"(<HOG id="cup" hog="t1" defModel="cup"/>)", c.attributes);
        EXPECT_EQ(rig.Item("cup")->GetValue("click_mode"), c.mode) << c.attributes;
        EXPECT_EQ(rig.Item("cup")->GetKind(), "HOG");
    }
}

TEST(CHogItem, FoldedItemStartsItsFlightOnceFromStateTwoToThree)
{
    THogRig rig;
    CHogView* view = rig.Load(kThreeItems);
    AddHogTask(*rig.quest, "t1");
    // The click runs the default Pick, which sets the "done" animation and thereby starts the
    // fold.
    ASSERT_TRUE(view->OnMouseDown(120, 120));
    CHogItem* cup = rig.Item("cup");
    auto* sprite = SafeCast<CHogSpriteModel>(cup->GetVisual()->GetHandle("entity"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(EffectsOf(rig.quest->GetEffects(), "CHogDoneEffect"), 1);
    // The fold plays 0.5 s; the flight starts when it has ended, once.
    int flights = 0;
    // The loop stops at the first frame with a flight. The other two conditions end it when the
    // item is gone or 30 frames have passed, and the check below then fails.
    for (int frame = 0; frame < 30 && rig.Item("cup"); ++frame) {
        rig.Frame();
        flights = std::max(flights, EffectsOf(rig.quest->GetEffects(), "CHogFlyEffect"));
        if (flights)
            break;
    }
    ASSERT_EQ(flights, 1);
    EXPECT_EQ(sprite->state.Get(), 3);
    rig.Frame();
    EXPECT_EQ(EffectsOf(rig.quest->GetEffects(), "CHogFlyEffect"), 1);
    // The list shows effects alive at this moment; the log also reveals a second flight that had
    // started and already ended.
    EXPECT_EQ(rig.Count("effect start CHogFlyEffect (quest)"), 1);
}

TEST(CHogItem, ItemWithoutTaskIsMadeWithAWarning)
{
    THogRig rig;
    testing::internal::CaptureStderr();
    rig.Load(R"(<HOG id="cup" defModel="cup"/>)");
    // The warning names both the view and the item, and creation goes on, so the item can still be
    // found afterwards.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no hog view=hog id=cup\n"), std::string::npos);
    EXPECT_NE(rig.Item("cup"), nullptr);
}
