#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "animation/CCommonHandles.h"
#include "animation/CSpriteAnimModel.h"
#include "animation/CSpriteProgress.h"
#include "engine/app/TDisplay.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/render/TSprite.h"
#include "engine/text/CText.h"
#include "engine/window/TCursorManager.h"
#include "quest/CBottomPanel.h"
#include "quest/CQuest.h"
#include "quest/Professor.h"
#include "scene/SceneModels.h"
#include "scene/entities/CEntity.h"
#include "scene/particles/CParticleSystem.h"
#include "screens/TViewFader.h"
#include "screens/menus/CPunishment.h"
#include "screens/menus/Diary.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/screens/MenuTestEnv.h"
#include "views/CHogView.h"
#include "views/CMiniGame.h"
#include "views/CView.h"
#include "views/effects/CEntityMover.h"
#include "views/effects/CMiniFinish.h"

namespace {

// The game scene with its HUD bar on the game's own data, the current player "ann".
class CBottomPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scene's models, as in the game (the guide's figure among them),
        // whichever tests ran before.
        InstallSceneModels();
        ProfileStore()->AddUser("ann");
        ProfileStore()->SetCurrentUser("ann");
        quest = std::make_unique<CQuest>();
        bar = quest->GetHudBar();
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override
    {
        quest.reset();
        Display = TDisplay();
    }

    float Float(const std::string& path) { return bar->GetFloat(path); }
    void SetFloat(const std::string& path, float v) { SafeCast<CFloatHandle>(bar->GetHandle(path))->Set(v); }
    int Commands(const std::string& name) const { return env.Count("hud command " + name); }
    TRect Shown(CBaseButton<CQuest>& button) const
    {
        TRect r;
        button.GetModel()->GetSprite()->GetSourceRect(r.left, r.top, r.right, r.bottom);
        return r;
    }
    // The bar's own button faces: the scene names "def", which the bar's folder has.
    TRect Region(const std::string& id) const
    {
        return AssetManager()->FindLayers("dialogs/panel/")->FindRegion(id)->GetRect();
    }
    // The canvas centre of a sprite of the bar.
    TPoint Centre(const std::string& model)
    {
        const TVec2 p = SafeCast<CSpriteAnimModel>(bar->GetModel(model))->pos.Get();
        return TPoint(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    float ShiftX(const std::string& model)
    {
        return SafeCast<CCommonShiftModel<TVec2, CVectorHandle>>(bar->GetModel(model))->shift.Get().x;
    }
    void Refill(float seconds, float step = 0.1f)
    {
        for (float t = 0; t < seconds; t += step)
            bar->Update(step);
    }

    TMenuTestEnv env;
    std::unique_ptr<CQuest> quest;
    CBottomPanel* bar = nullptr;
};

} // namespace

TEST_F(CBottomPanelTest, SceneMakesTheBarWithItsThreeButtonsInOrder)
{
    ASSERT_EQ(bar->GetButtons().size(), 3u);
    EXPECT_EQ(bar->GetButtons()[0]->GetName(), "menu");
    EXPECT_EQ(bar->GetButtons()[1]->GetName(), "book");
    EXPECT_EQ(bar->GetButtons()[2]->GetName(), "hint");
    EXPECT_EQ(bar->GetButtons()[0]->GetModel(), bar->GetModel("_menu"));
    EXPECT_EQ(bar->GetButtons()[1]->GetModel(), bar->GetModel("book"));
    EXPECT_EQ(bar->GetButtons()[2]->GetModel(), bar->GetModel("_hint"));
    EXPECT_EQ(bar->GetVector("pos.h"), TVec2(640, 663));
    EXPECT_EQ(SafeCast<CText>(bar->GetModel("_$hint"))->text, "Hint");
    EXPECT_TRUE(bar->IsFlaskFull());
    EXPECT_EQ(bar->GetFlaskName(), "retort");
}

