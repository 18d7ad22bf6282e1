/*
 * Plays a CSoundModel on the hand-pulled mixer and checks how its state value starts, repeats and
 * stops the sound. On each tick TModelRig updates the global asset manager and then the model, so
 * a state set by a test takes effect during the next Advance.
 */
#include <gtest/gtest.h>

#include <memory>

#include "animation/CAnimator.h"
#include "animation/CSoundModel.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "tests/platform/audio/AudioRig.h"

namespace {

// An asset manager (whose shared map gives the model its sounds) over the rig's mixer.
struct TModelRig : TAudioRig {
    TModelRig()
    {
        CreateAssetManager();
        onFrame = [this](float dt) {
            AssetManager()->Update(dt);
            if (model)
                model->Update(dt);
        };
    }
    ~TModelRig()
    {
        // The model uses a sound of the manager's map, so it has to go before the manager does.
        model.reset();
        DestroyAssetManager();
    }

    void Load(const char* state, const char* file)
    {
        TXmlNode node("MODEL");
        if (state)
            node.AddAttribute("state", state);
        if (file)
            node.AddAttribute("file", file);
        node.Flush();
        // On a second Load the new model is built before the old one is destroyed.
        model = std::make_unique<CSoundModel>(&animator, "snd");
        model->LoadXml(node);
    }

    CAnimator animator;
    std::unique_ptr<CSoundModel> model;
};

} // namespace

TEST(CSoundModel, IsMadeByTheFactoryAsAnAnimModel)
{
    TModelRig rig;
    std::unique_ptr<CHandle> made(CAnimator::CreateModel("sound", "snd", rig.animator));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(CSoundModel::ClassId()));
    EXPECT_TRUE(made->IsKindOf(CAnimModel::ClassId()));
    EXPECT_TRUE(made->IsKindOf(CHandle::ClassId()));
    EXPECT_EQ(made->FindByPath("state"), &static_cast<CSoundModel*>(made.get())->state);
}

TEST(CSoundModel, StateOneRepeatsTheSoundUntilItBecomesZero)
{
    TModelRig rig;
    rig.Load("1.7", "beep");  // reads as 1
    EXPECT_EQ(rig.model->state.Get(), 1.0f);
    TSoundInstance* sound = rig.model->GetInstance();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetEndListener(), rig.model.get());
    EXPECT_EQ(sound->GetCategory(), kSoundEffect);
    rig.Advance(1250);  // 0.5 s sound: started again after each end
    EXPECT_TRUE(sound->IsPlaying());
    // 1250 ms hold two full passes of 0.5 s and 0.25 s of a third, less a little lost at the
    // restarts.
    EXPECT_NEAR(rig.Position(*sound), 0.23, 0.03);
    rig.model->state.Set(0);
    rig.Advance(10);
    EXPECT_FALSE(sound->IsPlaying());
    rig.model->state.Set(0.5f);  // not a state: nothing happens
    rig.Advance(100);
    EXPECT_FALSE(sound->IsPlaying());
}

TEST(CSoundModel, PauseThenPlayStartsOver)
{
    TModelRig rig;
    rig.Load("1", "music");
    TSoundInstance* sound = rig.model->GetInstance();
    rig.Advance(300);
    rig.model->Pause();
    rig.Advance(100);
    EXPECT_TRUE(sound->IsPaused());
    rig.model->Play();
    rig.Advance(100);
    // Carrying on from the pause would read about 0.4 s; 0.1 s shows that Play went back to the
    // start.
    EXPECT_NEAR(rig.Position(*sound), 0.1, 0.02);
}

TEST(CSoundModel, MissingFileOrNoManagerDoesNothing)
{
    TModelRig rig;
    rig.Load("1", nullptr);
    ASSERT_TRUE(rig.model->GetInstance());
    // A model without a file still has an instance, but its stream is 0.
    EXPECT_EQ(rig.model->GetInstance()->GetStream(), 0u);
    rig.Advance(100);
    rig.Load("4", "absent");
    rig.Advance(100);
    EXPECT_EQ(rig.mixer.StreamCount(), 0);
    rig.model.reset();

    // Without a manager there is no instance, and Play and Update have to cope with that. A new
    // manager is made at the end because the rig's destructor destroys one.
    DestroyAssetManager();
    CSoundModel lonely(&rig.animator, "snd");
    lonely.SetFile("beep");
    EXPECT_EQ(lonely.GetInstance(), nullptr);
    lonely.Play();
    lonely.Update(0.01f);
    CreateAssetManager();
}
