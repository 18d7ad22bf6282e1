// The balance puzzle: the view, its beam, its two pans and the weights.
#include "views/CWeighterView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "views/effects/CEntityMover.h"

namespace {
constexpr float kBeamPi = 3.14159f;      // the beam's half turn
constexpr float kSwingPi = 3.14159265f;  // the swing's degrees to radians
constexpr float kDropSwing = 10;         // degrees, when something is put on a pan
constexpr float kTakeSwing = 5;          // degrees, when a weight is taken off

// Sets the filter mode of the sprite of the visual's model "entity", when it is a sprite model.
void SetSpriteFilter(CVisual* visual, int mode)
{
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    auto* model = animator ? SafeCast<CSpriteAnimModel>(animator->GetModel("entity")) : nullptr;
    if (model && model->GetSprite())
        model->GetSprite()->SetFilterMode(mode);
}

TVec2 VisualPos(CVisual* visual)
{
    const TPoint p = visual ? visual->GetPos() : TPoint();
    return TVec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

float HalfWidth(CVisual* visual)
{
    return visual && visual->HasAttribute("size") ? visual->GetVector("size").x * 0.5f : 0.0f;
}
} // namespace

// ---- CWeighterView ----

CWeighterView::CWeighterView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    // The player sees the beam and the pans settled.
    for (int i = 0; i < kSettleUpdates; ++i)
        CView::Update(0.1f);
    kind = "WEIGHTER";
}

CWeighterView::~CWeighterView() = default;

bool CWeighterView::IsPiece(const CBaseEntity& entity) const
{
    return SafeCast<Weigher>(&entity) || SafeCast<Chasha>(&entity) || SafeCast<Gira>(&entity) ||
           CMiniGame::IsPiece(entity);
}

CView* CreateWeighterView(TXmlNode& element, IQuest* quest) { return new CWeighterView(element, quest); }

// ---- Weigher ----

Weigher::Weigher(TXmlNode& element, IView* owner, CVisual* visual) : CMiniGameEntity(element, owner, visual)
{
    kind = "WEIGHER";
    const TVec2 pos = VisualPos(visual);
    const float half = HalfWidth(visual);
    LeftEnd = TVec2(pos.x - half, pos.y);
    RightEnd = TVec2(pos.x + half, pos.y);
    // A beam made after its pans starts at its resting tilt.
    for (int i = 0; i < kSettleUpdates; ++i)
        Update(0.1f);
}

bool Weigher::FindPans()
{
    if (!owner)
        return false;
    // A pan that has left the view is found again should it come back.
    if (Pan1.In(*owner))
        return true;
    auto* left = SafeCast<Chasha>(owner->FindEntity("chasha1"));
    if (!left)
        return false;
    Pan1 = left;
    left->RestPos = VisualPos(left->GetVisual());
    if (auto* right = SafeCast<Chasha>(owner->FindEntity("chasha2"))) {
        Pan2 = right;
        right->RestPos = VisualPos(right->GetVisual());
    } else {
        LogErrorOnce("balance %s: a left pan without a right pan: only the left one moves", id.c_str());
    }
    return true;
}

void Weigher::Update(float dt)
{
    CEntity::Update(dt);
    if (!FindPans())
        return;
    Chasha* left = Pan1.In(*owner);
    Chasha* right = Pan2.In(*owner);
    if (left->GetValue("allow") == "true" && left->GetValue("centered") != "true") {
        left->SetValue("centered", "true");
        left->RestPos = VisualPos(left->GetVisual());
    }
    const float offset = static_cast<float>(friction.Read("puzzle view", owner ? owner->GetName() : "",
                                                          NamedAttribute(GetId(), "friction"), GetValue("friction"),
                                                          kCoordinateRange));
    Imbalance = offset + ((right ? right->Mass : 0.0f) - left->Mass);
    const float step = std::fabs(Imbalance) * 0.001f + 0.005f;
    TargetAngle = std::clamp(Imbalance * kAnglePerMass, -kMaxAngle, kMaxAngle);
    if (Angle != TargetAngle)
        Tilt(step);
    if (Angle == 0 && Imbalance == 0 && left->Mass != 0)
        Balance();
    if (visual)
        visual->SetFloat("entity.angle", Angle);
}