TEST_F(CBottomPanelTest, PressesAboveLine555AreNotTheBars)
{
    // Raised so that the flask reaches above the line.
    bar->SetPosition(640, 560);
    const TPoint flask = Centre("retort");
    ASSERT_LT(flask.y - 40, 554);
    EXPECT_FALSE(bar->OnMouseDown(flask.x, 554));
    EXPECT_EQ(Commands("hint"), 0);
    EXPECT_TRUE(bar->OnMouseDown(flask.x, 555));
    EXPECT_EQ(Commands("hint"), 1);
}

TEST_F(CBottomPanelTest, BackgroundTakesThePressAndOtherSpritesOnTheRightAskForAHint)
{
    // The plate's left rim, beside the book and the menu button.
    const TPoint panel = Centre("panel");
    EXPECT_TRUE(bar->OnMouseDown(panel.x - 64, panel.y));
    EXPECT_EQ(Commands("hint"), 0);
    const TPoint flask = Centre("retort");
    EXPECT_TRUE(bar->OnMouseDown(flask.x, flask.y - 38));   // the neck
    EXPECT_EQ(Commands("hint"), 1);
    EXPECT_FALSE(bar->OnMouseDown(640, 760));               // nothing of the bar there
    EXPECT_EQ(Commands("hint"), 1);
}

TEST_F(CBottomPanelTest, EveryPictureOfTheBarLiesBelowTheCloseUpLineAndOffTheToolPlace)
{
    // Beside an open close-up a press above y 640 closes it instead of
    // reaching the bar; the hidden-object panel's tool place lies under the bar.
    const TRect toolPlace(928, 663, 1002, 750);
    int sprites = 0;
    for (int i = 0; i < bar->GetModelCount(); ++i) {
        auto* sprite = SafeCast<CSpriteAnimModel>(bar->GetModelAt(i));
        if (!sprite || sprite->GetWidth() <= 0)
            continue;
        ++sprites;
        const TVec2 c = sprite->pos.Get();
        const float left = c.x - sprite->GetWidth() / 2.0f, top = c.y - sprite->GetHeight() / 2.0f;
        const float right = left + sprite->GetWidth(), bottom = top + sprite->GetHeight();
        EXPECT_GE(top, 640) << sprite->GetName();
        EXPECT_LE(bottom, 768) << sprite->GetName();
        const bool overTool = left < toolPlace.right && right > toolPlace.left && top < toolPlace.bottom &&
                              bottom > toolPlace.top;
        EXPECT_FALSE(overTool) << sprite->GetName();
    }
    EXPECT_GE(sprites, 8);
    // The hint button's middle takes the command.
    const TPoint hint = Centre("_hint");
    EXPECT_TRUE(bar->OnMouseDown(hint.x, hint.y));
    bar->OnMouseUp(hint.x, hint.y);
    EXPECT_EQ(Commands("hint"), 1);
}

TEST_F(CBottomPanelTest, RefillTimeFollowsModeDeveloperAndQuick)
{
    struct Case {
        const char* player;
        const char* mode;
        const char* developerSetting;  // null: not set
        bool quick;
        float seconds;
    } cases[] = {{"ann", "relax", nullptr, false, 60},      {"ann", "expert", nullptr, false, 120},
                 {"ann", "", nullptr, false, 120},          {"ann", "relax", nullptr, true, 1},
                 {"brulnefopq", "relax", nullptr, false, 1}, {"ann", "expert", "ann", false, 1},
                 {"brulnefopq", "relax", "ann", false, 60}};
    for (const Case& c : cases) {
        ProfileStore()->SetCurrentUser(c.player);
        ProfileStore()->SetString(std::string("game_mode_") + c.player, c.mode, "default");
        ProfileStore()->SetString(kDeveloperNameKey, c.developerSetting ? c.developerSetting : kDeveloperNameDefault,
                                  "default");
        bar->StartRefill(c.quick);
        CAnimator::CAnim* fill = bar->GetAnimation("retort_fill");
        auto* f = SafeCast<CAnimFunction1D>(fill->FindFunction("fill"));
        EXPECT_EQ(f->spline.keys[1].t, c.seconds) << c.player << " " << c.mode;
        EXPECT_EQ(fill->FindEvent("1")->time, c.seconds) << c.player << " " << c.mode;
        EXPECT_EQ(fill->FindEvent("2")->time, c.seconds + 0.5f) << c.player << " " << c.mode;
        EXPECT_EQ(bar->GetCurrentAnimationName(), "retort_hide");
    }
}

