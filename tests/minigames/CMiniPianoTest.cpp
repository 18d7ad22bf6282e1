#include <gtest/gtest.h>

#include <map>

#include "engine/audio/CMusicLine.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/audio/IAudioDevice.h"
#include "engine/audio/TSound.h"
#include "engine/window/TWindowManager.h"
#include "minigames/CMiniPiano.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// An audio device whose streams end when the test says so, on this (the main) thread.
struct TNoteAudio : IAudioDevice {
    bool Start(int) override { return true; }
    void Pause() override {}
    void Resume() override {}
    void Free() override {}
    TAudioStream CreateStream(const std::string&) override { return ++last; }
    void FreeStream(TAudioStream s) override { procs.erase(s); }
    void SetEndProc(TAudioStream s, TAudioEndProc proc, void* user) override
    {
        if (proc)
            procs[s] = {proc, user};
        else
            procs.erase(s);
    }
    // The stream's end notice.
    void End(TAudioStream s)
    {
        const auto found = procs.find(s);
        if (found != procs.end())
            found->second.first(found->second.second);
    }

    TAudioStream last = 0;
    std::map<TAudioStream, std::pair<TAudioEndProc, void*>> procs;
};

struct TPianoRig : TDemoPuzzleRig {
    TPianoRig()
        : TDemoPuzzleRig("piano", "piano",
                         {"sound/piano/w1.ogg", "sound/piano/w2.ogg", "sound/piano/w3.ogg", "sound/piano/w5.ogg",
                          "sound/piano/b2.ogg", "sound/stop.ogg", "effects/piano_effect.xml",
                          "effects/flowerclock_effect.xml"})
    {
        SetAudioDevice(&audio);
    }
    // The notes' streams go before the device.
    ~TPianoRig()
    {
        quest.reset();
        SetAudioDevice(nullptr);
    }

    // The piano of the definition (or a text), started as the gallery starts it.
    CMiniPiano* Start(const std::string& text)
    {
        CMiniPiano* piano = Make<CMiniPiano>(text);
        if (piano)
            piano->Init();
        return piano;
    }
    CMiniPiano* Start() { return Start(definition); }

    // The first melody of the definition replaced by these keys.
    std::string WithFirstMelody(const std::string& keys) const
    {
        return Edited(R"(<KEY name="clav1"/><KEY name="clav3"/><KEY name="clav5"/>)", keys);
    }

    void Run(CMiniPiano& piano, float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
            piano.Update(0.05f);
    }
    // The latest note of the key rings out; the piano hears of it in its next update.
    void EndNote(CMiniPiano& piano, const std::string& key)
    {
        TSoundInstance* note = piano.FindKey(key)->GetLatestNote();
        ASSERT_NE(note, nullptr) << key;
        audio.End(note->GetStream());
        piano.Update(0.01f);
    }
    // The demonstration played to its end: every note pressed, the last one rung out.
    void ListenToDemo(CMiniPiano& piano)
    {
        for (int i = 0; i < 200 && piano.GetDemoPos() < piano.GetMelodies()[piano.GetCurrentMelody()].size(); ++i)
            piano.Update(0.05f);
        Run(piano, 0.5f);
        EndNote(piano, piano.GetMelodies()[piano.GetCurrentMelody()].back().GetId());
    }
    static void Press(CMiniPiano& piano, const std::string& key)
    {
        piano.Update(0.01f);
        const TPoint at = piano.FindKey(key)->GetVisual()->GetPos();
        piano.OnMouseDown(at.x, at.y + 40);
    }
    static std::string Value(CMiniPiano& piano, const std::string& id, const std::string& key)
    {
        return piano.FindEntity(id)->GetValue(key);
    }

    TNoteAudio audio;
};

} // namespace