void Weigher::Tilt(float step)
{
    // Never past the target, so the beam comes to rest exactly on it.
    Angle = GlideTowards(Angle, TargetAngle, step);
    PlacePans();
}

void Weigher::PlacePans()
{
    const float half = HalfWidth(visual.get());
    const TVec2 pos = VisualPos(visual.get());
    const float x1 = std::cos(Angle + kBeamPi) * half + std::fabs(LeftEnd.x - pos.x);
    const float y1 = std::sin(Angle + kBeamPi) * half;
    const float x2 = std::cos(Angle) * half - std::fabs(RightEnd.x - pos.x);
    const float y2 = std::sin(Angle) * half;
    const auto place = [](Chasha* pan, float dx, float dy) {
        if (pan && pan->GetVisual())
            pan->GetVisual()->SetPos(TruncToInt(pan->RestPos.x + dx), TruncToInt(pan->RestPos.y + dy));
    };
    place(Pan1.In(*owner), x1, y1);
    place(Pan2.In(*owner), x2, y2);
}

void Weigher::Balance()
{
    IQuest* quest = owner ? owner->GetQuest() : nullptr;
    if (quest)
        quest->PushFromHand();
    Chasha* left = Pan1.In(*owner);
    Chasha* right = Pan2.In(*owner);
    // With friction alone the right pan may be empty: no tube to mark then.
    const std::vector<Gira*> tubeSide = right ? right->GetWeights() : std::vector<Gira*>();
    if (!tubeSide.empty())
        tubeSide.front()->SetValue("done", "true");
    const auto flyHome = [this, quest](Gira* weight, bool sceneLook) {
        weight->OnPan = false;
        if (sceneLook && weight->GetVisual() && owner->GetPicture())
            weight->GetVisual()->SetTextureRegion(owner->GetPicture()->FindRegion(weight->GetId()),
                                                  "weight!" + weight->GetId(), "entity");
        std::unique_ptr<CBaseEntity> detached = owner->DetachEntity(weight);
        if (!detached)
            return;
        owner->AddEffect(new CHogMover(quest, std::unique_ptr<CEntity>(static_cast<Gira*>(detached.release()))),
                         false);
    };
    for (Gira* weight : left->GetWeights())
        flyHome(weight, false);
    // The hand was emptied above; the left pan lets its weights go at once.
    left->Update(0);
    for (Gira* weight : tubeSide)
        flyHome(weight, true);
}

void Weigher::Save(TXmlNode& element)
{
    for (const TPiece<Chasha>* pan : {&Pan1, &Pan2})
        if (Chasha* chasha = pan->GetRaw())
            for (Gira* weight : chasha->GetWeights())
                weight->SetValue("pick", "true");
    CMiniGameEntity::Save(element);
}

// ---- Chasha ----

Chasha::Chasha(TXmlNode& element, IView* owner, CVisual* visual) : CMiniGameEntity(element, owner, visual)
{
    kind = "CHASHA";
    // An "allow" of "true" from the element takes effect now.
    SetValue("allow", GetValue("allow"));
}

std::vector<Gira*> Chasha::GetWeights() const
{
    return owner ? InView(Weights, *owner) : std::vector<Gira*>();
}

Chasha* Chasha::Pan(const std::string& panId) const
{
    return owner ? SafeCast<Chasha>(owner->FindEntity(panId)) : nullptr;
}

void Chasha::SetValue(const std::string& key, const std::string& value)
{
    CBaseEntity::SetValue(key, value);
    if (key != "allow" || value != "true" || !visual)
        return;
    IQuest* quest = owner ? owner->GetQuest() : nullptr;
    if (quest && owner && quest->GetPopupView() == owner) {
        BindVisualToLayer("weight!chasha1", "chasha1", owner->GetPicture(), visual.get());
        Update(0);
    } else {
        RestPos = VisualPos(visual.get());
    }
}

