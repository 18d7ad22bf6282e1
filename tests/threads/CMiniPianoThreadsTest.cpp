#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/audio/IAudioDevice.h"
#include "engine/audio/TSound.h"
#include "minigames/CMiniPiano.h"
#include "platform/audio/TSdlAudioDevice.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

using namespace std::chrono_literals;

// The piano on its demo data with the real device: the SDL audio thread
// mixes (and the decode worker decodes) while the main thread updates.
struct TPianoOnDevice : TDemoPuzzleRig {
    TPianoOnDevice()
        : TDemoPuzzleRig("piano", "piano",
                         {"sound/piano/w1.ogg", "sound/piano/w3.ogg", "sound/piano/w5.ogg", "sound/stop.ogg",
                          "effects/piano_effect.xml", "effects/flowerclock_effect.xml"})
    {
        started = audio.Start(44100);
        SetAudioDevice(&audio);
    }
    // The notes' streams go before the device.
    ~TPianoOnDevice()
    {
        quest.reset();
        SetAudioDevice(nullptr);
        audio.Free();
    }

    // Frames of the main thread on the wall clock, as the frame tick runs
    // them (end notices delivered first, dt capped at 0.1 s), until the
    // condition holds; false after thirty seconds.
    template <class F>
    bool RunUntil(CMiniPiano& piano, F done)
    {
        using clock = std::chrono::steady_clock;
        const auto give_up = clock::now() + 30s;
        auto last = clock::now();
        while (!done()) {
            const auto now = clock::now();
            if (now > give_up)
                return false;
            DeliverAudioNotices();
            piano.Update(std::min(0.1f, std::chrono::duration<float>(now - last).count()));
            last = now;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    TSdlAudioDevice audio;
    bool started = false;
};

} // namespace

TEST(CMiniPianoThreads, NoteEndsFromTheAudioThreadAreActedOnInTheMainThreadsUpdate)
{
    TScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TPianoOnDevice rig;
    ASSERT_TRUE(rig.started);
    CMiniPiano* piano = rig.Make<CMiniPiano>();
    ASSERT_NE(piano, nullptr);
    piano->Init();
    ASSERT_TRUE(piano->IsDemo());
    // The demonstration chains its notes and ends when its last note rings out.
    ASSERT_TRUE(rig.RunUntil(*piano, [&] { return !piano->IsDemo(); }));
    // The player plays it back; the phrase is judged when the last note has rung out.
    for (const char* id : {"clav1", "clav3", "clav5"}) {
        CMiniPianoKey* key = piano->FindKey(id);
        piano->Update(0.02f);
        const TPoint at = key->GetVisual()->GetPos();
        piano->OnMouseDown(at.x, at.y + 40);
        ASSERT_NE(key->GetLatestNote(), nullptr) << id;
        EXPECT_NE(key->GetLatestNote()->GetStream(), 0u) << id;
    }
    EXPECT_EQ(piano->GetPlayed().size(), 3u);
    ASSERT_TRUE(rig.RunUntil(*piano, [&] { return piano->GetCurrentMelody() == 1; }));
    EXPECT_EQ(piano->FindEntity("note1")->GetValue("ready"), "true");
    EXPECT_TRUE(piano->IsDemo());
}