TEST(CMiniPiano, KeysLightsAndButtonAreMadeFromThePicturesLayers)
{
    TPianoRig rig;
    CMiniPiano* piano = rig.Make<CMiniPiano>();
    ExpectPuzzleView(piano, "MINIPIANO");
    EXPECT_EQ(piano->GetKeys().size(), 13u);
    const struct {
        const char *key, *sound;
        std::vector<const char*> lights;
        bool black;
    } keys[] = {
        {"clav1", "sound/piano/w1.ogg", {"svet1", "podsvet1"}, false},
        {"clav8", "sound/piano/w8.ogg", {"svet8", "podsvet8"}, false},
        {"bclav2", "sound/piano/b2.ogg", {"bsvet2_svet"}, true},
    };
    for (const auto& k : keys) {
        CMiniPianoKey* key = piano->FindKey(k.key);
        ASSERT_NE(key, nullptr) << k.key;
        EXPECT_EQ(key->IsKindOf(CMiniPianoKeyBlack::ClassId()), k.black) << k.key;
        EXPECT_TRUE(key->IsKindOf(CEntity::ClassId()));
        EXPECT_EQ(key->GetSoundName(), k.sound);
        EXPECT_FALSE(key->persistent);
        EXPECT_EQ(key->GetValue("pick"), "false");
        ASSERT_EQ(key->GetLights().size(), k.lights.size()) << k.key;
        for (size_t i = 0; i < k.lights.size(); ++i) {
            EXPECT_EQ(key->GetLights()[i].GetId(), k.lights[i]);
            EXPECT_EQ(key->GetLights()[i].GetRaw()->GetValue("draw"), "false");
        }
    }
    EXPECT_FLOAT_EQ(piano->FindEntity("bsvet2_svet")->GetVisual()->GetFloat("entity.trans"), 0.8f);
    EXPECT_EQ(TPianoRig::Value(*piano, "bsvet2", "draw"), "false");
    ASSERT_NE(piano->FindEntity("button"), nullptr);
    EXPECT_FALSE(piano->FindEntity("button")->persistent);
    ASSERT_EQ(piano->GetMelodies().size(), 6u);
    EXPECT_EQ(piano->GetMelodies()[4][1].GetRaw(), piano->FindKey("bclav2"));
    // Not started: the keys are inert and a press makes the quest's remark.
    EXPECT_FALSE(piano->IsDemo());
    TPianoRig::Press(*piano, "clav1");
    EXPECT_FALSE(piano->FindKey("clav1")->IsPressed());
    EXPECT_EQ(rig.Count("talk no_notes"), 1);
}

