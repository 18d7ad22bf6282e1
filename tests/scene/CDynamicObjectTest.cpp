/*
 * Checks the animated mesh object from loading to drawing. Most tests describe a model in a short
 * text, have the fixture write and load it in its binary form or as its XML twin, then step it
 * with Update and look at the frame counter, the current animation or the drawn vertices. Steps
 * are exact multiples of the frame time wherever a test needs to stop on a certain frame. Other
 * tests cover hit testing, drawing into a buffer, events with their sound and particle effects,
 * and what happens when an object is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/AnimatorFormat.h"
#include "animation/CHighlight.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/ICallBack.h"
#include "engine/util/TRandom.h"
#include "scene/dynamic/CDynEffect.h"
#include "tests/scene/DynTestSupport.h"

namespace {

const char* kRedMaterial = "material 0 dyn/red.png\n";

// One quad of 8 frames at (100, 50), moving 2 units a frame, with animation lines in front.
std::string Walker(const std::string& animations)
{
    // The numbers of DynQuad are material, centre x, y and z, half width, half height, number of
    // frames and shift in x per frame. In frame f the first corner is therefore at x = 90 + 2f,
    // which the playback tests rely on.
    return "frames 0 7\n" + animations + kRedMaterial + DynQuad("body", 0, 100, 50, 0, 10, 10, 8, 2);
}

// The frame time is in milliseconds. An update of this length makes one step: 33 gives 0.033 s.
float StepOf(const CDynamicObject& o) { return static_cast<float>(o.frameTime) / 1000.0f; }

// A source maker that notes what it was given.
struct TSeen {
    // Registered by address and has no object of its own, so what it was given is kept in statics
    // for the test to read.
    static void Source(CAnimModel& system, CDynMeshObject& mesh)
    {
        lastSystem = &system;
        lastMesh = &mesh;
    }
    static inline CAnimModel* lastSystem = nullptr;
    static inline CDynMeshObject* lastMesh = nullptr;
};

} // namespace

TEST(CDynamicObject, IsKindOfItsModelChain)
{
    CAnimator animator;
    CDynamicObject o(&animator, "d");
    for (TClassId id : {CDynamicObject::ClassId(), CSpriteTransformModel::ClassId(), CAnimModel::ClassId(),
                        CHandle::ClassId()})
        EXPECT_TRUE(o.IsKindOf(id));
}

TEST(CDynamicObject, InitialAnimationDependsOnFormAndSpecialFile)
{
    // An animation line gives name, first frame, last frame, loop flag and, optionally, the
    // animation that follows. The cases differ in the file's path, its animations and the form it
    // is loaded in.
    struct Case {
        const char* stem;
        const char* animations;
        bool xml;
        const char* current;
        bool loops;
    } cases[] = {
        // A binary file without animations plays a "default" from first to last frame, once.
        {"dyn/none", "", false, "default", false},
        // The professor's file loops everything, its "default" too.
        {"dialogs/professor/prof", "", false, "default", true},
        {"dialogs/professor/prof", "animation talk 0 3 0\n", false, "talk", true},
        // A binary file starts its first animation record.
        {"dyn/two", "animation walk 0 7 0 idle\nanimation idle 0 0 1\n", false, "walk", false},
        // The twin always starts its looping "default", whatever else it has.
        {"dyn/twin", "animation walk 0 7 0\n", true, "default", true},
    };
    for (const Case& c : cases) {
        // A fixture each: the asset manager keeps a file it has read.
        TDynFixture fx;
        auto o = fx.Load(fx.Write(c.stem, Walker(c.animations)), c.xml);
        const CDynAnimation* a = o->GetCurrentAnimation();
        ASSERT_NE(a, nullptr) << c.stem;
        EXPECT_EQ(a->name, c.current) << c.stem << " " << c.animations;
        EXPECT_EQ(a->loop, c.loops) << c.stem << " " << c.animations;
        // A "default" covers the whole frame range of the file, here 0 to 7.
        if (a->name == "default") {
            EXPECT_EQ(a->start, 0);
            EXPECT_EQ(a->end, 7);
        }
        // Only the twin's "default" is made to loop; "walk" keeps the flag 0 from its own line.
        if (c.xml) {
            ASSERT_NE(o->FindAnimation("walk"), nullptr);
            EXPECT_FALSE(o->FindAnimation("walk")->loop);
        }
    }
}

TEST(CDynamicObject, HashHidesOnlyInTheBinaryForm)
{
    TDynFixture fx;
    std::string path = fx.Write("dyn/hash", std::string("frames 0 0\n") + kRedMaterial +
                                                DynQuad("#arm", 0, 10, 10, 0, 5, 5, 1, 0) +
                                                DynQuad("body", 0, 30, 10, 0, 5, 5, 1, 0));
    for (bool xml : {false, true}) {
        auto o = fx.Load(path, xml);
        ASSERT_NE(o->FindObject("#arm"), nullptr);
        // The same file loaded both ways: the object with the hash starts hidden in the binary
        // form and visible in the XML form.
        EXPECT_EQ(o->FindObject("#arm")->visible, xml);
        EXPECT_TRUE(o->FindObject("body")->visible);
    }
}

TEST(CDynamicObject, EqualZKeepsFileOrderAndCentreIsTheMeanPosition)
{
    TDynFixture fx;
    auto o = fx.WriteAndLoad(std::string("frames 0 0\n") + kRedMaterial + DynQuad("a", 0, 100, 0, 5, 5, 5, 1, 0) +
                             DynQuad("b", 0, 300, 100, -1, 5, 5, 1, 0) + DynQuad("c", 0, 200, 50, 5, 5, 5, 1, 0));
    const auto& meshes = o->GetMeshObjects();
    ASSERT_EQ(meshes.size(), 3u);
    // Sorted by rising z: b at -1 comes first, then a and c, both at 5, in the order of the file.
    // An unstable sort could swap those two.
    EXPECT_EQ(meshes[0]->name, "b");
    EXPECT_EQ(meshes[1]->name, "a");
    EXPECT_EQ(meshes[2]->name, "c");
    // x is (100 + 300 + 200) / 3 = 200 and y is (0 + 100 + 50) / 3 = 50. The position starts at
    // this centre.
    EXPECT_FLOAT_EQ(o->centerX, 200);
    EXPECT_FLOAT_EQ(o->centerY, 50);
    EXPECT_EQ(o->pos.Get(), TVec2(200, 50));
    // Drawn where the vertices place it.
    EXPECT_EQ(o->GetBounds("b", false), TRect(295, 95, 305, 105));
}

TEST(CDynamicObject, MaterialTextureNamesAreCutAfterPngButApngStaysWhole)
{
    // Whatever follows the extension is dropped. A ".png" further on wins over an earlier ".apng",
    // as in "x.apng.png!", and a name with neither is kept whole.
    struct Case {
        const char* stored;
        const char* kept;
    } cases[] = {{"dyn/red.png.bak", "dyn/red.png"}, {"a.png", "a.png"},           {"walk.apng", "walk.apng"},
                 {"walk.apng~1", "walk.apng"},       {"x.apng.png!", "x.apng.png"}, {"plain", "plain"}};
    for (const Case& c : cases)
        EXPECT_EQ(CutDynTextureName(c.stored), c.kept) << c.stored;
    TDynFixture fx;
    auto o = fx.WriteAndLoad(std::string("frames 0 0\nmaterial 0 dyn/red.png.bak\n") +
                             DynQuad("q", 0, 10, 10, 0, 2, 2, 1, 0));
    EXPECT_EQ(o->FindMaterial(0)->textureName, "dyn/red.png");
    // The texture is there only because it was looked up under the cut name; the stored name has
    // no file.
    EXPECT_NE(o->FindMaterial(0)->texture.GetRaw(), nullptr);
}

TEST(CDynamicObject, BinaryModelRecordFieldsAreOptionalAndTheBanLoadsOnPastIt)
{
    TDynFixture fx;
    std::string path = fx.Write("dyn/walker", Walker("animation walk 0 7 1\n"));
    struct Case {
        bool all;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        // The body is put together by hand in the order the reader expects: kind of record, kind
        // of model, name, then the optional fields.
        SBinary body;
        body.Write<uint8_t>(ban::kRecordModel);
        body.Write<uint8_t>(ban::kModelDynamicObject);
        body.WriteString("walker");
        SDynModelRecord record;
        // The script is the only field set in both cases; the rest stay absent unless the case
        // fills them.
        record.script = path;
        if (c.all) {
            record.x = 400;
            record.y = 300;
            record.scale = 2;
            record.angle = 0.5f;
            record.trans = 0.25f;
            record.centerX = 90;
            record.centerY = 45;
            record.frameTime = 50;
            record.interpolate = 1;
        }
        WriteDynModelBody(record, body);
        // A model behind it: the object read exactly its own bytes.
        body.Write<uint8_t>(ban::kRecordModel);
        body.Write<uint8_t>(ban::kModelSprite);
        body.WriteString("after");
        ban::WriteOptString(body, false, "");
        // The optional values of the sprite are all written as absent, which still takes up bytes
        // the reader has to consume.
        for (int i = 0; i < 5; ++i)
            ban::WriteOptFloat(body, false, 0);
        body.Write<uint8_t>(0);
        ban::WriteOptShort(body, false, 0);
        ban::WriteOptShort(body, false, 0);
        SBinary in;
        in.Attach(body.GetData(), body.GetSize());
        CAnimator animator;
        ASSERT_TRUE(animator.LoadBinary(in));
        auto* o = SafeCast<CDynamicObject>(animator.GetModel("walker"));
        ASSERT_NE(o, nullptr);
        ASSERT_NE(animator.GetModel("after"), nullptr);
        ASSERT_EQ(o->GetMeshObjects().size(), 1u);
        if (!c.all) {
            // With no position in the record the object stays at the mean of its mesh, (100, 50),
            // and the other fields fall back to their defaults, such as 33 ms a frame.
            EXPECT_EQ(o->pos.Get(), TVec2(100, 50));
            EXPECT_EQ(o->angle.Get(), 0);
            EXPECT_EQ(o->scale.Get(), 1);
            EXPECT_EQ(o->trans.Get(), 1);
            EXPECT_EQ(o->frameTime, 33);
            EXPECT_FALSE(o->interpolate);
        } else {
            EXPECT_EQ(o->pos.Get(), TVec2(400, 300));
            EXPECT_FLOAT_EQ(o->angle.Get(), 0.5f);
            EXPECT_EQ(o->scale.Get(), 2);
            EXPECT_FLOAT_EQ(o->trans.Get(), 0.25f);
            EXPECT_EQ(o->centerX, 90);
            EXPECT_EQ(o->centerY, 45);
            EXPECT_EQ(o->frameTime, 50);
            // The flag is passed on to the mesh objects, which do the interpolating.
            EXPECT_TRUE(o->GetMeshObjects()[0]->interpolate);
        }
    }
}

TEST(CDynamicObject, ModelAttributesApplyAfterTheFileLoads)
{
    TDynFixture fx;
    std::string path = fx.Write("dyn/walker", Walker("animation walk 0 7 1\n"));
    TXmlNode node("MODEL");
    for (auto [k, v] : {std::pair{"script", path.c_str()}, {"anim_speed", "40"}, {"x", "500"}, {"cent_x", "90"},
                        {"trans", "0.5"}, {"interpol", "true"}})
        node.AddAttribute(k, v);
    node.Flush();
    CDynamicObject o(&fx.animator, "d");
    o.LoadXml(node);
    EXPECT_EQ(o.frameTime, 40);
    EXPECT_TRUE(o.interpolate);
    EXPECT_TRUE(o.GetMeshObjects()[0]->interpolate);
    // Only x is given, so y keeps the 50 worked out from the mesh. Were the attributes applied
    // before the file, loading would overwrite the 500.
    EXPECT_EQ(o.pos.Get(), TVec2(500, 50));
    EXPECT_EQ(o.centerX, 90);
    EXPECT_EQ(o.trans.Get(), 0.5f);
    EXPECT_EQ(o.GetCurrentAnimation()->name, "walk");
}

// ---- playback ----

TEST(CDynamicObject, UpdateOfThreeFrameTimesStepsThreeTimesWithoutInterpolating)
{
    TDynFixture fx;
    auto o = fx.WriteAndLoad(Walker("animation walk 0 7 0\n"));
    // Set on the object and on each mesh, since changing the field directly does not pass it on.
    o->interpolate = true;
    for (const auto& mesh : o->GetMeshObjects())
        mesh->interpolate = true;
    std::vector<SVertex> before = DrawnVertices(*o);
    o->Update(0.1f);
    // 0.1 s holds three steps of 0.033 s, and 0.001 s stays in the timer for the next update.
    EXPECT_EQ(o->frameCounter, 3);
    EXPECT_NEAR(o->frameTimer, 0.001f, 1e-5f);
    // Interpolated drawing writes the vertices; stepping alone leaves them.
    EXPECT_EQ(DrawnVertices(*o)[0].x, before[0].x);
    // The next update makes no step: it interpolates from frame 3 towards 4.
    o->Update(0.0155f);
    EXPECT_EQ(o->frameCounter, 3);
    // The timer is now at 0.001 + 0.0155 = 0.0165, half a frame. Frame 3 has the corner at 96 and
    // frame 4 at 98, so it is drawn at 97.
    EXPECT_NEAR(DrawnVertices(*o)[0].x, 90 + 3 * 2 + 2 * (0.0165f / 0.033f), 1e-3f);
}

TEST(CDynamicObject, LoopingAnimationEndsOneStepLaterAndWraps)
{
    TDynFixture fx;
    for (bool loop : {false, true}) {
        auto o = fx.WriteAndLoad("frames 0 10\n" + std::string(loop ? "animation a 0 10 1\n" : "animation a 0 10 0\n") +
                                 kRedMaterial + DynQuad("q", 0, 50, 50, 0, 5, 5, 11, 1));
        for (int i = 0; i < 10; ++i)
            o->Update(StepOf(*o));
        EXPECT_EQ(o->frameCounter, 10);
        // Standing on the last frame is the end only for an animation that does not loop.
        EXPECT_EQ(o->IsAtEnd(), !loop);
        o->Update(StepOf(*o));
        // Wrapped to the start, or stepping on past the end on the last frame.
        EXPECT_EQ(o->frameCounter, loop ? 0 : 11);
        // The counter may run past the end, but the mesh cursor stays on the last frame it has,
        // 10.
        EXPECT_EQ(o->GetMeshObjects()[0]->cursor.current, loop ? 0 : 10);
        EXPECT_EQ(o->CheckPlaying(), loop);
    }
}

TEST(CDynamicObject, ReversedAnimationEndsAtCounterZero)
{
    TDynFixture fx;
    auto o = fx.WriteAndLoad(Walker("animation a 0 7 0\n"));
    for (int i = 0; i < 7; ++i)
        o->Update(StepOf(*o));
    ASSERT_TRUE(o->IsAtEnd());
    o->SetReverse(true);
    // Turning round keeps the frame; the end is now at the other side, seven steps away.
    EXPECT_FALSE(o->IsAtEnd());
    for (int i = 0; i < 6; ++i)
        o->Update(StepOf(*o));
    EXPECT_EQ(o->frameCounter, 1);
    EXPECT_FALSE(o->IsAtEnd());
    o->Update(StepOf(*o));
    EXPECT_TRUE(o->IsAtEnd());
    // Materials and mesh objects follow the flag.
    EXPECT_TRUE(o->GetMeshObjects()[0]->reverse);
    EXPECT_TRUE(o->FindMaterial(0)->reverse);
}

TEST(CDynamicObject, StartWithoutNameMovesOnOrStartsOver)
{
    TDynFixture fx;
    auto o = fx.WriteAndLoad(Walker("animation walk 0 3 0 idle\nanimation idle 4 7 0\n"));
    // "walk" has not ended, but another animation follows it, so a start without a name goes
    // straight to "idle".
    o->StartAnimation("", false);
    EXPECT_EQ(o->GetCurrentAnimation()->name, "idle");
    // The counter starts at 0 for each animation, so "idle", frames 4 to 7, is at its end after
    // three steps.
    for (int i = 0; i < 3; ++i)
        o->Update(StepOf(*o));
    ASSERT_TRUE(o->IsAtEnd());
    // At the end with nothing to follow, the same animation starts again from 0.
    o->StartAnimation("", false);
    EXPECT_EQ(o->GetCurrentAnimation()->name, "idle");
    EXPECT_EQ(o->frameCounter, 0);
    // Not ended and nothing follows: it is played out.
    o->Update(StepOf(*o));
    o->StartAnimation("", false);
    EXPECT_TRUE(o->IsAtEnd());
    // Events have to be working again after the animation was rushed to its end.
    EXPECT_TRUE(o->eventsEnabled);
    // An unknown name changes nothing.
    testing::internal::CaptureStderr();
    // The capture keeps a message about the unknown name out of the test's output.
    o->StartAnimation("run", false);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(o->GetCurrentAnimation()->name, "idle");
}

TEST(CDynamicObject, FinishingIsBoundedWhenNothingCanEndAndZeroFrameTimeStillAdvances)
{
    TDynFixture fx;
    auto o = fx.WriteAndLoad(Walker("animation loop 0 7 1\n"));
    auto meshless = fx.WriteAndLoad("frames 0 5\nanimation a 0 5 0\n");
    // One loops and the other has no mesh, so neither reaches an end. FinishAnimation has to give
    // up with a message and not hang, and must leave events switched on.
    for (CDynamicObject* stuck : {o.get(), meshless.get()}) {
        testing::internal::CaptureStderr();
        stuck->FinishAnimation();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("does not end"), std::string::npos);
        EXPECT_TRUE(stuck->eventsEnabled);
    }
    o->StopLoop();
    o->FinishAnimation();
    EXPECT_TRUE(o->IsAtEnd());
    // Finishing goes one step past the last frame: frames 0 to 7, counter 8.
    EXPECT_EQ(o->frameCounter, 8);
    // A frame time of 0 counts as a millisecond instead of stepping forever.
    o->StartAnimation("loop", false);
    o->SetAnimSpeed(0);
    o->Update(0.0105f);
    // 0.0105 s makes 10 steps of a millisecond. The restarted animation loops again over 8 frames,
    // so it stands on frame 2.
    EXPECT_EQ(o->frameCounter, 10 % 8);
}

TEST(CDynamicObject, EventsFireOnlyOnTheFrameAnUpdateStopsOn)
{
    TDynFixture fx;
    std::string events = "effect sound step steps/step\nevent sound step 3 \"\" 1\n";
    auto o = fx.WriteAndLoad(Walker("animation walk 0 7 0\n") + events);
    ASSERT_EQ(o->events.size(), 1u);
    CDynEvent& e = *o->events[0];
    auto* sound = SafeCast<CDynEffect_Sound>(o->GetEffect("step"));
    ASSERT_NE(sound, nullptr);
    float step = StepOf(*o);
    // From 2 to 4 in one update: frame 3 is passed over.
    o->Update(2 * step);
    o->Update(2 * step);
    EXPECT_EQ(o->frameCounter, 4);
    EXPECT_FALSE(e.fired);
    // Stopping on 3 fires it; playing the animation again re-arms it.
    o->PlayAnimation("walk");
    for (int i = 0; i < 3; ++i)
        o->Update(step);
    EXPECT_TRUE(e.fired);
    EXPECT_TRUE(sound->IsPlaying());
    o->FadeOutSounds();
    // Fading starts a slide of the volume; the sound is not cut at once.
    EXPECT_TRUE(sound->sound->IsSliding());
    o->PlayAnimation("walk");
    // Playing again re-arms the event and stops the sound that is still running.
    EXPECT_FALSE(e.fired);
    EXPECT_FALSE(sound->IsPlaying());
    // Update(0) never fires, also standing on the event's frame.
    o->eventsEnabled = false;
    for (int i = 0; i < 3; ++i)
        o->Update(step);
    o->eventsEnabled = true;
    o->Update(0);
    EXPECT_FALSE(e.fired);
    // Half a frame makes no step, but time does pass, so the event of the frame it stands on
    // fires.
    o->Update(step * 0.5f);
    EXPECT_TRUE(e.fired);
}

TEST(CDynamicObject, ParticleEffectsAreAnimatorModelsPlacedOnTheirMeshObject)
{
    // Lives longer than the system it is attached to, which the animator deletes.
    CFloatHandle emission("emission");
    TDynFixture fx;
    fx.render.sandbox.Dir().Write("assets/particles/sparks.xml", "<MODEL type=\"part_system\"/>");
    // Set before loading, because the particle system and its source are made while the file
    // loads. It is cleared afterwards so that later tests do not use it.
    SetDynPointSourceMaker(&TSeen::Source);
    auto o = fx.WriteAndLoad(std::string("frames 0 7\nanimation walk 0 7 0\n") + kRedMaterial +
                             DynQuad("body", 0, 100, 50, 1, 10, 10, 8, 2) + DynQuad("arm", 0, 100, 50, 0, 2, 2, 8, 2) +
                             "effect part_system sparks arm particles/sparks.xml\n"
                             "event part_system sparks 2 count 12\n");
    SetDynPointSourceMaker(nullptr);
    auto* effect = SafeCast<CDynEffect_PartSystem>(o->GetEffect("sparks"));
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->GetSystem(), nullptr);
    // The animator knows the system as "part", not by the name of the effect.
    EXPECT_EQ(fx.animator.GetModel("part"), effect->GetSystem());
    EXPECT_EQ(TSeen::lastSystem, effect->GetSystem());
    // The source is placed on "arm", the mesh object named in the effect line, not on the first
    // one in the file.
    EXPECT_EQ(TSeen::lastMesh, o->FindObject("arm"));
    emission.AttachTo(*effect->GetSystem());
    o->Update(2 * StepOf(*o));
    // Two steps stop exactly on frame 2, where the event sets the count to 12. Playing the
    // animation again puts it back to 0.
    EXPECT_EQ(emission.Get(), 12);
    o->PlayAnimation("walk");
    EXPECT_EQ(emission.Get(), 0);
}

TEST(CDynamicObject, BinaryAndXmlTwinPlayTheSameFrames)
{
    TDynFixture fx;
    // Whole-number x (the twin truncates it); y and texture coordinates change per frame.
    std::string text = "frames 0 5\nanimation walk 0 5 1\nanimation turn 2 4 0 walk\n"
                       "material 0 dyn/red.png 255 200 150 100 50 0\nmaterial 1 dyn/red.png\n" +
                       DynQuad("leg", 0, 100, 200, 1, 10, 30, 6, 3) +
                       "object arm 1 140 150 0\nvertex 130 140.5 0 0\nvertex 150 140.5 1 0\nvertex 140 160.25 0.5 1\n"
                       "face 0 1 2\n";
    // One line for each of the 6 frames: the first vertex moves down by 0.75 a frame and the
    // second one right by 1.
    for (int f = 0; f < 6; ++f)
        text += Format("frameuv 130 %g 0 0 %d 140.5 1 0.125 140 160.25 0.5 1\n", 140.5 + f * 0.75, 150 + f);
    std::string path = fx.Write("dyn/twin", text);
    // Some steps are shorter than a frame and others span several, so both drawing between frames
    // and skipping frames are covered.
    const float dts[] = {0.01f, 0.05f, 0.033f, 0.1f, 0.02f, 0.2f, 0.016f, 0.07f, 0.004f};
    for (bool interpolate : {false, true}) {
        auto bin = fx.Load(path), xml = fx.Load(path, true);
        for (CDynamicObject* o : {bin.get(), xml.get()}) {
            o->interpolate = interpolate;
            for (const auto& mesh : o->GetMeshObjects())
                mesh->interpolate = interpolate;
            o->StartAnimation("walk", false);
        }
        for (int round = 0; round < 4; ++round) {
            for (float dt : dts) {
                bin->Update(dt);
                xml->Update(dt);
                bin->Render();
                xml->Render();
                ASSERT_EQ(bin->frameCounter, xml->frameCounter);
                ASSERT_EQ(bin->GetBounds("", false), xml->GetBounds("", false));
                std::vector<SVertex> a = DrawnVertices(*bin), b = DrawnVertices(*xml);
                ASSERT_EQ(a.size(), b.size());
                // Compared for exact equality: both forms must reach the same numbers, and a
                // tolerance would hide a small drift.
                for (size_t i = 0; i < a.size(); ++i)
                    ASSERT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y && a[i].u == b[i].u && a[i].v == b[i].v &&
                                a[i].color == b[i].color)
                        << "round " << round << " vertex " << i;
            }
            // The changes come at the end of a round, so rounds 0 and 1 play "walk", round 2 plays
            // "turn" and round 3 plays it backwards.
            for (CDynamicObject* o : {bin.get(), xml.get()}) {
                if (round == 1)
                    o->StartAnimation("turn", false);
                if (round == 2)
                    o->SetReverse(true);
            }
        }
    }
}

TEST(CDynamicObject, FadesMoveTransparencyToTheirTarget)
{
    TDynFixture fx;
    auto o = fx.WriteAndLoad(Walker(""));
    o->FadeOut(2, 0);
    o->Update(0.25f);
    // The fade moves at 2 a second: 1 - 0.25 × 2 = 0.5.
    EXPECT_FLOAT_EQ(o->trans.Get(), 0.5f);
    o->Update(0.5f);
    // Another half second would lead to -0.5; it stops at the target and clears the flag.
    EXPECT_EQ(o->trans.Get(), 0);
    EXPECT_FALSE(o->fadingOut);
    o->FadeIn(2, 1);
    o->Update(1);
    EXPECT_EQ(o->trans.Get(), 1);
    EXPECT_FALSE(o->fadingIn);
}

// ---- drawing and geometry ----

TEST(CDynamicObject, VertexAlphaIsTransparencyTimesTheMaterialValue)
{
    TDynFixture fx;
    // The first material gives a value of 128 for each of the two frames. The second gives none
    // and counts as 255.
    auto o = fx.WriteAndLoad("frames 0 1\nmaterial 0 dyn/red.png 128 128\nmaterial 1 dyn/red.png\n" +
                             DynQuad("animated", 0, 10, 10, 0, 2, 2, 2, 0) + DynQuad("plain", 1, 30, 10, 0, 2, 2, 2, 0));
    o->trans.Set(0.5f);
    o->Render();
    for (const auto& mesh : o->GetMeshObjects()) {
        const SVertex* v = nullptr;
        int n = 0;
        TSafePointer<TTexture*> t;
        // The alpha sits in the top byte above plain white: 0.5 × 128 = 64, and 0.5 × 255 = 127.5,
        // cut to 127.
        mesh->GetGeometry(v, n, t);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(v[i].color, (mesh->name == "animated" ? 64u : 127u) << 24 | 0xFFFFFFu) << mesh->name;
    }
    // Two triangle-list draws of two triangles each, blended normally.
    ASSERT_EQ(fx.render.device->draws.size(), 2u);
    EXPECT_EQ(fx.render.device->draws[0].mode, kTriangleList);
    EXPECT_EQ(fx.render.device->draws[0].vertices.size(), 6u);
    EXPECT_EQ(fx.render.device->draws[0].blendMode, 0);
}

TEST(CDynamicObject, PositionAloneDoesNotMoveTheMesh)
{
    TDynFixture fx;
    auto o = fx.WriteAndLoad(Walker("animation walk 0 7 1\n"));
    // A step draws the frame it leaves: frame f has its first corner at 90 + 2f.
    o->Update(StepOf(*o));
    EXPECT_EQ(DrawnVertices(*o)[0].x, 90);
    o->pos.Set(o->pos.Get() + TVec2(50, 0));
    o->Update(StepOf(*o));
    // Frame 1 is at 92; with the new position taken in it would be 142.
    EXPECT_EQ(DrawnVertices(*o)[0].x, 92);
    // A change of angle rebuilds the transform, which takes the new position.
    o->angle.Set(2 * kPi);
    o->Update(StepOf(*o));
    EXPECT_NEAR(DrawnVertices(*o)[0].x, 94 + 50, 1e-3f);
}

TEST(CDynamicObject, TransparentObjectsLeaveTheBoundsAndTheVisibleCentre)
{
    TDynFixture fx;
    // The limits differ by one. An alpha of 10 still counts for the visible bounds, but the
    // visible centre needs at least 11.
    for (int alpha : {9, 10, 11}) {
        auto o = fx.WriteAndLoad(Format("frames 0 0\nmaterial 0 dyn/red.png %d\nmaterial 1 dyn/red.png\n", alpha) +
                                 DynQuad("faint", 0, 100, 100, 0, 10, 10, 1, 0) +
                                 DynQuad("solid", 1, 300, 100, 1, 20, 20, 1, 0));
        o->Render();
        // The faint quad covers 90 to 110 both ways, the solid one 280 to 320 by 80 to 120; the
        // first rectangle encloses both.
        TRect all(90, 80, 320, 120), solid(280, 80, 320, 120);
        EXPECT_EQ(o->GetBounds("", false), all);
        EXPECT_EQ(o->GetBounds("", true), alpha < 10 ? solid : all) << alpha;
        EXPECT_EQ(o->GetBounds("faint", true), alpha < 10 ? TRect() : TRect(90, 90, 110, 110));
        TVec2 centre(-5, -5);
        o->GetVisibleCenter(centre);
        // The centre is that of a single object and not a mean: with both visible it is the faint
        // quad's (100, 100), not (200, 100).
        EXPECT_EQ(centre, alpha > 10 ? TVec2(100, 100) : TVec2(300, 100)) << alpha;
    }
}

TEST(CDynamicObject, HitTestFollowsTheTextureAlphaAndRandomPointsHit)
{
    TDynFixture fx;
    // Left half opaque, right half clear.
    fx.render.WritePng("dyn/half.png", 4, 4, [](int x, int) { return x < 2 ? 0x00FF00FFu : 0u; });
    fx.render.WritePng("dyn/clear.png", 4, 4, [](int, int) { return 0u; });
    auto o = fx.WriteAndLoad("frames 0 0\nmaterial 0 dyn/half.png\nmaterial 1 dyn/clear.png\n" +
                             DynQuad("half", 0, 200, 200, 0, 100, 100, 1, 0) +
                             DynQuad("clear", 1, 600, 200, 0, 50, 50, 1, 0));
    // The quad spans x 100 to 300, so the opaque half of the texture ends at 200: 120 hits and 280
    // misses.
    EXPECT_TRUE(o->HitTest(TPoint(120, 150)));
    EXPECT_FALSE(o->HitTest(TPoint(280, 150)));
    EXPECT_FALSE(o->HitTest(TPoint(600, 200)));
    EXPECT_FALSE(o->HitTest(TPoint(400, 400)));
    // A hidden object is still hit.
    o->HideObject("half");
    EXPECT_TRUE(o->HitTest(TPoint(120, 150)));
    // A fixed seed makes the random points the same in every run.
    EngineSrand(7);
    for (int i = 0; i < 20; ++i) {
        // Points come only from where the texture is opaque, which is why x stays below 200.
        TVec2 p = o->FindObject("half")->RandomPoint();
        EXPECT_GE(p.x, 100);
        EXPECT_LT(p.x, 200);
    }
    // With no opaque spot to choose, (-1, -1) is returned; callers have to tell it from a real
    // point.
    EXPECT_EQ(o->FindObject("clear")->RandomPoint(), TVec2(-1, -1));
    // A triangle too large for its texture mapping to be a number is not hit.
    auto huge = fx.WriteAndLoad("frames 0 0\nmaterial 0 dyn/half.png\nobject huge 0 0 0 0\n"
                                "vertex 0 0 0 0\nvertex 2e19 0 1 0\nvertex 0 2e19 0 1\nface 0 1 2\n");
    EXPECT_FALSE(huge->HitTest(TPoint(10, 10)));
}

TEST(CDynamicObject, RenderToBufferDrawsMovedIntoTheSharedTexture)
{
    TDynFixture fx;
    auto o = fx.WriteAndLoad(std::string("frames 0 0\n") + kRedMaterial + DynQuad("q", 0, 300, 200, 0, 30, 20, 1, 0));
    TSafePointer<TTexture*> buffer;
    TRect rect;
    TVec2 centre;
    o->RenderToBuffer(buffer, rect, centre, "");
    ASSERT_NE(buffer.GetRaw(), nullptr);
    // The quad spans 270 to 330 and 180 to 220, so it is 60 × 40. The rectangle starts at 0, while
    // centre keeps the place on the screen.
    EXPECT_EQ(rect, TRect(0, 0, 60, 40));
    EXPECT_EQ(centre, TVec2(300, 200));
    ASSERT_FALSE(fx.render.device->draws.empty());
    const auto& draw = fx.render.device->draws.back();
    EXPECT_EQ(draw.target, buffer->GetHandle());
    // The drawing's world transform carries the quad's top left corner to the corner of the
    // buffer, to within a pixel.
    TVec4 corner = draw.world.Transform(TVec4(270, 180, 0, 1));
    EXPECT_NEAR(corner.x, 0, 1);
    EXPECT_NEAR(corner.y, 0, 1);
    // The screen is the target again, with its world transform.
    EXPECT_EQ(RenderContext->renderTargets.size(), 0u);
}

TEST(CDynamicObject, ControllerSeesEveryMeshObjectAndAHighlightIsAttachedOnce)
{
    struct TCounter : ICallBack {
        int* calls;
        // The count lives in the test and the controller only points to it, so it can be read
        // without touching the controller once that has been handed over.
        explicit TCounter(int* c) : calls(c) {}
        void OnEvent(void*) override { ++*calls; }
    };
    TDynFixture fx;
    auto o = fx.WriteAndLoad(std::string("frames 0 0\n") + kRedMaterial + DynQuad("a", 0, 10, 10, 0, 2, 2, 1, 0) +
                             DynQuad("b", 0, 20, 10, 0, 2, 2, 1, 0));
    int calls = 0;
    o->SetController(new TCounter(&calls));
    o->HideObject("a");
    o->Render();
    // One call for each mesh object in one Render, the hidden one included.
    EXPECT_EQ(calls, 2);
    // Declared after the object but outliving it through the reset below, so the object has to
    // withdraw its items when it goes.
    CHighlight h(1, 0.5f, 0.5f), other(1, 0.5f, 0.5f);
    o->AttachHighlight(&h);
    o->AttachHighlight(&other);
    EXPECT_EQ(h.items.size(), 2u);
    // Two triangles of three vertices each.
    EXPECT_EQ(h.items[0]->vertexCount, 6);
    // The second highlight is ignored, as the first is still attached.
    EXPECT_TRUE(other.items.empty());
    o.reset();
    EXPECT_TRUE(h.items.empty());
}

TEST(CDynamicObject, SpecialFilesAreKnownBySlashesOfEitherKind)
{
    TDynFixture fx;
    std::string text = "frames 0 0\nmaterial 0 dyn/red.png\nmaterial 1 dyn/red.png\nmaterial 2 dyn/red.png\n" +
                       DynQuad("ant", 0, 10, 10, 0, 2, 2, 1, 0);
    fx.Write("quests/quest_start/murav/murav", text);
    for (const char* path : {"assets/quests/quest_start/murav/murav.dyn", "assets\\quests\\quest_start\\murav\\murav.dyn"}) {
        CDynamicObject o(&fx.animator, "ant");
        ASSERT_TRUE(o.LoadDyn(path));
        EXPECT_TRUE(o.flipMode);
        // Each update moves the quad on to the next of the three materials and wraps after the
        // last: from 0 to 1, 2, 0 and 1.
        for (int expected : {1, 2, 0, 1}) {
            o.Update(0.1f);
            EXPECT_EQ(o.GetMeshObjects()[0]->materialId, expected);
        }
    }
}

TEST(CDynamicObject, ANameTooLongForTheSystemIsAMissingObject)
{
    TDynFixture fx;
    CDynamicObject o(&fx.animator, "long");
    // Longer than common file systems accept, so even asking for the file may fail with an error.
    // LoadDyn has to return false for that, as for a missing file, and not throw.
    const std::string name = "assets/dyn/" + std::string(5000, 'x') + ".dyn";
    EXPECT_FALSE(o.LoadDyn(name));
}
