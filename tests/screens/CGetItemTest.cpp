/*
 * Checks the window that shows a found item and then sends it flying to the inventory as it hides.
 * The item's icon is fitted into a box, and on hiding an entity is built from the icon's layer and
 * passed to a global intake, which is replaced here by a recorder. A flight empties the window's
 * item, and that is what keeps a second hide, or a scene that closes later, from handing it over
 * again. Some tests open the window in its fader and click; others build it on the stack and call
 * its methods directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/TLayeredImage.h"
#include "engine/text/CText.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "screens/menus/CGetItem.h"
#include "tests/screens/SettingsTestEnv.h"
#include "ui/dialogs/TWindowFader.h"
#include "views/CView.h"

namespace {

// What the intake was handed, one record per item.
struct SReceived {
    std::string id;
    std::map<std::string, std::string> values;
    TVec2 pos, size;
    int level = 0;
    bool ownedByCurrentView = false;
};
// The intake is set as a plain function with no link to the fixture, so its records go to static
// storage. That outlives a test, which is why SetUp clears it.
std::vector<SReceived>& Received()
{
    static std::vector<SReceived> received;
    return received;
}
// Takes ownership, so the entity dies on return; whatever a test needs is copied out first.
void RecordIntake(IQuest& quest, std::unique_ptr<CEntity> entity)
{
    SReceived r;
    r.id = entity->GetId();
    r.values = entity->GetValues();
    r.pos = entity->GetVisual()->GetVector("entity.pos");
    r.size = entity->GetVisual()->GetVector("size");
    r.level = entity->GetVisual()->level;
    r.ownedByCurrentView = entity->GetOwner() == static_cast<IView*>(quest.GetCurrentView());
    Received().push_back(r);
}

// A scene whose current panel keeps no strip, as the main menu's.
struct TStriplessScene : CQuest {
    // With no panel there is no strip to receive an item, which leads to the report that no
    // inventory takes it.
    TWindow* GetCurrentPanel() override { return nullptr; }
};

// The item window "dialogs/item/" (a 300 × 260 frame at (490, 254)) with its
// icon box, caption and "ok" at dialog (150, 220); the scene's icon sheet:
// "wide" (180 × 90) and "small" (45 × 45), each a layer with its "icon!"
// picture, and "loose", a picture without a layer.
class CGetItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.WriteFolder("dialogs/item/", {SolidPicture("back", 300, 260, 0xFF204060u, 490, 254),
                                          LayerBox("item", 595, 274, 90, 90), LayerBox("label", 540, 380, 200, 40),
                                          LayerBox("_button", 590, 454, 100, 40)});
        env.WriteAsset("dialogs/item/animator.xml",
                       "<ANIMATOR><MODEL type=\"text\" id=\"label\" width=\"200\" height=\"40\"/></ANIMATOR>");
        env.WriteFolder("icons/", {SolidPicture("wide", 180, 90, 0xFFC08040u, 100, 100),
                                   SolidPicture("small", 45, 45, 0xFF40C080u, 300, 100),
                                   SolidPicture("icon!wide", 60, 30, 0xFFC08040u, 0, 0, false),
                                   SolidPicture("icon!small", 30, 30, 0xFF40C080u, 0, 0, false),
                                   SolidPicture("loose", 50, 50, 0xFF808080u, 0, 0, false)});
        scene = new CQuest();
        WindowManager->Show(scene);
        // The window looks up its icon among the scene's assets, so the sheet is added before any
        // window is made.
        scene->AddAsset("icon", AssetManager()->GetLayers("icons/"));
        Received().clear();
        SetItemIntake(RecordIntake);
    }
    // Takes the recorder out, so it does not stay installed for tests of other fixtures.
    void TearDown() override { SetItemIntake(nullptr); }

    CGetItem* Open(const std::string& item, const std::string& collector = std::string())
    {
        CGetItem* window = OpenGetItem(scene, item, collector);
        TSettingsTestEnv::Frames(8);
        return window;
    }

    TSettingsTestEnv env;
    CQuest* scene = nullptr;
};

} // namespace

TEST_F(CGetItemTest, IconFitsNinetyUnitsWithoutGrowingUnderABoldCaption)
{
    // The scale is 90 over the longer side, held at 1: 90 / 180 = 0.5 and 90 / 300 = 0.3, while 90
    // / 45 = 2 becomes 1.
    EXPECT_FLOAT_EQ(ItemIconScale(180, 90), 0.5f);
    EXPECT_FLOAT_EQ(ItemIconScale(45, 45), 1.0f);
    EXPECT_FLOAT_EQ(ItemIconScale(90, 300), 0.3f);
    // A caption is given for "small" alone, so "wide" shows its key, "wide_pick", in place of a
    // text.
    env.strings.Insert("small_pick", "A small thing");
    struct Case {
        const char* item;
        float scale;
        const char* caption;
    } cases[] = {{"wide", 0.5f, "<b>wide_pick</b>"}, {"small", 1.0f, "<b>A small thing</b>"}};
    for (const Case& c : cases) {
        CGetItem window(scene, c.item, "");
        // The layer's size counts, not the picture's: "icon!wide" is 60 × 30 and would give 1, but
        // its layer is 180 × 90 and gives 0.5.
        EXPECT_FLOAT_EQ(window.animator.GetFloat("item.scale"), c.scale) << c.item;
        EXPECT_FLOAT_EQ(window.animator.GetFloat("label.scale"), 1.3f);
        auto* label = SafeCast<CText>(window.animator.GetModel("label"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text, c.caption);
        // The icon and then the caption are drawn last.
        const int n = window.animator.GetModelCount();
        EXPECT_EQ(window.animator.GetModelAt(n - 2)->GetName(), "item");
        EXPECT_EQ(window.animator.GetModelAt(n - 1)->GetName(), "label");
        EXPECT_TRUE(window.FindButton("ok"));
    }
}

TEST_F(CGetItemTest, ClickOnOkClosesOnceAndTheItemFliesOnce)
{
    CGetItem* window = Open("small", "box");
    ASSERT_TRUE(SafeCast<TWindowFader>(window->GetParent()));
    // Read before the click, as the window is gone by the time the record is compared.
    const TRect r = window->GetRect();
    const TVec2 icon = window->animator.GetVector("item.pos");
    // The release over "ok" sends its command too; the press already asked to close.
    TSettingsTestEnv::Click(r.left + 150, r.top + 220);
    EXPECT_TRUE(env.Logged("button ok command"));
    TSettingsTestEnv::Frames(12);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(env.Count("effect flight small to the inventory"), 1);
    EXPECT_TRUE(env.Logged("dialog closed dialogs/item/"));
    const SReceived& got = Received()[0];
    EXPECT_EQ(got.id, "small");
    EXPECT_EQ(got.values.at("collector"), "box");
    EXPECT_EQ(got.values.at("acquire"), "true");
    // The number is written in eight columns with five decimals, so the leading blank is part of
    // the value.
    EXPECT_EQ(got.values.at("scale_effect"), " 1.00000");
    // The icon's position is relative to the window; adding the window's corner gives the point on
    // the canvas where the flight starts.
    EXPECT_EQ(got.pos, TVec2(static_cast<float>(r.left) + icon.x, static_cast<float>(r.top) + icon.y));
    // The layer's 45 × 45, not the 30 × 30 of its picture.
    EXPECT_EQ(got.size, TVec2(45, 45));
    EXPECT_EQ(got.level, AssetManager()->GetLayers("icons/")->FindLayer("small")->index);
    EXPECT_TRUE(got.ownedByCurrentView);
}

TEST_F(CGetItemTest, FlightWithoutCollectorSetsNoCollectorAndHidesTheWindowsIcon)
{
    CGetItem window(scene, "wide", "");
    window.OnHide();
    // The first call has emptied the item, so this one must hand over nothing.
    window.OnHide();
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].values.count("collector"), 0u);
    EXPECT_EQ(Received()[0].values.at("scale_effect"), " 0.50000");
    // The layer's links keep the icon hidden (and the caption grown) at the next update.
    window.animator.Update(0);
    EXPECT_FLOAT_EQ(window.animator.GetFloat("item.trans"), 0.0f);
    EXPECT_FLOAT_EQ(window.animator.GetFloat("item.scale"), 0.5f);
    EXPECT_FLOAT_EQ(window.animator.GetFloat("label.scale"), 1.3f);
    EXPECT_TRUE(window.GetItem().empty());
}

TEST_F(CGetItemTest, ItemWithoutALayerOrWithoutAnInventoryIsReportedNotFlown)
{
    // The sheet has a picture of this name but no layer, and the flight needs the layer.
    CGetItem loose(scene, "loose", "");
    std::string err = CapturedStderr([&] { loose.OnHide(); });
    EXPECT_NE(err.find("no layer \"loose\""), std::string::npos);
    EXPECT_TRUE(Received().empty());
    EXPECT_FALSE(env.Logged("effect flight loose to the inventory"));
    // Once is enough: the window will not try again.
    EXPECT_TRUE(loose.GetItem().empty());

    SetItemIntake(nullptr);
    {
        // Declared before the window that points to it, so the window is destroyed first.
        TStriplessScene bare;
        // The sheet is supplied here too, so the failure comes from the absent inventory and not
        // from an absent layer.
        bare.AddAsset("icon", AssetManager()->GetLayers("icons/"));
        CGetItem small(&bare, "small", "");
        err = CapturedStderr([&] { small.OnHide(); });
        EXPECT_NE(err.find("no inventory takes the item \"small\""), std::string::npos);
    }
    // Another scene was made and destroyed above, so the fixture's own is set as the current one
    // again.
    CurrentQuest = scene;
}

TEST_F(CGetItemTest, SceneClosingWhileOpenPostsTheItemAgainButNotAfterTheFlight)
{
    CGetItem open(scene, "small", "box");
    open.PostShowAcquire();
    EXPECT_TRUE(env.Logged("event show_acquire small box"));
    // Posted for the next start of a view, where the scene opens the window again.
    scene->GetEventManager()->Process(0);
    EXPECT_TRUE(env.Logged("quest AcquireItem small box"));
    CGetItem plain(scene, "wide", "");
    plain.PostShowAcquire();
    EXPECT_TRUE(env.Logged("event show_acquire wide"));
    open.OnHide();
    // The same line was logged by the first post; without clearing, the check below would find
    // that old entry.
    env.log.clear();
    open.PostShowAcquire();
    EXPECT_FALSE(env.Logged("event show_acquire small box"));
}