void Chasha::StartSwing(float amplitude, bool lag)
{
    if (SwingAmplitude > 0) {
        SwingHold = 1;
        return;
    }
    SwingAmplitude = amplitude;
    if (lag)
        SwingPhase -= RandomFloat(0, 1);
}

void Chasha::Update(float dt)
{
    if (GetValue("allow") == "false")
        return;
    CEntity::Update(dt);
    Mass = 0;
    // Weights taken off (or gone, or out of the view) leave the list level again.
    std::erase_if(Weights, [this](const TPiece<Gira>& weight) {
        Gira* gira = weight.GetRaw();
        if (gira && gira->OnPan && gira->GetOwner() == owner)
            return false;
        if (gira && gira->GetVisual())
            gira->GetVisual()->SetFloat("entity.angle", 0);
        if (gira)
            gira->OnPan = false;
        return true;
    });
    float swing = 0;
    if (SwingAmplitude > 0) {
        SwingPhase += dt;
        swing = SwingAmplitude * kSwingPi * std::sin(SwingPhase) / 180;
        if (visual) {
            visual->SetFloat("entity.angle", swing);
            visual->Update(0);
        }
        SwingAmplitude -= 2 * dt;
        if (SwingHold > 0) {
            SwingHold -= dt;
            if (SwingAmplitude < kTakeSwing)
                SwingAmplitude += 6 * dt;
        }
        if (SwingAmplitude < 0)
            SwingPhase = 0;
    }
    const int filter = SwingAmplitude > 0 ? 1 : 0;
    SetSpriteFilter(visual.get(), filter);
    CarryWeights(swing, filter);
}

void Chasha::CarryWeights(float swing, int filter)
{
    const TPoint pan = visual ? visual->GetPos() : TPoint();
    const float c = std::cos(swing), s = std::sin(swing);
    for (Gira* weight : GetWeights()) {
        Mass += weight->Mass;
        CVisual* look = weight->GetVisual();
        if (!look)
            continue;
        const float ox = static_cast<float>(weight->PanOffset.x), oy = static_cast<float>(weight->PanOffset.y);
        look->SetVector("entity.pos", pan.x + ox * c - oy * s, pan.y + ox * s + oy * c);
        look->SetFloat("entity.angle", swing);
        SetSpriteFilter(look, filter);
        weight->Update(0);
    }
}

bool Chasha::OnClick(int x, int y)
{
    if (!HitTest(TPoint(x, y)))
        return false;
    CBaseEntity* held = owner ? owner->GetHandItem() : nullptr;
    if (!held)
        return GetValue("pick") != "false" && CallScript("Pick", "", "");
    const bool weightView = owner->GetName() == "weight";
    auto* weight = SafeCast<Gira>(held);
    Chasha* left = Pan("chasha1");
    // In the view "weight" nothing goes on a pan before the left one is allowed.
    if (!weight || (weightView && (!left || left->GetValue("allow") != "true")))
        return true;
    return weight->IsTube() ? DropTube(*weight, x, y, weightView) : DropWeight(*weight, x, y, weightView);
}

bool Chasha::DropTube(Gira& tube, int x, int y, bool weightView)
{
    IQuest* quest = owner->GetQuest();
    if (quest)
        quest->PlaySound("probirka");
    Chasha* right = Pan("chasha2");
    if (right && right->GetValue("allow") != "false") {
        if (!right->GetWeights().empty())
            return false;
        right->Weights.emplace_back(&tube);
        const TPoint at = right->GetVisual() ? right->GetVisual()->GetPos() : TPoint();
        tube.PanOffset = TPoint(x - at.x, y - at.y);
        tube.OnPan = true;
        StartSwing(kDropSwing, false);
        if (Chasha* left = Pan("chasha1"))
            left->StartSwing(kDropSwing, true);
    }
    // Truncated: the tube weighs whole units only.
    tube.Mass = static_cast<float>(ReadWhole("puzzle view", tube.GetOwner() ? tube.GetOwner()->GetName() : "",
                                             NamedAttribute(tube.GetId(), "w"), tube.GetValue("w"), kSizeRange));
    tube.SetValue("pick", "false");
    const std::string view = weightView ? "weight" : "weight_new";
    if (quest) {
        quest->SetModel(tube.GetId(), view + "!prob_place");
        quest->PutObj(tube.GetId(), view, "");
    }
    if (right)
        Place(tube, "prob_place", *right);
    return true;
}

