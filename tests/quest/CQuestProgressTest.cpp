/*
 * Checks that a quest's progress survives being saved to the profile store and read back by a
 * newly built quest. The rig writes a small quest into asset files, creates the store with one
 * current player and starts the quest through Load; SaveState then fills named binary blocks,
 * which Block reads for comparison. Loading again destroys the running quest first, so what the
 * next one knows comes from the store, the assets and the command line. The store, AppParams and
 * the music player are globals, so the order in which the rigs set them up and tear them down
 * matters.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/TAppParams.h"
#include "engine/app/TMusicProfile.h"
#include "engine/audio/CMusicLine.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "quest/CActivePanel.h"
#include "quest/CBottomPanel.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/CQuestProgress.h"
#include "scene/entities/CEntity.h"
#include "screens/menus/Diary.h"
#include "tests/scene/SceneTestSupport.h"
#include "ui/TQuestEvent.h"
#include "views/CView.h"

namespace {

// A quest "start" whose part file defines "hall" (with the items key and
// lamp) and "attic", over the icon sheet of the quest; the player "ann".
struct TProgressRig : TSceneRig {
    TProgressRig()
    {
        // The real effect files are copied from the source tree, so the quest runs with the same
        // definitions as the game.
        for (const char* file : {"panel_move.xml", "entity_collector.xml", "item_hint.xml"})
            WriteAsset(std::string("effects/") + file, ReadFileBytes(SourceDir() / "data/assets/effects" / file));
        WritePictureFolder("dialogs/panel", {{"back", 0, 0, 640, 130}});
        WritePictureFolder("quests/quest_start/icons", {{"key", 0, 0, 110, 50}, {"lamp", 120, 0, 70, 100},
                                                        {"ph", 200, 0, 40, 40}});
        WriteAsset("quests/quest_start/start.xml", R"(<PART>
              <VIEW name="hall"><ENTITY id="key" defModel="icon!key"/><ENTITY id="lamp" defModel="icon!lamp"/></VIEW>
              <VIEW name="attic"/>
            </PART>)");
        // The global points into this rig from here on; the old pointer is kept so that the
        // destructor can put it back before params is gone.
        oldParams = AppParams;
        AppParams = &params;
        CreateProfileStore();
        ProfileStore()->AddUser("ann");
        ProfileStore()->SetCurrentUser("ann");
    }
    ~TProgressRig()
    {
        // Destroying a quest also saves, so it must happen while the store and AppParams are still
        // there. Left to the member's own destructor, it would run after this body, when both are
        // gone.
        quest.reset();
        DestroyProfileStore();
        AppParams = oldParams;
    }
    void Load(const std::string& commandLine = "hall")
    {
        // The first word is the view to start in and the others are items: "hall key lamp" starts
        // in "hall" with two items in the panel. With "" the stored progress decides.
        params.params["cmd"] = commandLine;
        // Without this line the assignment below would build the new quest while the old one is
        // alive, and the old one's destructor, which saves, would run after the new constructor.
        quest.reset();
        quest = std::make_unique<CQuest>();
        quest->Load("start");
    }
    std::vector<uint8_t> Block(const std::string& key)
    {
        // A missing block comes back as null and is turned into an empty vector, so the tests
        // can't tell it from a stored block of no bytes. The bytes are copied, which lets a test
        // compare them with a later save.
        const SBinary* block = ProfileStore()->FindBinary(key, "ann");
        return block ? std::vector<uint8_t>(block->GetData(), block->GetData() + block->GetSize())
                     : std::vector<uint8_t>();
    }
    std::vector<std::string> Items()
    {
        std::vector<std::string> names;
        quest->GetInventoryPanel()->GetStrip()->GetItemNames(names);
        return names;
    }

    TAppParams params;
    TAppParams* oldParams = nullptr;
    std::unique_ptr<CQuest> quest;
};

// The game's music player over the rig's "music/main.xml", storing into the current player's section.
struct TMusicOfRig {
    TMusicOfRig()
    {
        CreateMusicPlayer();
        MusicPlayer()->SetProfile(&profile);
    }
    // The player is destroyed in the body, before the member profile that it points to.
    ~TMusicOfRig() { DestroyMusicPlayer(); }
    // The tests compare this pointer with the one from List, so it is the identity of the list
    // that counts, not its contents.
    IPlayList* Playing() const { return MusicPlayer()->line->music; }
    IPlayList* List(const char* name) const { return MusicPlayer()->FindList("music", name); }
    TMusicProfile profile;
};

// Gives the page names in the order the diary holds them, since that order is part of what must be
// kept.
std::vector<std::string> DiaryPages(CQuest& quest)
{
    std::vector<std::string> pages;
    const Diary* diary = quest.GetHudBar()->GetDiary();
    for (int i = 0; i < diary->GetPageCount(); ++i)
        pages.push_back(diary->GetPage(i).GetName());
    return pages;
}

} // namespace

// The "events" block of a player whose progress was saved before the event
// manager wrote it itself: no opener, and in CLOSERS "sound_event" ("bell", "")
// then "prof_talk" without parameters.
const char kStoredEvents[] =
    "\x00\x00\x00\x00\xda\x00\x00\x00\x1c\x00\x0e\x00\x45\x56\x45\x4e\x54\x5f\x4d\x41"
    "\x4e\x41\x47\x45\x52\x00\x01\x00\x00\x00\x00\x00\x16\x00\x00\x00\x16\x00\x08\x00"
    "\x4f\x50\x45\x4e\x45\x52\x53\x00\x00\x00\x00\x00\x00\x00\xa8\x00\x00\x00\x16\x00"
    "\x08\x00\x43\x4c\x4f\x53\x45\x52\x53\x00\x01\x00\x00\x00\x00\x00\x6b\x00\x00\x00"
    "\x14\x00\x06\x00\x45\x56\x45\x4e\x54\x00\x01\x00\x05\x00\x74\x79\x70\x65\x00\x0c"
    "\x00\x73\x6f\x75\x6e\x64\x5f\x65\x76\x65\x6e\x74\x00\x00\x00\x00\x00\x23\x00\x00"
    "\x00\x14\x00\x06\x00\x50\x41\x52\x41\x4d\x00\x00\x00\x06\x00\x76\x61\x6c\x75\x65"
    "\x00\x05\x00\x62\x65\x6c\x6c\x00\x00\x00\x00\x00\x1f\x00\x00\x00\x14\x00\x06\x00"
    "\x50\x41\x52\x41\x4d\x00\x00\x00\x06\x00\x76\x61\x6c\x75\x65\x00\x01\x00\x00\x00"
    "\x00\x00\x00\x27\x00\x00\x00\x14\x00\x06\x00\x45\x56\x45\x4e\x54\x00\x00\x00\x05"
    "\x00\x74\x79\x70\x65\x00\x0a\x00\x70\x72\x6f\x66\x5f\x74\x61\x6c\x6b\x00";

TEST(CQuestProgress, AStoredEventsBlockLoadsAndIsWrittenBackByteForByte)
{
    TProgressRig rig;
    // The - 1 drops the zero that the language adds after a string literal. With it the block
    // would be a byte longer than the one expected back.
    const std::vector<uint8_t> stored(kStoredEvents, kStoredEvents + sizeof(kStoredEvents) - 1);
    ProfileStore()->SetBinary("events", stored.data(), static_cast<uint32_t>(stored.size()), "ann");
    rig.Load("hall");
    // Queue 1 holds the closers, queue 0 the openers.
    const std::deque<TQuestEvent>& closers = rig.quest->GetEventManager()->Queue(1);
    ASSERT_EQ(closers.size(), 2u);
    EXPECT_EQ(closers[0].type, "sound_event");
    // The empty second parameter must stay as an entry of its own; dropping it would change the
    // bytes written back.
    EXPECT_EQ(closers[0].params, (std::vector<std::string>{"bell", ""}));
    EXPECT_EQ(closers[1].type, "prof_talk");
    EXPECT_TRUE(closers[1].params.empty());
    rig.quest->SaveState();
    EXPECT_EQ(rig.Block("events"), stored);
}

TEST(CQuestProgress, QuittingAndStartingAgainKeepsTheViewTheItemsMessagesAndEvents)
{
    TProgressRig rig;
    rig.Load("hall key lamp");
    EXPECT_EQ(rig.Items(), (std::vector<std::string>{"key", "lamp"}));
    // "attic" is never built in this test, so the message has no view to go to and stays pending.
    rig.quest->PushMessage("attic", "SetValue('x', 'y', 'z')");
    rig.quest->GetEventManager()->Post(TQuestEvent("prof_talk"), 1);
    // Marks the view as activated without building it, so the mark must survive although "attic"
    // gets no block of its own.
    rig.quest->Activise("attic");
    rig.quest->SaveState();
    const std::vector<uint8_t> panel = rig.Block("panel"), events = rig.Block("events");
    const std::vector<uint8_t> messages = rig.Block("messages"), hall = rig.Block("hall");
    EXPECT_FALSE(panel.empty());
    EXPECT_FALSE(hall.empty());
    // A definition still from the quest files (never built) is not stored.
    EXPECT_TRUE(rig.Block("attic").empty());
    // Twice in a row: the same blocks.
    rig.quest->SaveState();
    EXPECT_EQ(rig.Block("panel"), panel);
    EXPECT_EQ(rig.Block("events"), events);
    EXPECT_EQ(rig.Block("messages"), messages);
    EXPECT_EQ(rig.Block("hall"), hall);

    // The command line names no view and no items, so the expectations below can only be met from
    // the stored blocks.
    rig.Load("");
    EXPECT_EQ(rig.quest->GetCurrentView()->GetName(), "hall");
    EXPECT_EQ(rig.Items(), (std::vector<std::string>{"key", "lamp"}));
    ASSERT_EQ(rig.quest->GetPendingMessages().size(), 1u);
    EXPECT_EQ(rig.quest->GetPendingMessages()[0].first, "attic");
    ASSERT_EQ(rig.quest->GetEventManager()->Queue(1).size(), 1u);
    EXPECT_EQ(rig.quest->GetEventManager()->Queue(1)[0].type, "prof_talk");
    EXPECT_TRUE(rig.quest->IsViewActivated("attic"));
}

TEST(CQuestProgress, ADeletedViewIsMarkedUnlessAMessageStillWaitsForIt)
{
    for (const bool message : {true, false}) {
        TProgressRig rig;
        rig.Load("hall");
        rig.quest->DeleteView("hall");
        if (message)
            rig.quest->PushMessage("hall", "a = 1");
        rig.quest->SaveState();
        if (message) {
            // More than one byte means a real definition, because the mark of a deleted view is
            // the single character '0'.
            EXPECT_GT(rig.Block("hall").size(), 1u);
            EXPECT_EQ(rig.quest->GetDeletedViews().count("hall"), 0u);
        } else {
            EXPECT_EQ(rig.Block("hall"), std::vector<uint8_t>{'0'});
            // The values of a deleted view are kept apart from its definition, so they outlive it.
            EXPECT_FALSE(rig.Block("hall_values").empty());
            EXPECT_EQ(rig.quest->FindViewDef("hall"), nullptr);
        }
    }
}

TEST(CQuestProgress, ASaveIsSkippedWhileTheStoreIsSaving)
{
    TProgressRig rig;
    rig.Load("hall key");
    // Raises the store's flag by hand, as if a save were under way; the missing "panel" block then
    // shows that SaveState wrote nothing.
    ProfileStore()->loading = true;
    rig.quest->SaveState();
    EXPECT_TRUE(rig.Block("panel").empty());
    ProfileStore()->loading = false;
    rig.quest->SaveState();
    EXPECT_FALSE(rig.Block("panel").empty());
    // A finished save must leave the flag down, or the next one would be skipped too.
    EXPECT_FALSE(ProfileStore()->loading);
}

TEST(CQuestProgress, TheJournalAndTheMusicListAreKeptAndComeBackAtTheNextStart)
{
    TProgressRig rig;
    rig.WritePictureFolder("diary", {{"pic", 0, 0, 30, 20}});
    rig.WritePictureFolder("diary/back", {{"book", 0, 0, 88, 58}});
    rig.WriteAsset("diary/pages.xml", R"(<PAGES><PAGE name="garden"><LAYER id="pic"/></PAGE>
        <PAGE name="key"><LAYER id="pic"/></PAGE></PAGES>)");
    rig.WriteAsset("music/main.xml", R"(<PLAYLIST type="music" name="past"><SOUND name="a"/></PLAYLIST>
        <PLAYLIST type="music" name="theme"><SOUND name="b"/></PLAYLIST>)");
    {
        TMusicOfRig music;
        // A player who never chose a list hears "past".
        rig.Load("hall");
        EXPECT_EQ(music.Playing(), music.List("past"));
        // The pages are added in the opposite order to pages.xml, so the checks below show that
        // the order of adding is kept, not the order of the file.
        rig.quest->GetHudBar()->AddDiaryPage("key", false);
        rig.quest->GetHudBar()->AddDiaryPage("garden", false);
        MusicPlayer()->PlayMusic("theme");
        rig.quest->SaveState();
        const std::vector<uint8_t> diary = rig.Block("diary");
        std::vector<std::string> pages;
        ASSERT_TRUE(ReadDiaryBlock(diary.data(), static_cast<uint32_t>(diary.size()), pages));
        EXPECT_EQ(pages, (std::vector<std::string>{"key", "garden"}));
        // The loop sounds' block is written even when no list has any.
        EXPECT_FALSE(rig.Block("music").empty());
        // The quest belongs to the outer rig, so it is destroyed here, before the block ends and
        // takes the music player with it.
        rig.quest.reset();
    }
    // A new player with a new profile object: "theme" can be playing below only if it was read
    // from the store.
    TMusicOfRig music;
    rig.Load("");
    EXPECT_EQ(music.Playing(), music.List("theme"));
    EXPECT_EQ(DiaryPages(*rig.quest), (std::vector<std::string>{"key", "garden"}));

    // A damaged journal block: the next start has an empty journal and says so once.
    rig.quest.reset();
    const std::vector<uint8_t> damaged{0, 0, 0, 0, 90, 0, 0, 0, 20};
    // The old quest must be gone before these bytes are stored, since a quest saves as it is
    // destroyed.
    ProfileStore()->SetBinary("diary", damaged.data(), static_cast<uint32_t>(damaged.size()), "ann");
    testing::internal::CaptureStderr();
    rig.Load("");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the saved diary of ann is damaged"), std::string::npos);
    EXPECT_TRUE(DiaryPages(*rig.quest).empty());
    // Locals die in reverse order, so the music player would go before the rig; the quest is
    // destroyed first to keep it from outliving the player.
    rig.quest.reset();
}
