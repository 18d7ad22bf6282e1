/*
 * Runs the asset manager through its life: frame updates of its maps, loss and reset of the
 * graphics device, pause and resume, full release, and the store of image sizes. Counting test
 * assets and a recording audio device stand in for real ones, so the tests read results from
 * counters and a call log. The manager is global, so each test makes its own through the fixture.
 */
#include "engine/assets/TAssetManager.h"

#include <gtest/gtest.h>

#include "engine/assets/TAssetMap.h"
#include "engine/audio/IAudioDevice.h"
#include "tests/engine/assets/AssetTestKinds.h"
#include "tests/support/TestSupport.h"

namespace {

struct TRecordingAudio : IAudioDevice {
    // Calls are appended in order, so one string comparison checks their order and their number.
    std::string calls;
    bool Start(int frequency) override
    {
        calls += "start" + std::to_string(frequency) + ";";
        return true;
    }
    void Pause() override { calls += "pause;"; }
    void Resume() override { calls += "resume;"; }
    void Free() override { calls += "free;"; }
};

// A sandboxed working folder with a fresh manager, deleted afterwards.
struct TManagerFixture {
    // Declared before the manager so that the folder exists first; the manager is destroyed in the
    // destructor body, before the sandbox goes.
    TSandbox sandbox;
    TAssetManager* manager = CreateAssetManager();
    ~TManagerFixture() { DestroyAssetManager(); }
};

// The map owns the asset and the returned pointer does not keep it alive. Loading happens here, so
// the load count starts at 1.
TAsset* AddTestAsset(TAssetMap& map, const std::string& path, bool device, int* deaths = nullptr)
{
    auto asset = std::make_unique<TTestAsset>(device, deaths);
    asset->SetName(path);
    asset->Load();
    return map.Add(std::move(asset));
}

} // namespace

TEST(TAssetManager, MapsJoinManagerAndAreUpdatedEachFrame)
{
    TManagerFixture f;
    EXPECT_EQ(AssetManager(), f.manager);
    int deaths = 0;
    {
        TAssetMap sceneMap;
        { TSafePointer<TAsset*> p(AddTestAsset(sceneMap, "assets/a.png", false, &deaths)); }
        f.manager->Update(0.02f);
        // The only safe pointer ended with its block, so the update deletes the asset.
        EXPECT_EQ(deaths, 1);
        // The shared map is updated too.
        auto* shared = static_cast<TTestAsset*>(AddTestAsset(*f.manager->sharedMap, "assets/s.png", false));
        f.manager->Update(0.02f);
        EXPECT_EQ(shared->updates, 1);
    }
    // A map that went is no longer updated (no use after free under ASan).
    f.manager->Update(0.02f);
}

TEST(TAssetManager, DeviceLossDeletesBlankTexturesAndUnloadsOthers)
{
    TManagerFixture f;
    int blankDeaths = 0;
    TSafePointer<TAsset*> blank(AddTestAsset(*f.manager->blankMap, "4096", true, &blankDeaths));
    auto* picture = static_cast<TTestAsset*>(AddTestAsset(*f.manager->sharedMap, "assets/p.png", true));
    f.manager->OnLostDevice();
    EXPECT_EQ(blankDeaths, 1);
    // Being held does not save a blank texture; the holder's pointer turns invalid instead.
    EXPECT_FALSE(blank.IsValid());
    EXPECT_EQ(picture->unloads, 1);
    f.manager->OnResetDevice();
    // One load came from AddTestAsset, the second from the reset.
    EXPECT_EQ(picture->loads, 2);
}

TEST(TAssetManager, AudioDeviceFollowsLifetimeAndActivation)
{
    TRecordingAudio audio;
    SetAudioDevice(&audio);
    {
        TManagerFixture f;
        f.manager->Pause();
        f.manager->Pause();
        EXPECT_TRUE(f.manager->IsInactive());
        f.manager->Resume();
        f.manager->Resume();
    }
    // The device is a local object, so it is unhooked only after the fixture has destroyed the
    // manager and logged its free call.
    SetAudioDevice(nullptr);
    EXPECT_EQ(audio.calls, "start44100;pause;resume;free;");
}

TEST(TAssetManager, ReleaseAllEmptiesMapsThatOthersStillOwn)
{
    TManagerFixture f;
    TAssetMap sceneMap;
    TSafePointer<TAsset*> p(AddTestAsset(sceneMap, "assets/a.png", false));
    // Stored with a backslash and found with a slash: both spell the same key.
    f.manager->SetImageSize("assets\\a.png", TVec2(3, 4));
    EXPECT_EQ(f.manager->LookupImageSize("assets/a.png").x, 3);
    f.manager->ReleaseAll();
    EXPECT_TRUE(f.manager->IsReleased());
    EXPECT_FALSE(p.IsValid());
    EXPECT_EQ(sceneMap.Count(), 0);
    EXPECT_EQ(f.manager->sharedMap, nullptr);
    EXPECT_EQ(f.manager->LookupImageSize("assets/a.png").x, 0);
}

TEST(TAssetManager, ImageSizeFallsBackToJpegAndIsStoredUnderItsName)
{
    TManagerFixture f;
    f.sandbox.Dir().Write("assets/p.jpg", "J");
    f.sandbox.Dir().Write("assets/q.png", "P");
    // The readers ignore the file's content, so a width of 10 means the PNG reader ran and 30 the
    // JPEG one.
    f.manager->pngSizeReader = [](std::FILE*) { return TVec2(10, 20); };
    f.manager->jpegSizeReader = [](std::FILE*) { return TVec2(30, 40); };
    EXPECT_EQ(f.manager->GetImageSize("assets\\p.png").x, 30);
    EXPECT_EQ(f.manager->LookupImageSize("assets/p.jpg").y, 40);
    EXPECT_EQ(f.manager->LookupImageSize("assets/p.png").x, 0);
    EXPECT_EQ(f.manager->GetImageSize("assets/q.png").y, 20);
    // Neither file: (0, 0), and nothing is stored.
    EXPECT_EQ(f.manager->GetImageSize("assets/none.png").x, 0);
    f.sandbox.Dir().Write("assets/none.png", "P");
    // Had the failed attempt been stored as (0, 0), the new file would not be noticed.
    EXPECT_EQ(f.manager->GetImageSize("assets/none.png").x, 10);
}