TEST(CMiniPiano, TheDemonstrationWaitsLongerBeforeTheSameKeyAgain)
{
    // Each case: the first melody, then the timer after each of its notes.
    const struct {
        const char* keys;
        std::vector<float> timers;
    } cases[] = {
        {R"(<KEY name="clav1"/><KEY name="clav3"/><KEY name="clav5"/>)", {0.5f, 0.5f, 0.5f}},
        {R"(<KEY name="clav5"/><KEY name="clav5"/><KEY name="clav3"/>)", {1.5f, 0.5f, 0.5f}},
        {R"(<KEY name="clav2"/><KEY name="clav3"/><KEY name="clav3"/>)", {0.5f, 1.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        TPianoRig rig;
        CMiniPiano* piano = rig.Start(rig.WithFirstMelody(c.keys));
        ASSERT_TRUE(piano->IsDemo()) << c.keys;
        std::vector<float> timers;
        size_t pos = 0;
        for (int i = 0; i < 200 && timers.size() < 3; ++i) {
            piano->Update(0.05f);
            if (piano->GetDemoPos() != pos) {
                pos = piano->GetDemoPos();
                // The timer was set, then lowered by this update's dt.
                timers.push_back(piano->GetDemoTimer() + 0.05f);
            }
        }
        ASSERT_EQ(timers.size(), 3u) << c.keys;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(timers[i], c.timers[i], 1e-4f) << c.keys << " note " << i;
        // Clicks are swallowed until the last note has rung out.
        TPianoRig::Press(*piano, "clav1");
        EXPECT_TRUE(piano->GetPlayed().empty());
    }
}

TEST(CMiniPiano, TheReplayIsJudgedWhenItsLastNoteRingsOut)
{
    // Each case: the keys played after the demonstration of C E G, the key
    // whose note then rings out, and what follows.
    const struct {
        std::vector<const char*> played;
        const char* rings;
        bool wrongShown;  // "button2" after the keys
        int stops;        // "stop" played
        bool sheet;       // the phrase was right: the first sheet shows
        size_t playedAfter;
    } cases[] = {
        {{"clav1", "clav3", "clav5"}, "clav5", false, 0, true, 0},
        // A pause after the second key judges early.
        {{"clav1", "clav3"}, "clav3", false, 0, false, 0},
        // One key more: "button2" and "stop" at the first extra key; the phrase then fails.
        {{"clav1", "clav3", "clav5", "clav1"}, "clav1", true, 1, false, 0},
        {{"clav2", "clav3"}, "clav3", true, 1, false, 0},
        // The end of a note whose key is not the last played is no phrase end.
        {{"clav1", "clav3"}, "clav1", false, 0, false, 2},
    };
    for (const auto& c : cases) {
        TPianoRig rig;
        CMiniPiano* piano = rig.Start();
        rig.ListenToDemo(*piano);
        ASSERT_FALSE(piano->IsDemo());
        std::string keys;
        for (const char* key : c.played) {
            keys += std::string(key) + " ";
            TPianoRig::Press(*piano, key);
        }
        EXPECT_EQ(TPianoRig::Value(*piano, "button2", "draw") == "true", c.wrongShown) << keys;
        EXPECT_EQ(rig.Count("sound stop"), c.stops) << keys;
        // The keys go dark while their notes ring on.
        rig.Run(*piano, 0.5f);
        rig.EndNote(*piano, c.rings);
        EXPECT_EQ(TPianoRig::Value(*piano, "note1", "draw") == "true", c.sheet) << keys;
        EXPECT_EQ(TPianoRig::Value(*piano, "note1", "ready") == "true", c.sheet) << keys;
        EXPECT_EQ(piano->GetCurrentMelody(), c.sheet ? 1u : 0u) << keys;
        EXPECT_EQ(piano->IsDemo(), c.sheet) << keys;
        EXPECT_EQ(piano->GetPlayed().size(), c.playedAfter) << keys;
        if (c.playedAfter == 0) {
            EXPECT_EQ(TPianoRig::Value(*piano, "button2", "draw"), "false") << keys;
        }
    }
}

TEST(CMiniPiano, ANoteEndActsOnlyInThePianosNextUpdate)
{
    TPianoRig rig;
    CMiniPiano* piano = rig.Start();
    rig.ListenToDemo(*piano);
    for (const char* key : {"clav1", "clav3", "clav5"})
        TPianoRig::Press(*piano, key);
    TSoundInstance* note = piano->FindKey("clav5")->GetLatestNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetEndListener(), piano->FindKey("clav1")->GetLatestNote()->GetEndListener());
    rig.audio.End(note->GetStream());
    // Heard and queued, nothing done yet.
    EXPECT_EQ(piano->GetPlayed().size(), 3u);
    EXPECT_EQ(piano->FindKey("clav5")->GetLatestNote(), note);
    piano->Update(0.01f);
    EXPECT_EQ(TPianoRig::Value(*piano, "note1", "draw"), "true");
    // Deleted by its key's next update.
    EXPECT_EQ(piano->FindKey("clav5")->CountEnded(), 1u);
    piano->Update(0.01f);
    EXPECT_EQ(piano->FindKey("clav5")->CountEnded(), 0u);
}

TEST(CMiniPiano, ANoteEndThatFallsWhileTheQuestIsCoveredIsHeardWhenItIsOnTopAgain)
{
    TPianoRig rig;
    CMiniPiano* piano = rig.Start();
    CreateWindowManager();
    WindowManager->Show(rig.quest.get());
    auto* menu = new TWindow();
    WindowManager->Show(menu);
    // The demonstration's last note rings out under the menu.
    for (int i = 0; i < 200 && piano->GetDemoPos() < piano->GetMelodies()[0].size(); ++i)
        piano->Update(0.05f);
    rig.Run(*piano, 0.5f);
    rig.audio.End(piano->FindKey("clav5")->GetLatestNote()->GetStream());
    rig.Run(*piano, 0.5f);
    EXPECT_TRUE(piano->IsDemo());
    WindowManager->Close(menu);
    piano->Update(0.01f);
    EXPECT_FALSE(piano->IsDemo());
    TPianoRig::Press(*piano, "clav1");
    EXPECT_EQ(piano->GetPlayed().size(), 1u);
    WindowManager->Hide(rig.quest.get());
    DestroyWindowManager();
}

TEST(CMiniPiano, EveryNoteOfADemonstrationLightsItsKeyAsLongAsAPress)
{
    // Melody 1 ends on the key that starts melody 2 (5, 5, 3), and the
    // player's last note rings out while that key is still lit.
    TPianoRig rig;
    CMiniPiano* piano = rig.Start();
    rig.ListenToDemo(*piano);
    for (const char* key : {"clav1", "clav3", "clav5"})
        TPianoRig::Press(*piano, key);
    rig.Run(*piano, 0.3f);
    ASSERT_TRUE(piano->FindKey("clav5")->IsPressed());
    rig.EndNote(*piano, "clav5");
    ASSERT_EQ(piano->GetCurrentMelody(), 1u);
    // Each press of the demonstration: its key and how long it stayed lit.
    std::vector<std::pair<std::string, float>> shown;
    std::string before;
    for (int i = 0; i < 80; ++i) {
        piano->Update(0.05f);
        std::string lit;
        for (CMiniPianoKey* key : piano->GetKeys())
            if (key->IsPressed())
                lit = key->GetId();
        if (!lit.empty() && lit != before)
            shown.push_back({lit, 0});
        if (!lit.empty())
            shown.back().second += 0.05f;
        before = lit;
    }
    ASSERT_EQ(shown.size(), 3u);
    const char* keys[] = {"clav5", "clav5", "clav3"};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, keys[i]) << i;
        EXPECT_GT(shown[i].second, 0.4f) << i;
    }
}