bool Chasha::DropWeight(Gira& weight, int x, int y, bool weightView)
{
    Chasha* left = Pan("chasha1");
    if (left && left->GetValue("allow") != "false") {
        // No limit: a pan takes any number of weights.
        left->Weights.emplace_back(&weight);
        const TPoint at = left->GetVisual() ? left->GetVisual()->GetPos() : TPoint();
        weight.PanOffset = TPoint(x - at.x, y - at.y);
        weight.OnPan = true;
        StartSwing(kDropSwing, false);
        if (Chasha* right = Pan("chasha2"))
            right->StartSwing(kDropSwing, true);
    }
    IQuest* quest = owner->GetQuest();
    if (quest) {
        quest->PlaySound("girka");
        quest->PutObj(weight.GetId(), weightView ? "weight" : "weight_new", "");
    }
    if (left)
        Place(weight, std::string("_").append(weight.GetId()).append("_place_left"), *left);
    return true;
}

void Chasha::Place(Gira& weight, const std::string& place, Chasha& pan)
{
    CVisual* look = weight.GetVisual();
    TLayeredImage* picture = owner ? owner->GetPicture() : nullptr;
    const TLayerItem* to = picture ? picture->FindLayer(place) : nullptr;
    const TPoint panAt = pan.GetVisual() ? pan.GetVisual()->GetPos() : TPoint();
    if (look && to) {
        // The weight stands on its place layer, moved as far as the tilt has moved its pan:
        // where the pointer fell on the pan (above it, low in it, at its edge, or while it
        // swings) would leave the weight floating, sunk, hanging off or over another one.
        const TPoint target = to->GetCenter();
        look->SetVector("entity.pos", target.x + (panAt.x - pan.RestPos.x), target.y + (panAt.y - pan.RestPos.y));
        look->level = to->index;
        look->Update(0);
        owner->SortEntities();
    } else if (look) {
        LogErrorOnce("balance %s: no layer %s to place %s", owner ? owner->GetName().c_str() : "", place.c_str(),
                     weight.GetId().c_str());
    }
    const TPoint at = look ? look->GetPos() : TPoint();
    weight.PanOffset = at - panAt;
}

// ---- Gira ----

Gira::Gira(TXmlNode& element, IView* owner, CVisual* visual) : CMiniGameEntity(element, owner, visual)
{
    kind = "GIR";
    Mass = static_cast<float>(ReadNumber("puzzle view", owner ? owner->GetName() : "", NamedAttribute(GetId(), "w"),
                                         GetValue("w"), kSizeRange));
}

bool Gira::OnClick(int x, int y)
{
    // A weight a script took away during this press stands in no view: the press is not its.
    if (!owner || !HitTest(TPoint(x, y)))
        return false;
    if (CBaseEntity* held = owner->GetHandItem())
        return CallScript("Apply", held->GetId(), "");
    if (GetValue("pick") == "false")
        return false;
    bool answer = true;
    if (OnPan) {
        // Back to its place in the scene; its pan lets it go at the next update.
        if (IQuest* quest = owner->GetQuest())
            quest->SetModel(id, owner->GetName() + "!" + id);
        if (auto* left = SafeCast<Chasha>(owner->FindEntity("chasha1")))
            left->StartSwing(kTakeSwing, false);
        if (auto* right = SafeCast<Chasha>(owner->FindEntity("chasha2")))
            right->StartSwing(kTakeSwing, true);
    } else {
        answer = CallScript("Pick", "", "");
    }
    OnPan = false;
    return answer;
}