TEST_F(CBottomPanelTest, FlaskEmptiesAndRefillsWithItsEventsAtTAndHalfASecondLater)
{
    std::vector<std::pair<std::string, float>> fired;
    bar->eventObserver = [&](const CAnimator::CAnim& anim, const CAnimEvent& event) {
        if (anim.GetName() == "retort_fill")
            fired.emplace_back(event.GetName(), anim.time);
    };
    bar->StartRefill(true);
    EXPECT_EQ(env.Count("hud flask empties, refills in 1 s"), 1);
    Refill(0.7f);
    EXPECT_FALSE(bar->IsFlaskFull());
    EXPECT_EQ(bar->GetCurrentAnimationName(), "retort_fill");
    Refill(1.6f);
    EXPECT_TRUE(bar->IsFlaskFull());
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].first, "1");
    EXPECT_NEAR(fired[0].second, 1.0f, 0.11f);
    EXPECT_EQ(fired[1].first, "2");
    EXPECT_NEAR(fired[1].second, 1.5f, 0.11f);
}

TEST_F(CBottomPanelTest, FlaskIsFullOnlyWhenBothFillValuesAreExactlyOne)
{
    struct Case {
        float degree, trans;
        bool full;
    } cases[] = {{1, 1, true}, {0.9999f, 1, false}, {1, 0.9999f, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SetFloat("!!retort_fill.degree", c.degree);
        SetFloat("!!retort_fill_trans.mult", c.trans);
        EXPECT_EQ(bar->IsFlaskFull(), c.full) << c.degree << " " << c.trans;
    }
    // The hint command with a flask that is not full does nothing.
    SetFloat("!!retort_fill.degree", 0.5f);
    const std::string before = bar->GetCurrentAnimationName();
    quest->OnPanelCommand("hint");
    EXPECT_EQ(bar->GetCurrentAnimationName(), before);
}

// The fullness is read from the flask in use, every time: after a switch of
// flask, and after the fill model is gone from the bar.
TEST_F(CBottomPanelTest, FlaskFullnessFollowsTheFlaskInUseAndItsModels)
{
    SetFloat("!!retort_fill.degree", 1);
    SetFloat("!!retort_fill_trans.mult", 1);
    EXPECT_TRUE(bar->IsFlaskFull());
    bar->SetMiniGameMode(true);
    SetFloat("!!retort_mini_fill.degree", 0.5f);
    SetFloat("!!retort_mini_fill_trans.mult", 1);
    EXPECT_FALSE(bar->IsFlaskFull());
    SetFloat("!!retort_mini_fill.degree", 1);
    EXPECT_TRUE(bar->IsFlaskFull());
    bar->SetMiniGameMode(false);
    SetFloat("!!retort_fill.degree", 0.5f);
    EXPECT_FALSE(bar->IsFlaskFull());
    SetFloat("!!retort_fill.degree", 1);
    EXPECT_TRUE(bar->IsFlaskFull());
    bar->RemoveModel("!!retort_fill", true);
    EXPECT_FALSE(bar->IsFlaskFull());
}

// The glow of the ready flask ("retort_nice") is what tells the player that a
// click gives a hint or a skip: it is on exactly while the flask in use is full.
TEST_F(CBottomPanelTest, TheReadyGlowFollowsTheFlaskInUse)
{
    ASSERT_TRUE(bar->IsFlaskFull());
    EXPECT_EQ(Float("retort_nice_trans.mult"), 1);
    // A puzzle opens: the small flask starts empty and fills over 120 s.
    bar->SetMiniGameMode(true);
    bar->Update(0.1f);
    int frames = 1;
    for (; !bar->IsFlaskFull() && frames < 2000; ++frames) {
        ASSERT_EQ(Float("retort_nice_trans.mult"), 0) << "not ready after " << frames << " frames";
        bar->Update(0.1f);
    }
    ASSERT_TRUE(bar->IsFlaskFull());
    EXPECT_EQ(Float("retort_nice_trans.mult"), 1);
    // Skipped: the small flask empties; the puzzle closes over a big flask that stayed full.
    bar->StartRefill(false);
    bar->Update(0.1f);
    EXPECT_EQ(Float("retort_nice_trans.mult"), 0);
    bar->SetMiniGameMode(false);
    ASSERT_TRUE(bar->IsFlaskFull());
    EXPECT_EQ(Float("retort_nice_trans.mult"), 1);
}

TEST_F(CBottomPanelTest, PuzzleModeSwitchesFlaskAndCaption)
{
    bar->SetMiniGameMode(true);
    EXPECT_EQ(bar->GetFlaskName(), "retort_mini");
    EXPECT_FALSE(SafeCast<CSpriteTransformModel>(bar->GetModel("!!retort_fill"))->visible);
    EXPECT_TRUE(SafeCast<CSpriteTransformModel>(bar->GetModel("!!retort_mini_fill"))->visible);
    EXPECT_EQ(bar->GetCurrentAnimationName(), "retort_mini_show");
    EXPECT_EQ(SafeCast<CText>(bar->GetModel("_$hint"))->text, "skip");
    ASSERT_NE(bar->FindButton("hint"), nullptr);   // only the caption changes
    bar->SetMiniGameMode(false);
    EXPECT_EQ(bar->GetFlaskName(), "retort");
    EXPECT_TRUE(SafeCast<CSpriteTransformModel>(bar->GetModel("!!retort_fill"))->visible);
    EXPECT_FALSE(SafeCast<CSpriteTransformModel>(bar->GetModel("!!retort_mini_fill"))->visible);
    EXPECT_EQ(SafeCast<CText>(bar->GetModel("_$hint"))->text, "Hint");
}

// The bar is laid out for the part of the canvas the display shows, in
// canvas units: a display that crops the canvas at the sides brings the far
// elements 128 inwards, once; one that shows all of it (a window that scales
// the canvas, a full screen with margins or bars) keeps the canvas layout.
// Every picture of the bar stays on the screen.
TEST_F(CBottomPanelTest, TheLayoutFollowsThePartOfTheCanvasTheDisplayShows)
{
    const float menu = ShiftX("book_pos"), hint = ShiftX("_hint_pos"), light = ShiftX("light_pos");
    ASSERT_LT(menu, -128);
    ASSERT_GT(hint, 128);
    ASSERT_LE((light < 0 ? -light : light), 128);
    const struct {
        const char* display;
        bool fullscreen, blackBars;
        TVec2 size;
        int width;    // laid out for
        float inward; // how far the far elements came in
    } cases[] = {
        {"full screen 1920 x 1080 scaled to its height, margins at the sides", true, false, TVec2(1920, 1080), 1280, 0},
        {"a window of 960 x 600, the canvas scaled into it", false, false, TVec2(960, 600), 1280, 0},
        {"full screen 1024 x 768, the canvas cropped at both sides", true, false, TVec2(1024, 768), 1024, 128},
        {"full screen 1920 x 1080 with black bars", true, true, TVec2(1920, 1080), 1280, 0},
        {"full screen 1024 x 768 again", true, false, TVec2(1024, 768), 1024, 128},
        {"the window at the canvas's size", false, false, TVec2(1280, 768), 1280, 0},
    };
    for (const auto& c : cases) {
        Display.fullscreen = c.fullscreen;
        Display.blackBars = c.blackBars;
        (c.fullscreen ? Display.fullscreenSize : Display.windowedSize) = c.size;
        Display.UpdateViewport();
        // The new layout reaches the pictures in the update after.
        bar->Update(0);
        bar->Update(0);
        EXPECT_EQ(bar->GetStoredWidth(), c.width) << c.display;
        EXPECT_EQ(ShiftX("book_pos"), menu + c.inward) << c.display;
        EXPECT_EQ(ShiftX("_hint_pos"), hint - c.inward) << c.display;
        EXPECT_EQ(ShiftX("light_pos"), light) << c.display;
        const TCanvasMapping& m = Display.GetMapping();
        const float shownLeft = -m.viewport.left / m.scaleX, shownRight = (c.size.x - m.viewport.left) / m.scaleX;
        for (const char* name : {"panel", "book", "_menu", "_hint", "retort", "retort_mini"}) {
            auto* sprite = SafeCast<CSpriteAnimModel>(bar->GetModel(name));
            const float x = sprite->pos.Get().x, half = sprite->GetWidth() / 2.0f;
            EXPECT_GE(x - half, shownLeft) << c.display << ": " << name;
            EXPECT_LE(x + half, shownRight) << c.display << ": " << name;
        }
    }
}

TEST_F(CBottomPanelTest, GuideTakesEveryPressWhileShown)
{
    CBaseButton<CQuest>& menu = *bar->FindButton("menu");
    const TPoint at = Centre("_menu");
    bar->ShowProfessor("hello", "", "");
    EXPECT_EQ(quest->FindChild("professor"), bar->GetProfessor());
    EXPECT_TRUE(bar->OnMouseDown(at.x, at.y));
    EXPECT_FALSE(menu.IsActive());
    EXPECT_TRUE(bar->OnMouseDown(5, 100));   // above the bar too
    // Said and gone (the phrase, then the figure's way out) in the scene's
    // frames: the bar takes its presses again.
    for (float t = 0; t < 30 && !bar->GetProfessor()->IsDone(); t += 0.1f)
        quest->UpdateTree(0.1f);
    EXPECT_TRUE(bar->GetProfessor()->IsDone());
    EXPECT_EQ(quest->FindChild("professor"), nullptr);
    EXPECT_TRUE(bar->OnMouseDown(at.x, at.y));
    EXPECT_TRUE(menu.IsActive());
}

TEST_F(CBottomPanelTest, ButtonSendsOnReleaseInsideOnlyAndIgnoresTheMouseWhileDisabled)
{
    const TPoint at = Centre("book");
    // Pressed inside, released outside: nothing.
    EXPECT_TRUE(bar->OnMouseDown(at.x, at.y));
    EXPECT_TRUE(bar->OnMouseUp(at.x, 300));
    EXPECT_EQ(Commands("book"), 0);
    EXPECT_TRUE(bar->OnMouseDown(at.x, at.y));
    EXPECT_TRUE(bar->OnMouseUp(at.x, at.y));
    EXPECT_EQ(Commands("book"), 1);

    CBaseButton<CQuest>& menu = *bar->FindButton("menu");
    const TPoint m = Centre("_menu");
    menu.Disable();
    EXPECT_EQ(Shown(menu), Region("def_gray"));
    EXPECT_FALSE(menu.OnMouseDown(m.x, m.y));
    EXPECT_FALSE(menu.OnMouseMove(m.x, m.y));
    EXPECT_FALSE(menu.OnMouseUp(m.x, m.y));
    EXPECT_EQ(Commands("menu"), 0);
    // Enabled again it shows its normal picture, region and all.
    menu.Enable();
    EXPECT_EQ(Shown(menu), Region("def"));
}

TEST_F(CBottomPanelTest, AButtonOverTheArrowPlaceTakesThePressAndTheArrowStillLeads)
{
    XmlNode doc;
    doc.Parse(R"(<VIEW name="room" type="base" arrow="box"/>)");
    TXmlNode root("file");
    doc.ToBinary(root);
    root.Flush();
    TXmlNode* element = nullptr;
    ASSERT_TRUE(root.NextChild(&element));
    auto* room = new CView(*element, quest.get());
    quest->AddLoadedView(room);
    quest->SetCurrentView(room);
    bar->Update(0);
    const TRect& r = bar->GetArrowRect();
    const TPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_GE(at.y, 555);
    // The book's button laid over the middle of the arrow's place.
    auto* book = SafeCast<CSpriteAnimModel>(bar->GetModel("book"));
    ASSERT_NE(book, nullptr);
    book->pos.Set(TVec2(static_cast<float>(at.x), static_cast<float>(at.y)));
    book->Update(0);
    EXPECT_TRUE(bar->OnMouseDown(at.x, at.y));
    EXPECT_TRUE(bar->OnMouseUp(at.x, at.y));
    EXPECT_EQ(Commands("book"), 1);
    EXPECT_EQ(env.Count("hud arrow to box"), 1);
}

TEST_F(CBottomPanelTest, AnswerCallbackReachesTheScene)
{
    EnterCallBack<CQuest> answer(quest.get(), &CQuest::OnTutorAnswer);
    EXPECT_TRUE(answer.Invoke("no"));
    EXPECT_EQ(ProfileStore()->GetString("disable_tutor", "", "ann"), "true");
}

TEST_F(CBottomPanelTest, JournalPagesComeBackWithTheNextScene)
{
    bar->AddDiaryPage("garden", false);
    Refill(0.6f);
    EXPECT_EQ(Float("emission.h"), 1.0f);   // the book glows
    bar->SaveDiary();
    quest.reset();
    quest = std::make_unique<CQuest>();
    ASSERT_EQ(quest->GetHudBar()->GetDiary()->GetPageCount(), 1);
    EXPECT_EQ(quest->GetHudBar()->GetDiary()->GetPage(0).GetName(), "garden");
}

TEST_F(CBottomPanelTest, AnItemFlownToTheJournalAddsItsPage)
{
    CEntity note("note", nullptr, nullptr);
    CDiaryMover mover(&note, quest.get(), "garden");
    mover.OnFinish();
    ASSERT_EQ(bar->GetDiary()->GetPageCount(), 1);
    EXPECT_EQ(bar->GetDiary()->GetPage(0).GetName(), "garden");
}

TEST_F(CBottomPanelTest, FifthMissStartsThePenalty)
{
    for (int i = 0; i < 4; ++i)
        bar->CountMiss();
    EXPECT_EQ(bar->GetMissCount(), 4);
    bar->CountMiss();
    EXPECT_EQ(bar->GetMissCount(), 0);
    EXPECT_NE(std::find(ShownWindows.begin(), ShownWindows.end(), static_cast<TWindow*>(bar->GetPenalty())),
              ShownWindows.end());
    // The penalty hid the cursor; its end, which would show it again, is not played here.
    CursorHidden = false;
}

TEST_F(CBottomPanelTest, ShowDiaryOpensTheJournalOnlyOverTheTopSceneAndOutsideProbeMode)
{
    quest->ShowDiary();  // the scene is not shown: nothing opens
    EXPECT_EQ(quest->FindChild("diary"), nullptr);
    WindowManager->Show(quest.get());
    quest->probeMode = true;
    quest->ShowDiary();
    quest->probeMode = false;
    EXPECT_EQ(quest->FindChild("diary"), nullptr);
    quest->ShowDiary();
    EXPECT_NE(quest->FindChild("diary"), nullptr);
    WindowManager->Hide(quest.get());
}

// ---- the ready look ----

namespace {

// The scene on the location "room", whose hint shows the way back (and
// refills the flask in a second), with the puzzles "towers" and "gems" as
// close-ups that start when they open. The small flask fills in 1 s; the
// player's own refill after a hint takes 60 s (mode "relax").
class CBottomPanelReadyTest : public CBottomPanelTest {
protected:
    void Start()
    {
        quest.reset();
        ProfileStore()->SetString("game_mode_ann", "relax", "default");
        // Each row plays its puzzles afresh: none remembers a finish.
        for (const char* name : {"towers", "gems"})
            ProfileStore()->SetString(std::string("eff_done_") + name, "", "ann");
        ProfileStore()->SetString(kDeveloperNameKey, "ann", "default");
        quest = std::make_unique<CQuest>();
        ProfileStore()->SetString(kDeveloperNameKey, kDeveloperNameDefault, "default");
        bar = quest->GetHudBar();
        const std::string puzzle = R"( type="child" w="510" h="510"><SCRIPT><![CDATA[function OnOpen()
            InitMiniGame(myId) return 'true' end]]></SCRIPT></MINI>)";
        const std::string room = R"(<VIEW name="room" type="base" arrow="hall"/>)"
                                 R"(<MINI name="hall" type="child" is_init="true"/>)";
        TXmlNode root("file");
        ParseXml(room + R"(<MINI name="towers")" + puzzle + R"(<MINI name="gems")" + puzzle, root);
        TXmlNode* element = nullptr;
        while (root.NextChild(&element))
            quest->AddViewDef(element->GetAttribute("name"), *element);
        quest->SetCurrentView(quest->CreateView(*quest->FindViewDef("room")));
        for (const char* name : {"towers", "gems"})
            quest->CreateView(*quest->FindViewDef(name));
        WindowManager->Show(quest.get());
    }
    // The scene leaves the window manager, its close-ups with it.
    void Stop()
    {
        WindowManager->Hide(quest.get());
        for (TWindow* w : std::vector<TWindow*>(quest->GetChildren()))
            if (SafeCast<TViewFader>(w)) {
                quest->RemoveChild(w);
                delete w;
            }
        quest.reset();
    }

    // What the bar draws of the flask in use: its glow, its stars, its liquid full.
    struct SLook {
        bool glow, stars, full;
    };
    SLook Drawn()
    {
        auto* glow = SafeCast<CSpriteAnimModel>(bar->GetModel("retort_nice"));
        auto* liquid = SafeCast<CSpriteProgress>(bar->GetModel("!!" + bar->GetFlaskName() + "_fill"));
        TRect shown;
        liquid->GetSprite()->GetSourceRect(shown.left, shown.top, shown.right, shown.bottom);
        return {glow->visible && glow->GetSprite()->alpha > 0,
                SafeCast<CParticleSystem>(bar->GetModel("hint_stars"))->GetParticleCount() > 0,
                liquid->visible && shown == liquid->fullRect};
    }
    // One frame of the game, after which the screen shows the flask as a
    // click finds it: glowing exactly while ready, stars only then, the
    // liquid full while ready and never while the flask in use is not full.
    void Frame(const std::string& where)
    {
        WindowManager->Update(0.05f);
        const bool ready = bar->IsReady();
        const SLook look = Drawn();
        starFrames += look.stars ? 1 : 0;
        ASSERT_EQ(look.glow, ready) << where;
        ASSERT_TRUE(!look.stars || ready) << where;
        ASSERT_TRUE(!look.full || bar->IsFlaskFull()) << where;
        ASSERT_TRUE(!ready || look.full) << where;
    }
    // Frames until done() holds, at most the seconds given.
    void FramesUntil(const std::function<bool()>& done, float seconds, const std::string& where)
    {
        for (float t = 0; t < seconds && !done(); t += 0.05f) {
            Frame(where);
            if (HasFatalFailure())
                return;
        }
        ASSERT_TRUE(done()) << where << ": not within " << seconds << " s";
    }
    void Frames(float seconds, const std::string& where)
    {
        for (float t = 0; t < seconds && !HasFatalFailure(); t += 0.05f)
            Frame(where);
    }
    // The hints given: the skip of a puzzle, or the way shown from the room.
    int HintsGiven() const
    {
        return static_cast<int>(std::count_if(env.log.begin(), env.log.end(), [](const std::string& line) {
            return line.rfind("hint skip the puzzle ", 0) == 0 || line.rfind("hint next place: ", 0) == 0;
        }));
    }

    // Frames that drew stars.
    int starFrames = 0;
};

} // namespace