TEST(CMiniPiano, AKeyLitPlaysNoNewNoteAndAFadedNoteNeverReachesThePiano)
{
    TPianoRig rig;
    CMiniPiano* piano = rig.Start();
    rig.ListenToDemo(*piano);
    CMiniPianoKey* key = piano->FindKey("clav1");
    TPianoRig::Press(*piano, "clav1");
    TSoundInstance* first = key->GetLatestNote();
    ASSERT_NE(first, nullptr);
    // The demonstration's own note of the key faded with this press.
    const size_t fadingBefore = key->CountFading();
    // Pressed again while lit: recorded again, no new note.
    TPianoRig::Press(*piano, "clav1");
    EXPECT_EQ(key->GetLatestNote(), first);
    EXPECT_EQ(piano->GetPlayed().size(), 2u);
    // Dark after 0.45 s, the note rings on; a new press fades it and starts a fresh one.
    rig.Run(*piano, 0.5f);
    EXPECT_FALSE(key->IsPressed());
    EXPECT_TRUE(first->IsPlaying());
    TPianoRig::Press(*piano, "clav1");
    EXPECT_NE(key->GetLatestNote(), first);
    EXPECT_EQ(key->CountFading(), fadingBefore + 1);
    EXPECT_TRUE(first->IsSliding());
    // The faded note's end is only cleaned up: the phrase (three keys) is not judged.
    rig.audio.End(first->GetStream());
    piano->Update(0.01f);
    EXPECT_EQ(key->CountFading(), fadingBefore);
    EXPECT_EQ(piano->GetPlayed().size(), 3u);
    piano->Update(0.01f);
    EXPECT_EQ(key->CountEnded(), 0u);
    // The fresh note, released by the timer, still reaches the piano: C C C is wrong.
    rig.Run(*piano, 0.5f);
    rig.EndNote(*piano, "clav1");
    EXPECT_TRUE(piano->GetPlayed().empty());
}

TEST(CMiniPiano, ABlackKeyIsPicturedByItsLightAloneWhilePressed)
{
    TPianoRig rig;
    CMiniPiano* piano = rig.Start();
    rig.ListenToDemo(*piano);
    CMiniPianoKey* key = piano->FindKey("bclav2");
    TPianoRig::Press(*piano, "bclav2");
    EXPECT_TRUE(key->IsPressed());
    EXPECT_EQ(key->GetValue("draw"), "false");
    EXPECT_EQ(TPianoRig::Value(*piano, "bsvet2_svet", "draw"), "true");
    rig.Run(*piano, 0.5f);
    EXPECT_EQ(key->GetValue("draw"), "true");
    EXPECT_EQ(TPianoRig::Value(*piano, "bsvet2_svet", "draw"), "false");
}

