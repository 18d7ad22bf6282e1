/*
 * Exercises the map that turns asset names into paths and owns the assets made for them. Most
 * tests ask through a fixture whose creator runs only when the map has no entry for the path, then
 * compare its counters of creations and deaths. Lifetime depends on the order of calls: losing the
 * last safe pointer only flags an asset as unreferenced, and a later Update deletes it unless a
 * new pointer took it up in between.
 */
#include "engine/assets/TAssetMap.h"

#include <gtest/gtest.h>

#include "engine/assets/TAssetManager.h"
#include "tests/engine/assets/AssetTestKinds.h"
#include "tests/support/TestSupport.h"

namespace {

// A map whose creator makes test assets and counts how often it was asked.
struct TMapFixture {
    TAssetMap map;
    int created = 0;
    // Each asset made by the creator gets this counter's address, so tests can see deletions
    // without touching a deleted asset.
    int deaths = 0;
    // Read when the creator runs, so a change affects only assets made afterwards.
    bool device = false;

    // The result is a raw pointer and does not count as a reference; a test that needs one wraps
    // it in a TSafePointer.
    TAsset* Get(const std::string& name)
    {
        return map.Acquire(TAssetMap::TexturePath(name), [this](const std::string& path) {
            ++created;
            auto asset = std::make_unique<TTestAsset>(device, &deaths);
            if (!asset->Open(path))
                return std::unique_ptr<TAsset>();
            // This is the first load, so an asset reloaded once ends with two.
            asset->Load();
            return std::unique_ptr<TAsset>(std::move(asset));
        });
    }
};

} // namespace