// Whatever the order of opening, leaving, solving and skipping puzzles and of
// the hints of the big flask, every frame shows the flask in use ready (the
// glow, the stars, the full liquid) exactly while a click on it gives what it
// shows, and a click gives it exactly then.
TEST_F(CBottomPanelReadyTest, TheReadyLookIsOnExactlyWhileAClickOnTheFlaskInUseWorks)
{
    // A click on the hint button; a close-up opened; its ok; a puzzle solved
    // by the player; frames until the flask in use is ready, until a finish
    // is over and the big flask back, or for some seconds; a hint given just
    // before (the player's refill of 60 s); the journal opened over the
    // scene; the guide come to talk.
    enum EKind { Hint, Open, Ok, Solve, UntilReady, UntilFinished, Wait, HintBefore, Journal, Guide };
    struct SStep {
        EKind kind;
        const char* view;
        float seconds;
        bool ready;  // after the step
    };
    const struct {
        const char* name;
        std::vector<SStep> steps;
    } rows[] = {
        {"a hint as the big flask fills",
         {{Hint, "", 0, false}, {UntilReady, "", 5, true}, {Hint, "", 0, false}, {Wait, "", 0.4f, false},
          {Hint, "", 0, false}, {UntilReady, "", 5, true}, {Wait, "", 1, true}}},
        {"left with ok as the skip flask fills, the big one refilling",
         {{HintBefore, "", 0, false}, {Open, "towers", 0, false}, {UntilReady, "", 5, true}, {Ok, "", 0, false},
          {Wait, "", 2, false}, {Hint, "", 0, false}, {Open, "gems", 0, false}, {Wait, "", 0.5f, false}}},
        {"skipped as it fills, then the next puzzle solved",
         {{Open, "towers", 0, false}, {UntilReady, "", 5, true}, {Hint, "", 0, false}, {Hint, "", 0, false},
          {UntilFinished, "", 10, true}, {Ok, "", 0, true}, {Open, "gems", 0, false}, {UntilReady, "", 5, true},
          {Solve, "gems", 0, false}, {UntilFinished, "", 10, true}, {Wait, "", 1, true}}},
        {"left before the skip flask fills, the big one full",
         {{Open, "towers", 0, false}, {Wait, "", 0.3f, false}, {Ok, "", 0, true}, {Wait, "", 1, true}}},
        {"the big flask refilled behind an open puzzle",
         {{HintBefore, "", 0, false}, {Wait, "", 1, false}, {Open, "towers", 0, false}, {UntilReady, "", 5, true},
          {Wait, "", 60, true}, {Ok, "", 0, true}, {Wait, "", 1, true}}},
        {"the journal over a puzzle and over the room: a click closes it",
         {{Open, "towers", 0, false}, {UntilReady, "", 5, true}, {Journal, "", 0, false}, {Wait, "", 1, false},
          {Hint, "", 0, false}, {UntilReady, "", 5, true}, {Ok, "", 0, true}, {Journal, "", 0, false},
          {Wait, "", 0.5f, false}, {Hint, "", 0, false}, {UntilReady, "", 5, true}, {Hint, "", 0, false}}},
        {"the guide over a puzzle: a click goes to the guide",
         {{Open, "towers", 0, false}, {UntilReady, "", 5, true}, {Guide, "", 0, false}, {Hint, "", 0, false},
          {UntilReady, "", 30, true}, {Hint, "", 0, false}}},
    };
    for (const auto& row : rows) {
        Start();
        const std::string name = row.name;
        for (size_t i = 0; i < row.steps.size(); ++i) {
            const SStep& step = row.steps[i];
            const std::string where = name + ", step " + std::to_string(i + 1);
            const bool readyBefore = bar->IsReady();
            const int given = HintsGiven();
            switch (step.kind) {
            case Hint: {
                const TPoint at = Centre("_hint");
                env.Click(at.x, at.y);
                Frame(where);
                EXPECT_EQ(HintsGiven(), given + (readyBefore ? 1 : 0)) << where;
                break;
            }
            case Open:
                quest->OpenView(step.view, "");
                FramesUntil([&] { return bar->GetFlaskName() == "retort_mini"; }, 3, where);
                break;
            case Ok:
                env.Click(100, 300);
                FramesUntil([&] { return quest->GetPopupView() == nullptr; }, 3, where);
                break;
            case Solve:
                SafeCast<CMiniGame>(quest->FindLoadedView(step.view))->Finish();
                Frame(where);
                break;
            case UntilReady: FramesUntil([&] { return bar->IsReady(); }, step.seconds, where); break;
            case UntilFinished:
                FramesUntil([&] { return !CurrentMiniFinish && bar->GetFlaskName() == "retort"; }, step.seconds, where);
                break;
            case Wait: Frames(step.seconds, where); break;
            case HintBefore: bar->StartRefill(false); break;
            case Journal:
                quest->ShowDiary();
                Frame(where);
                break;
            case Guide:
                bar->ShowProfessor("hello", "", "");
                Frame(where);
                break;
            }
            if (HasFatalFailure())
                return Stop();
            EXPECT_EQ(bar->IsReady(), step.ready) << where;
        }
        Stop();
    }
    // The flask's fills did burst.
    EXPECT_GT(starFrames, 0);
}