TEST(CMiniPiano, SixMelodiesFillTheStandAndCompleteTheGame)
{
    TPianoRig rig;
    CMiniPiano* piano = rig.Start();
    for (size_t m = 0; m < 6; ++m) {
        rig.ListenToDemo(*piano);
        // The button replays nothing during a demonstration and lights nothing either.
        std::string last;
        for (const TPiece<CMiniPianoKey>& key : piano->GetMelodies()[m]) {
            TPianoRig::Press(*piano, key.GetId());
            last = key.GetId();
            rig.Run(*piano, 0.5f);
        }
        rig.EndNote(*piano, last);
        EXPECT_EQ(TPianoRig::Value(*piano, "note" + std::to_string(m + 1), "ready"), "true") << m;
    }
    EXPECT_EQ(piano->GetCurrentMelody(), 6u);
    EXPECT_FALSE(piano->IsDemo());
    ASSERT_TRUE(CurrentMiniFinish);
    rig.RunBurst(*piano);
    EXPECT_TRUE(piano->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady piano -> true"), 1);
    // Rebuilt solved: the sheets stay, nothing is demonstrated or judged.
    CMiniPiano* solved = rig.Rebuild<CMiniPiano>(*piano);
    ASSERT_NE(solved, nullptr);
    std::vector<std::vector<CMiniPianoKey*>> melodies;
    for (const auto& melody : solved->GetMelodies()) {
        melodies.emplace_back();
        for (const TPiece<CMiniPianoKey>& key : melody)
            melodies.back().push_back(key.GetRaw());
    }
    EXPECT_EQ(melodies, std::vector<std::vector<CMiniPianoKey*>>(
                                         {{solved->FindKey("clav1"), solved->FindKey("clav3"), solved->FindKey("clav5")},
                                          {solved->FindKey("clav5"), solved->FindKey("clav5"), solved->FindKey("clav3")},
                                          {solved->FindKey("clav1"), solved->FindKey("clav2"), solved->FindKey("clav3"),
                                           solved->FindKey("clav1")},
                                          {solved->FindKey("clav8"), solved->FindKey("clav6"), solved->FindKey("clav5")},
                                          {solved->FindKey("clav3"), solved->FindKey("bclav2"), solved->FindKey("clav3")},
                                          {solved->FindKey("clav5"), solved->FindKey("clav6"), solved->FindKey("clav5"),
                                           solved->FindKey("clav8")}}));
    EXPECT_EQ(TPianoRig::Value(*solved, "note6", "draw"), "true");
    EXPECT_FALSE(solved->IsDemo());
    TPianoRig::Press(*solved, "clav2");
    EXPECT_TRUE(solved->GetPlayed().empty());
}

TEST(CMiniPiano, TheButtonReplaysTheMelodyAndTheSkipShowsEverySheet)
{
    TPianoRig rig;
    CMiniPiano* piano = rig.Start();
    const TPoint button = piano->FindEntity("button")->GetVisual()->GetPos();
    piano->Update(0.01f);
    piano->OnMouseDown(button.x, button.y);
    EXPECT_EQ(rig.Count("view piano: the melody again"), 0);
    rig.ListenToDemo(*piano);
    TPianoRig::Press(*piano, "clav2");
    EXPECT_EQ(TPianoRig::Value(*piano, "button2", "draw"), "true");
    piano->Update(0.01f);
    piano->OnMouseDown(button.x, button.y);
    EXPECT_EQ(rig.Count("view piano: the melody again"), 1);
    EXPECT_TRUE(piano->IsDemo());
    EXPECT_TRUE(piano->GetPlayed().empty());
    EXPECT_EQ(TPianoRig::Value(*piano, "button2", "draw"), "false");

    EXPECT_TRUE(piano->OnSkip());
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(TPianoRig::Value(*piano, "note" + std::to_string(n), "draw"), "true") << n;
}

TEST(CMiniPiano, StartedAndOpenItTurnsTheMusicAndTheBackSoundDownAndClosedBackUp)
{
    TPianoRig rig;
    rig.WriteAsset("music/main.xml", R"(<PLAYLIST type="back" name="forest"><SOUND name="sound/stop"/></PLAYLIST>)"
                                     R"(<PLAYLIST type="music" name="ball"><SOUND name="sound/stop"/></PLAYLIST>)");
    CreateMusicPlayer();
    MusicPlayer()->SetBack("forest");
    MusicPlayer()->PlayMusic("ball");
    CMusicLine* line = MusicPlayer()->line.get();
    ASSERT_TRUE(line->back && line->music);
    const auto levels = [&] { return std::make_pair(line->back->GetBaseVolume(), line->music->GetBaseVolume()); };
    const std::pair<float, float> down(0.2f, 0.2f), up(1.0f, 1.0f);

    // Started only by the test, not by the view's script as it opens.
    CMiniPiano* piano = rig.Make<CMiniPiano>(rig.Edited("InitMiniGame(myId)", ""));
    piano->OnOpen();
    EXPECT_EQ(levels(), up);
    piano->Init();
    EXPECT_EQ(levels(), down);
    piano->OnClose();
    EXPECT_EQ(levels(), up);
    piano->OnOpen();
    EXPECT_EQ(levels(), down);
    DestroyMusicPlayer();
}

TEST(CMiniPiano, BrokenMelodiesAndLayersSaySoAndNothingHangs)
{
    TPianoRig rig;
    rig.ExpectSaid<CMiniPiano>(
        {
            {R"(<KEY name="clav8"/>)", R"(<KEY name="plitca"/>)", "names \"plitca\", no key"},
            {R"(<KEY name="clav8"/>)", R"(<KEY name="nothing"/>)", "names \"nothing\", no key"},
            {R"(<KEY name="clav1"/><KEY name="clav3"/><KEY name="clav5"/>)", "", "melody 1 has no key"},
            {"MELODY", "MELODX", "no melody"},
            {R"(name="piano")", R"(name="piano2")", "must be named \"piano\""},
        },
        [&rig](const std::string& text) { return rig.Start(text); },
        [&rig](CMiniPiano& piano) {
            for (int i = 0; i < 3 && piano.IsDemo(); ++i)
                if (!piano.GetMelodies().empty())
                    rig.ListenToDemo(piano);
            for (CMiniPianoKey* key : piano.GetKeys())
                TPianoRig::Press(piano, key->GetId());
            rig.Run(piano, 1);
        });
}

// A script deletes the last key of the melody being demonstrated: the
// demonstration passes it over and ends, and the keys take presses again;
// the melody can no longer be played right.
TEST(CMiniPiano, TheDemonstrationEndsWhenTheLastKeyOfItsMelodyIsGone)
{
    TPianoRig rig;
    CMiniPiano* piano = rig.Start();
    ASSERT_NE(piano, nullptr);
    rig.quest->SetCurrentView(piano);
    ASSERT_TRUE(piano->IsDemo());
    rig.quest->DeleteObj("clav5");
    rig.Run(*piano, 3);
    EXPECT_FALSE(piano->IsDemo());
    EXPECT_EQ(piano->FindKey("clav5"), nullptr);
    TPianoRig::Press(*piano, "clav1");
    EXPECT_EQ(piano->GetPlayed().size(), 1u);
    rig.quest->SetCurrentView(nullptr);
}

// The sixth melody played back wins when its last note rings out (a phrase
// is judged then): a save at any frame of the burst builds every sheet shown
// and the piano done once, and keys pressed, then or once done, change no
// sheet; a solved piano still sounds every key pressed.
TEST(CMiniPiano, AWinByTheLastMelodyIsKeptAndTakesNoMoreMoves)
{
    TPianoRig rig;
    TClosingRuns runs(
        rig, "piano", [&rig]() -> CMiniGame* { return rig.Start(); },
        [&rig](CMiniGame& game) {
            auto& piano = static_cast<CMiniPiano&>(game);
            for (size_t m = 0; m < 6; ++m) {
                rig.ListenToDemo(piano);
                for (const TPiece<CMiniPianoKey>& key : piano.GetMelodies()[m]) {
                    TPianoRig::Press(piano, key.GetId());
                    rig.Run(piano, 0.5f);
                }
                rig.EndNote(piano, piano.GetMelodies()[m].back().GetId());
            }
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs, LinesStarting(rig, "sound sound/piano/")));
}
