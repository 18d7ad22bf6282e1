/*
 * Loads a small quest from sandbox files and a profile store, and checks where the player starts,
 * which definition of a view is kept, and what reaches the inventory strip and the hint points.
 * Each test builds a rig, changes files, saved values or the command line, and then calls the
 * rig's Load, so these changes must come before that call. Destroying a quest writes the player's
 * current view to the profile. A test that starts twice therefore either clears the player's
 * section in between or builds on the value just saved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/TAppParams.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/SceneTestSupport.h"
#include "views/CView.h"

namespace {

// The quest "start" in a sandbox: loc.xml names "porch" (its last element),
// the part files define "porch", "hall" and "attic", the icon sheet holds
// "key", "lamp_c" and the placeholder "ph"; a profile store whose current
// player is "ann", and a command line the test sets.
struct TLoadRig : TSceneRig {
    // Prepares the files, the command line and the player but creates no quest, so a test can
    // still overwrite any of them before Load.
    TLoadRig()
    {
        for (const char* file : {"panel_move.xml", "entity_collector.xml", "item_hint.xml"})
            WriteAsset(std::string("effects/") + file, ReadFileBytes(SourceDir() / "data/assets/effects" / file));
        WritePictureFolder("dialogs/panel", {{"back", 0, 0, 640, 130}});
        // There is no plain "lamp" picture, so an item of that name has to find "lamp_c"; an item
        // with neither picture falls to "ph".
        WritePictureFolder("quests/quest_start/icons", {{"key", 0, 0, 110, 50}, {"lamp_c", 120, 0, 70, 100},
                                                        {"ph", 200, 0, 40, 40}});
        WriteAsset("quests/quest_start/loc.xml", R"(<LOC loc="attic"/><LOC loc="porch"/>)");
        WriteAsset("quests/quest_start/hint.xml", R"(<LAYER tex="#door" x="700" y="380" w="20" h="20"/>
            <LAYER tex="" x="1" y="1" w="1" h="1"/>)");
        WriteAsset("quests/quest_start/start.xml", R"(<PART>
              <SCRIPT><![CDATA[function OnLoad() return 'true' end]]></SCRIPT>
              <VIEW name="porch" from="file1"/>
              <VIEW name="hall" from="file1"/>
            </PART>)");
        // "hall" is defined a second time here; its "from" value tells a test which of the two
        // elements was kept.
        WriteAsset("quests/quest_start/start2.xml", R"(<PART><VIEW name="hall" from="file2"/>
            <VIEW name="attic" from="file2"/></PART>)");
        params.params["cmd"] = "";
        oldParams = AppParams;
        AppParams = &params;
        CreateProfileStore();
        ProfileStore()->AddUser("ann");
        ProfileStore()->SetCurrentUser("ann");
    }
    // The quest goes first because its destruction still saves into the profile store. The global
    // pointer is put back before the params member it points to dies.
    ~TLoadRig()
    {
        quest.reset();
        DestroyProfileStore();
        AppParams = oldParams;
    }

    void Load(const std::string& commandLine = "")
    {
        params.params["cmd"] = commandLine;
        // The old quest must be gone before the new one is built, so that its save is in the store
        // when the new one reads it. Assigning the new quest directly would build it before
        // destroying the old one.
        quest.reset();
        quest = std::make_unique<CQuest>();
        quest->Load("start");
    }
    // Stores a raw block for "ann" under a view's name or "panel". The tests use an element's
    // image, the single byte '0' for a deleted view, and an empty block.
    void Save(const std::string& key, const std::vector<uint8_t>& bytes)
    {
        ProfileStore()->SetBinary(key, bytes.data(), static_cast<uint32_t>(bytes.size()), "ann");
    }
    std::string From(const std::string& view)
    {
        TXmlNode* definition = quest->FindViewDef(view);
        return definition ? definition->GetAttribute("from") : "(none)";
    }
    std::string CurrentView() const
    {
        return quest->GetCurrentView() ? quest->GetCurrentView()->GetName() : "(none)";
    }

    TAppParams params;
    TAppParams* oldParams = nullptr;
    std::unique_ptr<CQuest> quest;
};

} // namespace

TEST(CQuestLoad, WithoutProgressTheGameStartsInTheViewOfLocXmlUnlessTheCommandLineNamesOne)
{
    TLoadRig rig;
    rig.Load();
    EXPECT_EQ(rig.quest->GetStartView(), "porch");
    EXPECT_EQ(rig.CurrentView(), "porch");
    ASSERT_NE(rig.quest->GetScript(), nullptr);

    // Leaving saved "porch" as the player's view: a player without progress again.
    rig.quest.reset();
    // A saved view outranks the command line, so without this the second start would be in "porch"
    // and not in "hall".
    ProfileStore()->FindSection("ann")->Clear();
    rig.Load("hall");
    EXPECT_EQ(rig.CurrentView(), "hall");
    EXPECT_TRUE(rig.quest->GetStartItems().empty());
}

TEST(CQuestLoad, TheStartViewIsBuiltWithItsGroupAndBecomesTheCurrentView)
{
    TLoadRig rig;
    // "cellar" only names "attic" in its LINKS; the element that defines it is in start2.xml. Both
    // get built, the named view first.
    rig.WriteAsset("quests/quest_start/start3.xml",
                   R"(<PART><VIEW name="cellar"><LINKS><VIEW name="attic"/></LINKS></VIEW></PART>)");
    rig.Load("cellar");
    std::vector<std::string> loaded;
    for (CView* view : rig.quest->GetLoadedViews())
        loaded.push_back(view->GetName());
    EXPECT_EQ(loaded, (std::vector<std::string>{"cellar", "attic"}));
    EXPECT_EQ(rig.CurrentView(), "cellar");
    EXPECT_EQ(rig.quest->GetCurrentView()->GetParent(), rig.quest.get());

    // A start view nothing defines builds nothing: the scene has no view.
    rig.quest.reset();
    ProfileStore()->FindSection("ann")->Clear();
    rig.Load("nowhere");
    EXPECT_TRUE(rig.quest->GetLoadedViews().empty());
    EXPECT_EQ(rig.CurrentView(), "(none)");
}

TEST(CQuestLoad, TheStartViewHearsOnOpenOnce)
{
    TLoadRig rig;
    // The script adds one "+" for each OnOpen, so a second call would leave "++".
    rig.WriteAsset("quests/quest_start/start.xml", R"(<PART><VIEW name="porch"><SCRIPT><![CDATA[function OnOpen()
  SetViewValue(myId, 'opened', GetViewValue(myId, 'opened') .. '+')
  return 'true'
end]]></SCRIPT></VIEW></PART>)");
    rig.Load();
    ASSERT_EQ(rig.CurrentView(), "porch");
    EXPECT_EQ(rig.quest->GetCurrentView()->GetValue("opened"), "+");
}

TEST(CQuestLoad, TheForcedViewIsUsedOnceThenTheCurrentViewAgain)
{
    TLoadRig rig;
    // All three sources name a different view: the forced one beats the saved one, and the saved
    // one beats the command line.
    ProfileStore()->SetString("cur_view", "attic", "ann");
    ProfileStore()->SetString("cur_view_force", "hall", "ann");
    rig.Load("porch");
    EXPECT_EQ(rig.quest->GetStartView(), "hall");
    // The default "?" would come back if the key were missing, so the empty result shows that the
    // used value was blanked.
    EXPECT_EQ(ProfileStore()->GetString("cur_view_force", "?", "ann"), "");
    // Leaving saves "hall" as the player's view; the next start takes "cur_view" whatever it says.
    rig.quest.reset();
    EXPECT_EQ(ProfileStore()->GetString("cur_view", "", "ann"), "hall");
    ProfileStore()->SetString("cur_view", "attic", "ann");
    rig.Load("porch");
    EXPECT_EQ(rig.quest->GetStartView(), "attic");
}

TEST(CQuestLoad, TheFirstDefinitionOfANameWinsAndSavedElementsStandInForTheFiles)
{
    TLoadRig rig;
    TXmlNode saved("VIEW");
    saved.AddAttribute("name", "attic");
    saved.AddAttribute("from", "save");
    saved.AddAttribute("loaded", "true");
    rig.Save("attic", saved.GetImage());
    rig.Save("porch", {});  // an empty block: neither defined nor deleted
    rig.Load("hall");
    EXPECT_EQ(rig.From("hall"), "file1");
    EXPECT_EQ(rig.From("attic"), "save");
    // The empty block still keeps the element of start.xml out, although the name does not count
    // as deleted.
    EXPECT_EQ(rig.From("porch"), "(none)");
    EXPECT_EQ(rig.quest->GetDeletedViews().count("porch"), 0u);
}

TEST(CQuestLoad, AViewDeletedInAnEarlierGameIsNeverDefined)
{
    TLoadRig rig;
    // A block holding just the character '0' marks the view as deleted. As it is also the
    // requested start view, the scene ends up without a current view.
    rig.Save("hall", {'0'});
    rig.Load("hall");
    EXPECT_EQ(rig.From("hall"), "(none)");
    EXPECT_EQ(rig.quest->GetDeletedViews().count("hall"), 1u);
    EXPECT_EQ(rig.CurrentView(), "(none)");
}

TEST(CQuestLoad, ADamagedSavedViewFallsBackToItsQuestFileElement)
{
    TLoadRig rig;
    // These bytes are no valid element image. Unlike the empty block and the '0' block, they do
    // not keep the quest file's element out.
    rig.Save("attic", {1, 2, 3, 4, 5, 6, 7});
    testing::internal::CaptureStderr();
    rig.Load("hall");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("saved view attic of ann is damaged"), std::string::npos);
    EXPECT_EQ(rig.From("attic"), "file2");
}

TEST(CQuestLoad, OnlyTenPartFilesAreRead)
{
    TLoadRig rig;
    // With start.xml and start2.xml already there, start10.xml is the tenth part and start11.xml
    // the eleventh, so "v10" is defined and "v11" is not.
    for (int n = 3; n <= 11; ++n)
        rig.WriteAsset("quests/quest_start/start" + std::to_string(n) + ".xml",
                       "<PART><VIEW name=\"v" + std::to_string(n) + "\"/></PART>");
    rig.Load();
    EXPECT_NE(rig.quest->FindViewDef("v10"), nullptr);
    EXPECT_EQ(rig.quest->FindViewDef("v11"), nullptr);
}

TEST(CQuestLoad, ACommandLineOfAViewAndTwoItemsStartsThereWithTheItemsInTheStrip)
{
    TLoadRig rig;
    // The first word is the view and the rest are items; the double space yields no empty item
    // name.
    rig.Load("hall key lamp  other");
    EXPECT_EQ(rig.CurrentView(), "hall");
    CActivePanel* strip = rig.quest->GetInventoryPanel()->GetStrip();
    std::vector<std::string> names;
    strip->GetItemNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"key", "lamp", "other"}));
    EXPECT_EQ(strip->GetItem("key")->GetValue("defModel"), "icon!key");
    EXPECT_EQ(strip->GetItem("lamp")->GetValue("defModel"), "icon!lamp_c");
    EXPECT_EQ(strip->GetItem("other")->GetValue("defModel"), "icon!ph");
    // The items left the view they were built in.
    EXPECT_EQ(rig.quest->GetCurrentView()->FindEntity("key"), nullptr);
    // The list is used up once the items are in the strip.
    EXPECT_TRUE(rig.quest->GetStartItems().empty());
}

TEST(CQuestLoad, HintPointsComeFromHintXmlAndAnEmptyTexIsSkippedWithOneLine)
{
    TLoadRig rig;
    testing::internal::CaptureStderr();
    rig.Load();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("a LAYER without \"tex\" is skipped"), std::string::npos);
    // The point is the middle of the layer: 700 + 20 / 2 = 710 and 380 + 20 / 2 = 390. The "#" of
    // the tex is not part of the name.
    EXPECT_EQ(rig.quest->GetHintPoint("door").x, 710);
    EXPECT_EQ(rig.quest->GetHintPoint("door").y, 390);
}

TEST(CQuestLoad, ASavedViewThatIsNoLocationStartsInTheStartViewAndKeepsTheInventory)
{
    const struct {
        const char* saved;
        const char* why;
    } cases[] = {{"gone", "not defined"}, {"bath", "a puzzle"}};
    for (const auto& c : cases) {
        TLoadRig rig;
        // Written in both cases, so "gone" fails because nothing defines it, and "bath" because
        // its element is a puzzle.
        rig.WriteAsset("quests/quest_start/start3.xml", R"(<PART><MINIBATHVIEW name="bath"/></PART>)");
        ProfileStore()->SetString("cur_view", c.saved, "ann");
        // The saved inventory is a PANEL element with one ENTITY per item. It must survive
        // although the saved view is rejected.
        TXmlNode panel("PANEL");
        TXmlNode* key = panel.AddChild("ENTITY");
        key->AddAttribute("id", "key");
        key->AddAttribute("defModel", "icon!key");
        panel.Flush();
        rig.Save("panel", panel.GetImage());
        testing::internal::CaptureStderr();
        rig.Load();
        // Reading the captured text also ends the capture, so it is kept for both the check and
        // the failure message.
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(std::string("ann's saved view \"") + c.saved + "\" is " + c.why +
                              ": starting in \"porch\""),
                  std::string::npos)
            << errors;
        EXPECT_EQ(rig.CurrentView(), "porch") << c.saved;
        ASSERT_NE(rig.quest->GetInventoryPanel()->GetStrip()->GetItem("key"), nullptr) << c.saved;
        // The next save holds the location and the item.
        rig.quest.reset();
        EXPECT_EQ(ProfileStore()->GetString("cur_view", "", "ann"), "porch");
        rig.Load();
        EXPECT_NE(rig.quest->GetInventoryPanel()->GetStrip()->GetItem("key"), nullptr) << c.saved;
    }
}
