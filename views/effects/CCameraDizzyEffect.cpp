/*
 * Drifts copies of the view along timed Bezier curves while fading them in and out. The
 * constructor loads the models, gives them two textures and binds each track to its model. Update
 * adds to the shared elapsed time, steps the tracks that have started, then updates the animator
 * that Draw renders. The effect ends by summed update time, whereas IsSceneVisible goes by the
 * millisecond clock.
 */
#include "views/effects/CCameraDizzyEffect.h"

#include "animation/CAnimator.h"
#include "animation/CCellSpriteModel.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/Time.h"

namespace {
const char* const kFile = "effects/camera_dizzy_effect.xml";
const char* const kModels[] = {"background", "background2", "background3"};

// The start is in seconds of elapsed time; p1 to p3 are the control points after the fixed first
// one.
struct STrackRow {
    const char* model;
    float start;
    TVec2 p1, p2, p3;
};
// Every curve starts at the canvas centre.
const STrackRow kTracks[] = {
    {"background3", 0.0f, {620, 332}, {558, 389}, {604, 411}},
    {"background2", 0.5f, {679, 376}, {651, 337}, {627, 356}},
    {"background3", 1.3f, {626, 402}, {659, 407}, {660, 392}},
};
} // namespace

CCameraDizzyEffect::CCameraDizzyEffect(const TSafePointer<TTexture*>& first, const TSafePointer<TTexture*>& second,
                                       float x, float y)
    : animator(std::make_unique<CAnimator>()), startMs(GetTimeMs())
{
    animator->Load(kFile, false);
    for (const char* name : kModels) {
        auto* model = SafeCast<CBackSpriteAnimModel>(animator->GetModel(name));
        if (!model) {
            LogErrorOnce("%s: no back-sprite model %s: that copy of the view does not drift", kFile, name);
            continue;
        }
        model->SetTextures(first, second);
        model->NudgeSeam();
        model->pos.Set(TVec2(x, y));
    }
    for (const STrackRow& row : kTracks) {
        STrack track;
        track.model = SafeCast<CBackSpriteAnimModel>(animator->GetModel(row.model));
        track.start = row.start;
        track.curve = {TVec2(640, 384), row.p1, row.p2, row.p3};
        // A track without its model has nothing to move.
        track.done = !track.model;
        tracks.push_back(track);
    }
    LogEvent("effect", "CCameraDizzyEffect start");
}

CCameraDizzyEffect::~CCameraDizzyEffect() = default;

void CCameraDizzyEffect::Draw() { animator->Render(); }

void CCameraDizzyEffect::Update(float dt)
{
    elapsed += dt;
    // Two tracks drive "background3"; stepping in table order lets the later row set it last if
    // both run.
    for (STrack& track : tracks)
        if (!track.done && track.start <= elapsed)
            StepTrack(track, elapsed);
    if (kDuration <= elapsed && !IsDone()) {
        SetDone();
        LogEvent("effect", "CCameraDizzyEffect done");
    }
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
}

void CCameraDizzyEffect::StepTrack(STrack& track, float time)
{
    float b = time - track.start;
    // A step past the end is clamped, so u becomes 1 and the final call leaves the model at p3
    // with trans 0.
    if (track.length <= b) {
        track.done = true;
        b = track.length;
    }
    const float u = b / track.length;
    TVec2 point;
    CubicBezierPoint(point, track.curve, u);
    track.model->pos.Set(point);
    // Fades in to 0.4 over the first fifth of the track, then out to 0 at its end.
    const float f = u < 0.2f ? b / (0.2f * track.length) : 1.0f - u;
    // At u = 0.1, f is 0.5 and trans 0.2; at u = 0.6, f is 0.4 and trans 0.16.
    track.model->trans.Set(f * 0.4f);
}

bool CCameraDizzyEffect::IsSceneVisible()
{
    // Unsigned: the millisecond clock may wrap between start and now.
    const auto passed = static_cast<uint32_t>(GetTimeMs() - startMs);
    return passed > static_cast<uint32_t>(kDuration * 1000.0f);
}