TEST(TAssetMap, NameBecomesAssetsPathWithDefaultExtensionAndSlashes)
{
    // The extension is added only when the name has no '.' anywhere, folders included: "v1.2\\pic"
    // stays without one.
    struct Case {
        const char* name;
        const char* ext;
        const char* path;
    } cases[] = {
        {"x", ".png", "assets/x.png"},
        {"x.jpg", ".png", "assets/x.jpg"},
        {"ui\\ok", ".png", "assets/ui/ok.png"},
        {"music\\theme", ".ogg", "assets/music/theme.ogg"},
        {"v1.2\\pic", ".png", "assets/v1.2/pic"},
        {"anim/fire.apng", ".png", "assets/anim/fire.apng"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TAssetMap::AssetPath(c.name, c.ext), c.path) << c.name;
    EXPECT_EQ(TAssetMap::SoundPath("door"), "assets/door.ogg");
}

TEST(TAssetMap, SameNameSharesOneAssetAcrossSpellings)
{
    TMapFixture f;
    TAsset* a = f.Get("ui/ok");
    TAsset* b = f.Get("ui\\ok");
    // All three spellings become "assets/ui/ok.png" before the lookup, so the creator runs once.
    TAsset* c = f.Get("ui/ok.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(f.created, 1);
    EXPECT_EQ(a->GetName(), "assets/ui/ok.png");
    EXPECT_EQ(static_cast<TTestAsset*>(a)->openedPath, "assets/ui/ok.png");
    EXPECT_TRUE(a->owner.IsValid());
    EXPECT_NE(f.Get("ui/ok.jpg"), a);
}

TEST(TAssetMap, FailedCreationAddsNothing)
{
    TAssetMap map;
    TAsset* a = map.Acquire("assets/none.png", [](const std::string&) { return std::unique_ptr<TAsset>(); });
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(map.Count(), 0);
}

TEST(TAssetMap, LastPointerGoneMarksUnreferencedOnlyThen)
{
    TMapFixture f;
    auto* asset = static_cast<TTestAsset*>(f.Get("a"));
    // Held on the heap so that it can be dropped at a chosen moment while p2 still points at the
    // asset.
    auto p1 = std::make_unique<TSafePointer<TTestAsset*>>(asset);
    TSafePointer<TTestAsset*> p2(asset);
    p1.reset();
    EXPECT_FALSE(asset->TestFlags(kAssetUnreferenced));
    p2 = nullptr;
    EXPECT_TRUE(asset->TestFlags(kAssetUnreferenced));
}

TEST(TAssetMap, DroppedAssetRevivedInSameFrameIsKeptAndReloadedAfterNextUpdate)
{
    TMapFixture f;
    TAsset* first = f.Get("a");
    {
        // Taking and losing the only reference sets the flag but deletes nothing, so first can
        // still be read below.
        TSafePointer<TAsset*> p(first);
    }
    ASSERT_TRUE(first->TestFlags(kAssetUnreferenced));
    // Asked again before the map's update: the same asset, in use again.
    TSafePointer<TAsset*> revived(f.Get("a"));
    EXPECT_EQ(revived.GetRaw(), first);
    EXPECT_FALSE(first->TestFlags(kAssetUnreferenced));
    f.map.Update(0.016f);
    EXPECT_EQ(f.map.Count(), 1);
    EXPECT_EQ(f.deaths, 0);

    // Dropped again: it gets one more update, is deleted by it, and the next
    // request loads it anew.
    revived = nullptr;
    f.map.Update(0.016f);
    EXPECT_EQ(f.deaths, 1);
    EXPECT_EQ(f.map.Count(), 0);
    f.Get("a");
    EXPECT_EQ(f.created, 2);
}

TEST(TAssetMap, UpdateSkipsFrameWhileLockIsBusy)
{
    TMapFixture f;
    { TSafePointer<TAsset*> p(f.Get("a")); }
    // With the lock held, Update must return without deleting anything; the asset stays flagged,
    // and the next Update with the lock free removes it.
    f.map.GetLock().Enter();
    f.map.Update(0.016f);
    f.map.GetLock().Leave();
    EXPECT_EQ(f.deaths, 0);
    f.map.Update(0.016f);
    EXPECT_EQ(f.deaths, 1);
}

TEST(TAssetMap, AssetNeverPointedAtStaysUntilMapGoes)
{
    int deaths = 0;
    TSafePointer<TAsset*> survivor;
    {
        TMapFixture f;
        // No safe pointer ever takes this asset, so it is never flagged and Update leaves it
        // alone.
        f.Get("kept");
        f.map.Update(0);
        EXPECT_EQ(f.map.Count(), 1);
        survivor = f.Get("other");
        f.map.Update(0);
        EXPECT_EQ(f.map.Count(), 2);
        // Copied out because the fixture's own counter ends with this scope.
        deaths = f.deaths;
    }
    EXPECT_EQ(deaths, 0);
    // The map deleted its assets as it went; the weak pointer read null.
    EXPECT_FALSE(survivor.IsValid());
}

TEST(TAssetMap, AddKeepsPresentEntryAndRemoveHandsAssetBack)
{
    TAssetMap map;
    int deaths = 0;
    auto one = std::make_unique<TTestAsset>(false, &deaths);
    one->SetName("assets/x.png");
    TAsset* kept = map.Add(std::move(one));
    auto two = std::make_unique<TTestAsset>(false, &deaths);
    two->SetName("assets/x.png");
    // Add takes ownership either way: the newcomer with a name already present is deleted, which
    // is the one death counted, and the caller gets the older asset.
    EXPECT_EQ(map.Add(std::move(two)), kept);
    EXPECT_EQ(deaths, 1);
    // Remove passes ownership to the caller, so the asset lives on with its owner pointer cleared.
    std::unique_ptr<TAsset> back = map.Remove("assets/x.png");
    EXPECT_EQ(back.get(), kept);
    EXPECT_FALSE(back->owner.IsValid());
    EXPECT_EQ(map.Count(), 0);
}

TEST(TAssetMap, DeviceAssetsAloneUnloadAndReload)
{
    TMapFixture f;
    f.device = true;
    auto* texture = static_cast<TTestAsset*>(f.Get("t"));
    f.device = false;
    auto* other = static_cast<TTestAsset*>(f.Get("s"));
    f.map.UnloadTextures();
    f.map.ReloadTextures();
    EXPECT_EQ(texture->unloads, 1);
    EXPECT_EQ(texture->loads, 2);
    EXPECT_EQ(other->unloads, 0);
    EXPECT_EQ(other->loads, 1);
}

TEST(TAsset, KindOfChain)
{
    TTestAsset asset;
    EXPECT_TRUE(asset.IsKindOf(TAsset::ClassId()));
    EXPECT_TRUE(asset.IsKindOf(TTestAsset::ClassId()));
    EXPECT_EQ(SafeCast<TTestAsset>(static_cast<TAsset*>(&asset)), &asset);
    EXPECT_FALSE(asset.TestFlags(kAssetLoaded | kAssetUnreferenced));
    asset.SetFlags(kAssetIdle | kAssetLoaded);
    asset.ClearFlags(kAssetIdle);
    EXPECT_TRUE(asset.TestFlags(kAssetLoaded));
    EXPECT_FALSE(asset.TestFlags(kAssetIdle));
}
