#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/TAssetMap.h"
#include "engine/audio/IAudioDevice.h"
#include "engine/audio/TSound.h"
#include "engine/util/Time.h"
#include "platform/audio/TMixer.h"
#include "tests/support/TestSupport.h"

// The mixer as the audio device, pulled by hand: its frames are the program
// clock. Runs in a sandbox whose "assets/" holds the test sounds under the
// names back (2 s), ambient (1.7 s), music (1 s), beep (0.5 s) and
// sfx/event1 (0.5 s), sfx/event2 (1 s).
class TAudioRig {
public:
    TAudioRig()
    {
        std::filesystem::create_directories("assets/sfx");
        Copy("tone_2s_22k.ogg", "assets/back.ogg");
        Copy("tone_1700ms_22k.ogg", "assets/ambient.ogg");
        Copy("tone_1s_22k.ogg", "assets/music.ogg");
        Copy("beep_half_44k.ogg", "assets/beep.ogg");
        Copy("beep_half_44k.ogg", "assets/sfx/event1.ogg");
        Copy("tone_1s_22k.ogg", "assets/sfx/event2.ogg");
        SetAudioDevice(&mixer);
        SetTimeSourceForTest([this] { return Now(); });
        SoundLevels() = SSoundLevels();
    }
    ~TAudioRig()
    {
        SetTimeSourceForTest(nullptr);
        SetAudioDevice(nullptr);
        SoundLevels() = SSoundLevels();
    }

    int32_t Now() const { return static_cast<int32_t>(mixer.MixedFrames() * 1000 / mixer.OutputRate()); }

    // Frame ticks of 10 ms: mix, deliver notices, then the per-frame work.
    void Advance(int ms)
    {
        std::vector<float> block(2 * 441);
        for (int t = 0; t < ms; t += 10) {
            mixer.Mix(block.data(), 441);
            DeliverAudioNotices();
            map.Update(0.01f);
            if (onFrame)
                onFrame(0.01f);
        }
    }
    // Advances until the condition holds (at most limitMs); the time it took.
    int AdvanceUntil(const std::function<bool()>& done, int limitMs)
    {
        int start = Now();
        while (!done() && Now() - start < limitMs)
            Advance(10);
        return Now() - start;
    }
    float DeviceVolume(const TSoundInstance& s) { return mixer.GetVolume(s.GetStream()); }
    double Position(const TSoundInstance& s)
    {
        return mixer.BytesToSeconds(s.GetStream(), mixer.GetPositionBytes(s.GetStream()));
    }

    TSandbox sandbox;
    TMixer mixer;
    TAssetMap map;
    std::function<void(float)> onFrame;

private:
    static void Copy(const char* fixture, const char* to)
    {
        std::filesystem::copy_file(SourceDir() / "tests/data/audio" / fixture, to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
};
