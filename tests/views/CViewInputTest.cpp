/*
 * Sends presses, releases and mouse moves to views and checks which entity answers, which cursor
 * shows, what happens to a held item and where hints point. The tests build a room from XML
 * snippets made by Entity, call the view's handlers directly and read the outcome mostly from the
 * rig's log of script hooks, talk lines, cursors and effects. Update stands for the next frame: it
 * lets a press through again and drops a hover that no longer holds. Entities share fixed layers,
 * so levels and overlaps decide the results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>

#include "engine/util/TRandom.h"
#include "engine/window/TWindowManager.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "scene/entities/CAnimVisual.h"
#include "scene/effects/CViewEffect.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CBlocker.h"
#include "views/effects/CHintEffect.h"

// The room (see TRoomRig): "lower" covers (100..199, 100..199) at level 1,
// "upper" (150..249, 100..199) at level 2 with its left half transparent,
// "piece" (150..249, 75..124) at level 3, "hotspot" (300..349, 300..349) at level 4.
namespace {

// Both scripts accept the click, but only the second one takes the entity by calling PickObj. The
// cursor and hint tests rely on this difference.
const char* const kPickTrue = R"(<SCRIPT content="function Pick() return 'true' end"/>)";
const char* const kPickTakes = R"(<SCRIPT content="function Pick() PickObj(myId) return 'true' end"/>)";

std::string Entity(const std::string& id, const std::string& layer, const std::string& script = "",
                   const std::string& extra = "")
{
    // `extra` goes inside the opening tag as attributes, `script` between the tags as child
    // elements.
    return "<ENTITY id=\"" + id + "\" defModel=\"" + layer + "\" " + extra + ">" + script + "</ENTITY>";
}

// Puts a new entity of that id into the hand; it belongs to the view.
void Hold(TRoomRig& rig, CView* view, const std::string& id, const std::string& layer = "hotspot")
{
    TElement element(Entity(id, layer));
    auto visual = std::make_unique<CVisual>();
    visual->SetLayers(rig.room);
    visual->ResetAnimator();
    view->BindLayerVisual(layer, "", visual.get());
    // The item goes straight into the hand without a place in the inventory strip, so it counts as
    // caught from the scene. That decides where a wrong apply sends it.
    rig.quest->TakeIntoHand(std::make_unique<CEntity>(*element, view, visual.release()));
}

}  // namespace

TEST(CView, OnlyTheFirstPressOfAFrameReachesTheEntities)
{
    TRoomRig rig;
    // The script refuses the pick, but its call is logged all the same, so the log counts the
    // presses that reached the entity.
    CView* view = rig.LoadRoom(Entity("lower", "lower", R"(<SCRIPT content="function Pick() return 'false' end"/>)"));
    view->OnMouseDown(150, 150);
    view->OnMouseDown(150, 150);
    EXPECT_EQ(LinesOf(rig.log, "hook").size(), 1u);
    // Starts the next frame; without it the third press would be swallowed like the second.
    view->Update(0.02f);
    view->OnMouseDown(150, 150);
    EXPECT_EQ(LinesOf(rig.log, "hook").size(), 2u);
}

TEST(CView, ABlockerStopsThePressForWhatLiesUnderIt)
{
    // The blocker uses the layer "upper", and x = 175 lies in its transparent left half. With
    // click_mode "full" its whole box stops the press. The point (120, 150) is left of that box,
    // and (200, 100) is on "piece", whose level 3 is above the blocker's 2.
    const struct {
        TPoint at;
        const char* reached;  // the hook line, "" for none
    } cases[] = {
        {{175, 150}, ""},                           // on the blocker, over "lower"
        {{120, 150}, "hook Pick lower -> true"},    // beside the blocker
        {{200, 100}, "hook Pick piece -> true"},    // the piece lies above the blocker
        {{175, 190}, ""},                           // the blocker's own click refuses; nothing under it is asked
    };
    for (const auto& c : cases) {
        TRoomRig rig;
        CView* view = rig.LoadRoom(Entity("lower", "lower", kPickTrue) +
                                   R"(<BLOCKER id="wall" defModel="upper" click_mode="full"/>)" +
                                   Entity("piece", "piece", kPickTrue));
        view->OnMouseDown(c.at.x, c.at.y);
        std::vector<std::string> hooks = LinesOf(rig.log, "hook");
        if (*c.reached)
            EXPECT_EQ(hooks, std::vector<std::string>{c.reached});
        else
            EXPECT_TRUE(hooks.empty()) << c.at.x << "," << c.at.y;
    }
}

TEST(CView, AWrongApplySaysTheTargetsTextElseOneOfThree)
{
    // A text named after the target's id comes first; without one, any of the three general
    // remarks will do. The view named "vitraj" says nothing even though the target has its own
    // text.
    const struct {
        const char* viewName;
        bool ownText;
        std::set<std::string> said;  // the talk lines allowed; empty for silence
    } cases[] = {
        {"room", true, {"talk door_incorrect"}},
        {"room", false, {"talk incorrect_apply1", "talk incorrect_apply2", "talk incorrect_apply3"}},
        {"vitraj", true, {}},
    };
    for (const auto& c : cases) {
        TRoomRig rig;
        // The second view name needs a picture too; it gets the room's, so the layers lie in the
        // same places.
        rig.quest->AddAsset("vitraj", rig.room);
        TTestStrings strings = c.ownText ? TTestStrings{{"door_incorrect", "It does not fit."}} : TTestStrings{};
        TElement element(std::string("<VIEW name=\"") + c.viewName + "\" type=\"base\">" +
                         Entity("door", "lower", R"(<SCRIPT content="function Apply(id) return 'false' end"/>)") +
                         "</VIEW>");
        auto* view = new CView(*element, rig.quest.get());
        rig.quest->AddLoadedView(view);
        rig.quest->SetCurrentView(view);
        rig.quest->AddChild(view);
        Hold(rig, view, "key");
        view->OnMouseDown(150, 150);
        std::vector<std::string> talk = LinesOf(rig.log, "talk");
        if (!c.said.empty()) {
            ASSERT_EQ(talk.size(), 1u) << c.viewName;
            EXPECT_EQ(c.said.count(talk[0]), 1u) << talk[0];
        } else {
            EXPECT_TRUE(talk.empty());
        }
        // The key was caught from the scene, not taken from the inventory: it goes back.
        EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
        ASSERT_NE(view->FindEntity("key"), nullptr);
        // The middle of the layer "hotspot", 300 + 50 / 2, where the key was made.
        EXPECT_EQ(view->FindEntity("key")->GetVisual()->GetPos(), TPoint(325, 325));
    }
}

TEST(CView, AnItemTakenFromTheInventoryStaysInTheHandAfterAWrongApply)
{
    TRoomRig rig;
    TTestStrings strings{};
    CView* view = rig.LoadRoom(Entity("door", "lower", R"(<SCRIPT content="function Apply(id) return 'false' end"/>)"));
    // The key has a place in the scene's inventory strip and was taken from it.
    auto* key = new CEntity("key", nullptr, new CVisual());
    ICollectPanel* strip = rig.quest->GetInventoryPanel()->GetCollectPanel();
    // This gives the key its place in the strip, which is what sets this case apart from an item
    // caught in the scene.
    ASSERT_TRUE(strip->AddItem(key));
    // The quest owns the key from here on; the plain pointer serves only to compare identity at
    // the end.
    ASSERT_EQ(rig.quest->TakeIntoHand(std::unique_ptr<CBaseEntity>(key)), nullptr);
    view->OnMouseDown(150, 150);
    EXPECT_EQ(LinesOf(rig.log, "talk").size(), 1u);
    EXPECT_EQ(rig.quest->GetHandItem(), key);
}

TEST(CView, ALightThatTakesTheHeldItemShinesWithTheGamesMark)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(R"(<ENLIGHT id="lamp" defModel="lower" active="true">)"
                               R"(<SCRIPT content="function Apply(id) return 'true' end"/></ENLIGHT>)");
    Hold(rig, view, "key");
    view->OnMouseDown(150, 150);
    EXPECT_TRUE(rig.Logged("effect shine mark on lamp"));
    // The mark is attached to the lamp that took the item, not to the view.
    EXPECT_EQ(view->FindEntity("lamp")->GetEffects().Count(), 1);
}

TEST(CView, TheThreeWrongApplyRemarksAllComeUp)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(Entity("door", "lower", R"(<SCRIPT content="function Apply(id) return 'false' end"/>)"));
    std::set<std::string> said;
    // If the three remarks are equally likely, the chance that one is missing after 40 presses is
    // about 3 * (2/3)^40, less than one in a million.
    for (int i = 0; i < 40; ++i) {
        // A wrong apply sends the key back to the scene, so the hand has to be filled again for
        // each round.
        Hold(rig, view, "key");
        // A new frame for each press, as only the first press of a frame is handled.
        view->Update(0.02f);
        view->OnMouseDown(150, 150);
    }
    for (const std::string& line : LinesOf(rig.log, "talk"))
        said.insert(line);
    EXPECT_EQ(said, (std::set<std::string>{"talk incorrect_apply1", "talk incorrect_apply2", "talk incorrect_apply3"}));
}

TEST(CView, TheReleaseIsHandledOnlyInABaseView)
{
    for (const char* type : {"base", "child", "other"}) {
        TRoomRig rig;
        CView* view = rig.LoadRoom("", std::string("type=\"") + type + "\"");
        // The return value tells whether the release was handled; with "child" and "other" it must
        // be false at the same point.
        EXPECT_EQ(view->OnMouseUp(10, 10), std::string(type) == "base") << type;
    }
}

TEST(CView, PointsAtTheEndsOfTheIntRangeReachTheViewWithoutOverflow)
{
    // A close-up lies at (240, 21): its points are moved by that much on the way to the screen.
    TRoomRig rig;
    CView* view = rig.LoadRoom(Entity("a", "lower", kPickTrue), "type=\"child\"");
    // The largest int plus the offset of 240 or 21 no longer fits in an int, and neither does the
    // smallest minus it, so both ends are tried on both axes.
    for (const TPoint& p : {TPoint(INT_MAX, INT_MAX), TPoint(INT_MIN, INT_MIN), TPoint(INT_MAX, INT_MIN)}) {
        EXPECT_TRUE(view->OnMouseMove(p.x, p.y));
        EXPECT_TRUE(view->OnMouseDown(p.x, p.y));
        // Opens the next frame, so that the press at the next point is again a first one.
        view->Update(0);
    }
    EXPECT_EQ(view->GetHoveredEntity(), nullptr);
}

TEST(CView, TheUpperEntityUnderTheMouseSetsTheCursor)
{
    TRoomRig rig;
    TTestCursors cursors(rig);
    CView* view = rig.LoadRoom(Entity("lower", "lower", kPickTakes) +
                               Entity("piece", "piece", kPickTrue, "click_mode=\"full\" cursor_over=\"lupa\""));
    // The point is inside "lower" (100..199 both ways) and inside "piece" (150..249, 75..124);
    // level 3 beats level 1.
    view->OnMouseMove(160, 110);  // over both
    EXPECT_EQ(cursors.Mode(), "lupa");
    EXPECT_EQ(view->GetHoveredEntity(), view->FindEntity("piece"));
    // The lower one still had its hover test.
    EXPECT_TRUE(view->FindEntity("lower")->hover);
    view->OnMouseMove(120, 150);  // over "lower" alone
    // No cursor is named on "lower"; the hand comes up over an entity whose script would take it.
    EXPECT_EQ(cursors.Mode(), "hand");
    EXPECT_FALSE(view->FindEntity("piece")->hover);
    view->OnMouseMove(600, 600);  // over nothing
    EXPECT_EQ(cursors.Mode(), "default");
    // Comparing the whole list also catches a cursor that flickers through another mode between
    // two moves.
    EXPECT_EQ(LinesOf(rig.log, "cursor"),
              (std::vector<std::string>{"cursor default", "cursor lupa", "cursor hand", "cursor default"}));
}

TEST(CView, AHeldItemFollowsTheMouseWithTheApplyCursor)
{
    TRoomRig rig;
    TTestCursors cursors(rig);
    CView* view = rig.LoadRoom(Entity("lower", "lower", kPickTakes), "type=\"child\"");
    Hold(rig, view, "key");
    // The second point is over "lower", which would show the hand if nothing were held; the apply
    // cursor wins there as well.
    for (TPoint at : {TPoint(600, 500), TPoint(120, 150)}) {
        view->OnMouseMove(at.x, at.y);
        EXPECT_EQ(cursors.Mode(), "apply");
        // The item is drawn in screen units: the close-up lies at (240, 21).
        EXPECT_EQ(rig.quest->GetHandItem()->GetVisual()->GetPos(), TPoint(at.x + 240, at.y + 21));
    }
}

TEST(CView, ARightPressGivesTheHeldItemBack)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom("");
    Hold(rig, view, "key");
    // The point is over nothing: a right press gives the item back wherever it falls, and the view
    // reports it as handled.
    EXPECT_TRUE(view->OnRightMouseDown(10, 10));
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    EXPECT_NE(view->FindEntity("key"), nullptr);
}

TEST(CView, TheHoverIsDroppedOnceTheMouseLeavesTheView)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(Entity("lower", "lower", kPickTakes), "type=\"child\"");
    // MousePos is in screen units. With the close-up at (240, 21) it stands for (120, 129) in the
    // view, which is still on "lower", so the next update keeps the hover.
    MousePos = TPoint(360, 150);
    view->OnMouseMove(120, 150);
    ASSERT_NE(view->GetHoveredEntity(), nullptr);
    view->Update(0.02f);
    EXPECT_NE(view->GetHoveredEntity(), nullptr);
    // No move is sent for this, so it is Update that notices from MousePos that the mouse has
    // left.
    MousePos = TPoint(1200, 700);  // outside the close-up
    view->Update(0.02f);
    EXPECT_EQ(view->GetHoveredEntity(), nullptr);
    EXPECT_FALSE(view->FindEntity("lower")->hover);
}

TEST(CView, TheHoverIsDroppedOnceTheCursorShowsArrowDown)
{
    TRoomRig rig;
    TTestCursors cursors(rig);
    CView* view = rig.LoadRoom(Entity("lower", "lower", kPickTakes));
    MousePos = TPoint(150, 150);
    view->OnMouseMove(150, 150);
    ASSERT_EQ(view->GetHoveredEntity(), view->FindEntity("lower"));
    // The hover survives an ordinary update first, so the loss after the next one can only come
    // from the changed cursor mode.
    view->Update(0.02f);
    ASSERT_NE(view->GetHoveredEntity(), nullptr);
    CursorManager->SetCursorMode("arrow_down");
    view->Update(0.02f);
    EXPECT_EQ(view->GetHoveredEntity(), nullptr);
    EXPECT_FALSE(view->FindEntity("lower")->hover);
    // MousePos is a global that outlives the test, so it is put back.
    MousePos = TPoint();
}

TEST(CView, AmbientEntitiesAndBlockersNeverChooseTheCursor)
{
    TRoomRig rig;
    TTestCursors cursors(rig);
    CView* view = rig.LoadRoom(Entity("lower", "lower", kPickTakes) + R"(<FOG id="mist" defModel="piece"/>)" +
                               R"(<BLOCKER id="wall" defModel="hotspot" click_mode="full"/>)");
    // The fog uses "piece" at level 3 and lies over "lower" at level 1, yet the entity below sets
    // both cursor and hover.
    view->OnMouseMove(160, 110);  // fog over "lower"
    EXPECT_EQ(cursors.Mode(), "hand");
    EXPECT_EQ(view->GetHoveredEntity(), view->FindEntity("lower"));
    view->OnMouseMove(310, 310);  // the blocker
    EXPECT_EQ(cursors.Mode(), "default");
}

TEST(CView, TheApplyHintAlwaysPointsAtTheFirstOfTwoCandidates)
{
    const char* accepts = R"(<SCRIPT content="function Apply(id) return 'true' end"/>)";
    TRoomRig rig;
    CView* view = rig.LoadRoom(Entity("first", "lower", accepts) + Entity("second", "piece", accepts));
    rig.quest->probeMode = true;
    // Each seed starts the random sequence elsewhere. A target picked at random would name
    // "second" for some of the 29 seeds.
    for (uint32_t seed = 1; seed < 30; ++seed) {
        EngineSrand(seed);
        EXPECT_TRUE(view->ShowApplyHint("key", false));
    }
    rig.quest->probeMode = false;
    // Checked before the loop, which would pass without comparing anything if no hint had been
    // logged.
    EXPECT_EQ(LinesOf(rig.log, "effect CHintEffect").size(), 29u);
    for (const std::string& line : LinesOf(rig.log, "effect CHintEffect"))
        EXPECT_EQ(line, "effect CHintEffect towards first");
}

TEST(CView, TheApplyHintOfAnItemInTheStripAlsoSparklesAtItsPlace)
{
    const char* accepts = R"(<SCRIPT content="function Apply(id) return 'true' end"/>)";
    TRoomRig rig;
    CView* view = rig.LoadRoom(Entity("door", "lower", accepts));
    auto key = std::make_unique<CEntity>("key", nullptr, new CVisual());
    ICollectPanel* strip = rig.quest->GetInventoryPanel()->GetCollectPanel();
    ASSERT_TRUE(strip->AddItem(key.get()));
    // AddItem makes the place and ReturnToPlace puts the key into it; the strip has to hold the
    // key for the second sparkle to appear.
    ASSERT_TRUE(strip->ReturnToPlace(key));
    TVec2 place;
    ASSERT_TRUE(rig.quest->GetInventoryItemPoint("key", place));
    char second[96];
    // The expected line is built from the place the quest reports, rounded to whole units as in
    // the log.
    std::snprintf(second, sizeof second, "effect CHintEffect towards screen point %.0f %.0f", place.x, place.y);
    rig.quest->probeMode = true;
    EXPECT_TRUE(view->ShowApplyHint("key", false));
    // An item that is not in the strip gets the sparkle at its target only.
    EXPECT_TRUE(view->ShowApplyHint("coin", false));
    rig.quest->probeMode = false;
    // The order counts: the target's sparkle first, then the one at the strip. The last line
    // belongs to "coin", which gets no second one.
    EXPECT_EQ(LinesOf(rig.log, "effect CHintEffect towards"),
              (std::vector<std::string>{"effect CHintEffect towards door", second, "effect CHintEffect towards door"}));
}

TEST(CView, ThePickHintSkipsWhatABlockerHidesAndWhatIsNotPersistent)
{
    TRoomRig rig;
    // The blocker and "hidden" share the box of "lower", but the level of "piece" lifts the
    // blocker above the entity. That leaves "shown" as the only candidate, whatever the seed.
    CView* view = rig.LoadRoom(Entity("hidden", "lower", kPickTakes) + Entity("shown", "hotspot", kPickTakes) +
                               R"(<BLOCKER id="wall" defModel="lower" level="piece"/>)");
    rig.quest->probeMode = true;
    for (uint32_t seed = 1; seed < 20; ++seed) {
        EngineSrand(seed);
        EXPECT_TRUE(view->ShowPickHint(false));
    }
    for (const std::string& line : LinesOf(rig.log, "effect CHintEffect"))
        EXPECT_EQ(line, "effect CHintEffect towards shown");
    EXPECT_FALSE(LinesOf(rig.log, "hint flask refills").empty());
    // With "hidden" covered, this removes the last candidate, so the hint has nothing to point at
    // and reports false.
    view->FindEntity("shown")->persistent = false;
    EXPECT_FALSE(view->ShowPickHint(false));
    rig.quest->probeMode = false;
}

TEST(CView, ProbesTellWhetherSomethingIsLeftToTakeOrToApplyTo)
{
    TRoomRig rig;
    // The chest accepts "key" alone and is marked as not pickable. The cup is then the only thing
    // to take, and switching off its "pick" empties the view of pickables.
    CView* view = rig.LoadRoom(
        Entity("cup", "lower", kPickTakes) +
        Entity("chest", "piece", R"(<SCRIPT content="function Apply(id) return id == 'key' and 'true' or 'false' end"/>)",
               "pick=\"false\""));
    rig.quest->probeMode = true;
    EXPECT_TRUE(view->HasPickable());
    EXPECT_TRUE(view->HasApplyTarget("key"));
    EXPECT_FALSE(view->HasApplyTarget("coin"));
    view->FindEntity("cup")->SetValue("pick", "false");
    EXPECT_FALSE(view->HasPickable());
    // A puzzle in progress always has something left.
    view->SetValue("is_init", "true");
    EXPECT_FALSE(view->HasPickable());  // a plain view is never a puzzle
    rig.quest->probeMode = false;
}

TEST(CView, AnEntityInsideTheBoxOfAHigherBlockerIsHiddenFromTheHints)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(Entity("small", "hotspot") + R"(<BLOCKER id="low" defModel="lower"/>)" +
                               R"(<BLOCKER id="big" defModel="lower" level="piece"/>)");
    // The blockers are passed as lists, so each one can be tested alone although both are in the
    // view.
    std::vector<CBaseEntity*> low{view->FindEntity("low")}, big{view->FindEntity("big")};
    CBaseEntity* small = view->FindEntity("small");
    // "small" (300..350) lies outside both boxes; move it inside.
    small->GetVisual()->SetPos(150, 150);
    // Positions are those of the middle: 50 x 50 at (150, 150) covers 125..175, well inside the
    // blocker's 100..200. The entity is still visible because its level 4 is above the blocker's
    // 1.
    EXPECT_TRUE(view->NotHiddenByBlocker(small, low));  // the blocker is not above it
    small->GetVisual()->level = 0;
    EXPECT_FALSE(view->NotHiddenByBlocker(small, low));
    // Now the box runs from 75 to 125 across and sticks out on the left; an entity that is partly
    // covered is not hidden.
    small->GetVisual()->SetPos(100, 150);  // half outside
    EXPECT_TRUE(view->NotHiddenByBlocker(small, big));
    // A mesh-animated entity is never hidden, wherever its visual lies.
    CEntity mesh("mesh", view, new CMaxVisual());
    mesh.GetVisual()->SetPos(150, 150);
    EXPECT_TRUE(view->NotHiddenByBlocker(&mesh, big));
}

TEST(CView, TheIdleSparkleGoesOnSomethingThatWouldBeTaken)
{
    TRoomRig rig;
    // Both entities accept a click, but only the cup's script takes it, so the cup alone may get
    // the sparkle.
    CView* view = rig.LoadRoom(Entity("cup", "lower", kPickTakes) + Entity("sign", "piece", kPickTrue));
    rig.quest->probeMode = true;
    view->ShowStarHint();
    rig.quest->probeMode = false;
    EXPECT_EQ(view->FindEntity("cup")->GetEffects().Count(), 1);
    EXPECT_EQ(view->FindEntity("sign")->GetEffects().Count(), 0);
}

TEST(CView, OpeningResetsTheHoverAndClosingHoversTheMainView)
{
    // Only the location under a closing close-up takes the hover again: a
    // closing location leaves the plain cursor its switch has shown.
    TRoomRig rig;
    TTestCursors cursors(rig);
    CView* main = rig.LoadRoom(Entity("lower", "lower", kPickTakes));
    // Set without a move event: OnOpen has to find the entity under the mouse from this position
    // by itself.
    MousePos = TPoint(120, 150);
    main->OnOpen();
    EXPECT_EQ(cursors.Mode(), "hand");
    EXPECT_TRUE(rig.Logged("view open room"));
    TElement element(R"(<VIEW name="room" type="child"/>)");
    CView closeUp(*element, rig.quest.get());
    // The handler is called with a far point while MousePos stays on "lower". The hand that
    // returns when the close-up closes therefore comes from MousePos.
    main->OnMouseMove(600, 600);
    EXPECT_EQ(cursors.Mode(), "default");
    closeUp.OnClose();
    EXPECT_EQ(cursors.Mode(), "hand");
    // Clears the hover and the hand first, so that a hand seen after OnClose could only have been
    // set by the closing itself.
    main->ForgetHover();
    CursorManager->SetCursorMode("default");
    main->OnClose();
    EXPECT_EQ(cursors.Mode(), "default");
}

TEST(CView, DizzinessHidesTheSceneAndTakesNoPressWhileItLasts)
{
    TRoomRig rig;
    CView* view = rig.LoadRoom(Entity("lower", "lower", kPickTrue));
    view->StartDizzy();
    ASSERT_EQ(view->GetLocalEffects().Count(), 1);
    EXPECT_NE(ActiveViewEffect, nullptr);
    view->OnMouseDown(150, 150);
    // The press fell on "lower", whose script would have logged a line; the running effect kept it
    // away.
    EXPECT_TRUE(LinesOf(rig.log, "hook").empty());
    // Closing the view ends the effect early and clears the global that names it.
    view->OnClose();
    EXPECT_EQ(ActiveViewEffect, nullptr);
    // Opens a new frame, after which the same press reaches the entity again.
    view->Update(0.02f);
    view->OnMouseDown(150, 150);
    EXPECT_EQ(LinesOf(rig.log, "hook"), std::vector<std::string>{"hook Pick lower -> true"});
}
