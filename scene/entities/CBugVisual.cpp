/*
 * Walks a sprite along a path of numbered picture layers. Load collects the layers and BuildStart
 * turns them into one animation with keys for position, scale and transparency. Update then plays
 * it, stands still while a pause runs, and jumps back to the restart time once the end of the path
 * is passed. The animation's times suit a bug of the first layer's size, and Crawl adapts the pace
 * to the current size.
 */
#include "scene/entities/CBugVisual.h"

#include <cmath>

#include "animation/CAnimFunction.h"
#include "animation/CAnimModel.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "scene/IView.h"
#include "scene/entities/CEntity.h"

namespace {
// Canvas units a second at the size of the first path layer.
constexpr float kCrawlSpeed = 100;
// Fade time at the start, the end and the turning point.
constexpr float kFade = 0.3f;
// A bug that cannot cover its distance (the end of its path, a zero size)
// stops trying after this many steps.
constexpr int kMaxCrawlSteps = 1000;

TVec2 LayerCentre(const TLayerItem& layer)
{
    TPoint c = layer.GetCenter();
    return TVec2(static_cast<float>(c.x), static_cast<float>(c.y));
}

float Distance(const TVec2& a, const TVec2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The head's direction for a move by (dx, dy), in radians.
float Heading(float dx, float dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    // Handled apart because dy / dx would divide by zero.
    if (dx == 0)
        return dy < 0 ? 3 * kPi / 2 : kPi / 2;
    if (dy == 0)
        return dx > 0 ? 0 : kPi;
    // The arc tangent covers only moves to the right, so moves to the left add half a turn: for
    // (-1, 1) it gives -45 degrees, and 180 more make 135.
    float a = std::atan(dy / dx);
    return dx < 0 ? a + kPi : a;
}
} // namespace

bool CBugVisual::Load(const std::string& name, const std::string& texture)
{
    TLayeredImage* picture = GetLayers();
    std::vector<const TLayerItem*> path;
    // Numbers must run from 0 without a gap: with _0, _1 and _3 the path ends at _1.
    for (int k = 0; const TLayerItem* layer = picture ? picture->FindLayer(name + "_" + IntToString(k)) : nullptr;
         ++k)
        path.push_back(layer);
    if (path.size() < 2) {
        LogError("bug %s: its path needs the layers %s_0 and %s_1; none made", name.c_str(), name.c_str(),
                 name.c_str());
        return false;
    }
    auto* sprite = SafeCast<CSpriteAnimModel>(animator->GetModel("entity"));
    if (sprite)
        sprite->SetTexture(texture);
    // The events made in BuildStart write to this model, and Update reads it as the signal to
    // pause.
    animator->AddModelBack(new CFloatAnimModel("state"));
    const float firstHeight = static_cast<float>(path[0]->bottom - path[0]->top);
    const int spriteHeight = sprite ? sprite->GetHeight() : 0;
    // Without a picture (or with a flat first layer) the bug keeps its own size.
    baseScale = spriteHeight > 0 && firstHeight > 0 ? firstHeight / static_cast<float>(spriteHeight) : 1;
    // Two layers need no way back of their own, since the plain loop already goes from the second
    // to the first.
    const bool walksBack = name.find('*', 1) != std::string::npos && path.size() >= 3;
    BuildStart(WalkedLayers(path, walksBack), walksBack ? path.back() : nullptr, firstHeight);
    animator->SetAnimation("start");
    // BuildStart has set restartTime by now. Running up to it skips the lead-in from the last
    // layer and puts the bug on the first one.
    animator->Update(restartTime);
    travelled = restartTime;
    // Taken after the jump, so that the first Update measures distance and heading from where the
    // bug really stands.
    lastPos = animator->GetVector("entity.pos");
    animator->Update(0);
    return true;
}

std::vector<const TLayerItem*> CBugVisual::WalkedLayers(const std::vector<const TLayerItem*>& path,
                                                        bool walksBack) const
{
    // For layers 0, 1, 2 a plain loop becomes 2, 0, 1, 2, 0, 1; walking back it becomes 1, 0, 1,
    // 2, 2, 1, 0, 1, with no distance between the two entries of the end layer.
    std::vector<const TLayerItem*> walk = path;
    if (walksBack)
        for (size_t i = path.size() - 1; i >= 1; --i)
            if (path[i] != path[0])
                walk.push_back(path[i]);
    // Closed: it starts at the last layer (faded out) and ends one step past the first.
    walk.insert(walk.begin(), walk.back());
    walk.push_back(path[0]);
    walk.push_back(path[1]);
    return walk;
}

// Gives each entry of the walk a position key and a scale key at the time it is reached: centres
// 250 units apart lie 2.5 seconds apart. The same pass finds restartTime, turnTime and
// pathEndTime, on which Load and Update depend.
void CBugVisual::BuildStart(const std::vector<const TLayerItem*>& walk, const TLayerItem* turningPoint,
                            float firstHeight)
{
    CAnimator::CAnim* start = animator->AddAnimation("start");
    auto* move = static_cast<CAnimFunction2D*>(start->AddFunction("move", "2d"));
    auto* trans = static_cast<CAnimFunction1D*>(start->AddFunction("trans", "1d"));
    auto* scale = static_cast<CAnimFunction1D*>(start->AddFunction("scale", "1d"));
    move->SetHandlePath("entity.pos");
    trans->SetHandlePath("entity.trans");
    scale->SetHandlePath("entity.scale");
    float time = 0;
    TVec2 previous = LayerCentre(*walk[0]);
    for (size_t i = 0; i < walk.size(); ++i) {
        const TVec2 point = LayerCentre(*walk[i]);
        const float next = time + Distance(previous, point) / kCrawlSpeed;
        // At the last entry time has not moved on yet, so it is still the arrival at the closing
        // first layer; the fade-out starts kFade before that.
        if (i + 1 == walk.size()) {
            // One step past the closing first layer: the bug is gone by then.
            pathEndTime = time;
            trans->spline.AddKey(pathEndTime - kFade, 1, 0);
            trans->spline.AddKey(pathEndTime, 0, 0.5f);
            trans->spline.AddKey(next, 0, 0);
        }
        time = next;
        // The second entry is the first layer of the path. Once restartTime is above zero, later
        // entries pass this block by.
        if (i > 0 && i + 1 < walk.size() && restartTime == 0) {
            restartTime = time;
            trans->spline.AddKey(0, 0, 1);
            trans->spline.AddKey(restartTime, 0, 0.5f);
            trans->spline.AddKey(restartTime + kFade, 1, 1);
        }
        if (turningPoint && walk[i] == turningPoint) {
            turnTime = time;
            trans->spline.AddKey(time - kFade, 1, 0.5f);
            trans->spline.AddKey(time, 0, 0.5f);
            trans->spline.AddKey(time + kFade, 1, 0.5f);
        }
        move->spline.AddKey(time, point, 0.5f);
        const float height = static_cast<float>(walk[i]->bottom - walk[i]->top);
        // With baseScale 0.5 and a first layer 60 high, a layer 90 high gives 90 * 0.5 / 60 =
        // 0.75.
        scale->spline.AddKey(time, firstHeight > 0 ? height * baseScale / firstHeight : baseScale, 0.5f);
        previous = point;
    }
    // The pauses: "state" becomes 1 at the start point and at the turning point.
    CAnimEvent* atStart = start->AddEvent();
    atStart->time = restartTime;
    atStart->AddSetValue("state", 1, "restart");
    if (turningPoint) {
        CAnimEvent* atTurn = start->AddEvent();
        atTurn->time = turnTime;
        atTurn->AddSetValue("state", 1, "turn");
    }
    start->SortEvents();
}

void CBugVisual::Update(float dt)
{
    // An event set this during an earlier advance of the animator. It is put back to 0 at once, or
    // each later update would draw a new pause and the bug would never leave.
    if (animator->GetFloat("state") == 1) {
        pauseLeft = RandomFloat(5, 30);
        if (auto* state = SafeCast<CFloatHandle>(animator->GetHandle("state")))
            state->Set(0);
    }
    if (pauseLeft > 0) {
        pauseLeft -= dt;
        if (pauseLeft > 0)
            return;
        // The update in which the pause runs out crawls with its whole dt; the part spent waiting
        // is not taken off.
        pauseLeft = 0;
    }
    travelled += Crawl(dt);
    const TVec2 now = animator->GetVector("entity.pos");
    if (auto* angle = SafeCast<CFloatHandle>(animator->GetHandle("entity.angle")))
        angle->Set(Heading(now.x - lastPos.x, now.y - lastPos.y));
    // Moved on only now, because both Crawl and Heading measure from the old place.
    lastPos = now;
    // The end of the path and the restart time are the same layer, with the bug fully faded at
    // both, so the jump does not show. The counter and the animation have to go back together.
    if (travelled > pathEndTime) {
        travelled = restartTime;
        animator->SetAnimation("start");
        animator->Update(restartTime);
    }
}

// Advances in slices until the bug is goal units from lastPos, and returns the animation time
// used. At half size and dt 0.02 the goal is 1 unit and a slice 0.001 seconds; where the animation
// moves 100 units a second, about ten slices cover it.
float CBugVisual::Crawl(float dt)
{
    const float k = baseScale > 0 ? animator->GetFloat("entity.scale") / baseScale : 0;
    const float goal = kCrawlSpeed * k * dt;
    const float step = k * dt / 10;
    // Covers a dt or scale of zero, and the negated form also catches a value that is not a
    // number.
    if (!(step > 0))
        return 0;
    float advanced = 0;
    for (int i = 0; i < kMaxCrawlSteps; ++i) {
        animator->UpdateModels(step);
        animator->UpdateAnimations(step);
        advanced += step;
        // Measured in a straight line from lastPos. A first slice that does not move the bug ends
        // the loop, so a standstill costs one slice and not a thousand.
        const float d = Distance(lastPos, animator->GetVector("entity.pos"));
        if (!(d > 0 && d < goal))
            break;
    }
    return advanced;
}

// "ant_3" gives "ant.apng", while "ant" and "_3" both give "strekoza.apng".
std::string BugAnimationFile(const std::string& id)
{
    size_t underscore = id.find('_');
    return (underscore != std::string::npos && underscore > 0 ? id.substr(0, underscore) : "strekoza") + ".apng";
}

CEntity* MakeBugEntity(TXmlNode& element, IView* view, const TLayerItem& bugLayer)
{
    auto visual = std::make_unique<CBugVisual>();
    visual->SetLayers(view ? view->GetPicture() : nullptr);
    visual->ResetAnimator();
    visual->level = bugLayer.index;
    const std::string id = element.GetAttribute("id");
    // On failure the unique pointer still owns the visual and deletes it; ownership is released
    // only when the entity is made.
    if (!visual->Load(id, BugAnimationFile(id)))
        return nullptr;
    auto* entity = new CEntity(element, view, visual.release());
    entity->SetKind("BUG");
    return entity;
}
