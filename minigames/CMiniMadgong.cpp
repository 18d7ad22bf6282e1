// The gong-stone pairs puzzle: click a stone, then its partner; matched pairs
// fall and vanish until "count" pairs are gone.
#include "minigames/CMiniMadgong.h"

#include <algorithm>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "ui/IQuest.h"
#include "scene/entities/CVisual.h"

namespace {
const char* const kFirstAnimator = "effects/madgong1.xml";
const char* const kSecondAnimator = "effects/madgong2.xml";
const char* const kStoneModel = "entity";
const char* const kGlowModel = "blue";
const char* const kGlowShift = "blue_pos.shift";
const char* const kGlowLevel = "blue_trans.mult";
const char* const kPick = "pick";
const char* const kDrop = "drop";
const char* const kFall = "fall";
const char* const kBoard = "doska";
// A press counts on the stone's nearly opaque pixels only.
constexpr int kMinAlpha = 250;

// Pair 3, side 2 gives "buk_3_2". Layers are looked up and stones are named by the same text, so
// OnSkip can find a stone from its numbers alone.
std::string StoneId(int pair, int side) { return "buk_" + std::to_string(pair) + "_" + std::to_string(side); }

CSpriteAnimModel* SpriteOf(CBaseEntity* stone, const char* model)
{
    CVisual* visual = stone ? stone->GetVisual() : nullptr;
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    return animator ? SafeCast<CSpriteAnimModel>(animator->GetModel(model)) : nullptr;
}

// False also when the stone has no visual or no animation, so a stone that cannot animate counts
// as landed and does not hold up CFallEffect::Update.
bool Plays(CBaseEntity* stone)
{
    CVisual* visual = stone ? stone->GetVisual() : nullptr;
    CAnimator::CAnim* anim = visual && visual->GetAnimator() ? visual->GetAnimator()->GetCurrentAnimation() : nullptr;
    return anim && anim->IsPlaying();
}

void Play(CBaseEntity* stone, const char* animation)
{
    if (stone && stone->GetVisual())
        stone->GetVisual()->PlayAnimation(animation);
}

// Draws a sprite once or twice at an opacity (the sprite caps it at 1), then
// gives it its own opacity back.
void DrawAt(CSpriteAnimModel* model, float alpha, int times)
{
    TSprite* sprite = model ? model->GetSprite() : nullptr;
    if (!sprite)
        return;
    const float before = sprite->alpha;
    sprite->SetAlpha(alpha);
    for (int i = 0; i < times; ++i)
        sprite->Draw();
    sprite->SetAlpha(before);
}
} // namespace

// ---- stone ----

CMadgongStone::CMadgongStone(const std::string& stoneId, CMiniMadgong* game_, CVisual* visual_)
    : CEntity(stoneId, game_, visual_), game(game_)
{
    kind = "STONE";
}

// No flag is kept: the name of the running animation is the state. CFallEffect starts "fall" in
// its constructor, so a matched stone refuses presses from that moment.
bool CMadgongStone::IsFalling()
{
    return visual && visual->GetAnimator() && visual->GetAnimator()->GetCurrentAnimationName() == kFall;
}

bool CMadgongStone::OnClick(int x, int y)
{
    if (!game || !game->IsInit() || IsFalling() || !visual || !visual->HitTestAlpha(TPoint(x, y), kMinAlpha))
        return false;
    game->OnStonePicked(*this);
    return true;
}

// ---- fall ----

CFallEffect::CFallEffect(CBaseEntity* first_, CBaseEntity* second_) : first(first_), second(second_)
{
    // Started before the first Update, which takes two stones with no playing animation as a
    // finished fall and removes them.
    Play(first_, kFall);
    Play(second_, kFall);
}

void CFallEffect::Update(float dt)
{
    if (removed)
        return;
    // A stone gone another way (a second fall of the same pair, begun by a
    // skip) leaves nothing to drop: the effect ends instead of waiting for ever.
    if (!first || !second) {
        SetDone();
        return;
    }
    // The longer animation decides: a stone that has landed stays in the view until its partner
    // has landed too.
    if (!Plays(first.GetRaw()) && !Plays(second.GetRaw())) {
        OnFinish();
        SetDone();
    }
    // Held at 0.5 so that 2 * time in Draw rises from 0 to 1 and rests there: after 0.3 s the
    // stones are drawn at 0.6.
    time = std::min(time + dt, kBrightenTime);
}

void CFallEffect::Draw()
{
    if (removed || !first || !second)
        return;
    const float glow = first->GetVisual() && first->GetVisual()->GetAnimator()
                           ? first->GetVisual()->GetAnimator()->GetFloat(kGlowLevel)
                           : 0.0f;
    DrawAt(SpriteOf(first.GetRaw(), kStoneModel), 2 * time, 1);
    DrawAt(SpriteOf(second.GetRaw(), kStoneModel), 2 * time, 1);
    // The glow follows the animator's own level: at time 0.25 and level 0.8 each of the two passes
    // uses 2 * 0.25 * 0.8 = 0.4.
    DrawAt(SpriteOf(first.GetRaw(), kGlowModel), 2 * time * glow, 2);
    DrawAt(SpriteOf(second.GetRaw(), kGlowModel), 2 * time * glow, 2);
}

void CFallEffect::OnFinish()
{
    if (removed || !first || !second)
        return;
    removed = true;
    // A found pair is the game's own doing: a view built again has it back.
    for (CBaseEntity* stone : {first.GetRaw(), second.GetRaw()})
        if (auto* view = SafeCast<CView>(stone->GetOwner()))
            view->RemovePiece(stone);
}

// ---- view ----

CMiniMadgong::CMiniMadgong(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINI_MADGONG";
    count = ReadWhole(*this, element, "count", kCountRange);
    // The stones are made anew at every build and never saved: a game won
    // before this build (its stones fallen) hangs none again.
    const bool won = IsWon();
    if (!won)
        BuildStones();
    SortEntities();
    // OnStonePicked raises found before comparing it with count, so the comparison starts at 1 and
    // a count of 0 is never met; nor is a count of 6 with 4 pairs. A won game is kept out of the
    // second test because it builds no stones.
    if (count <= 0)
        LogError("gong view %s: count %d: no play finishes the game, only a skip", GetName().c_str(), count);
    else if (!won && count > pairs)
        LogError("gong view %s: count %d but %d pairs: no play finishes the game, only a skip", GetName().c_str(),
                 count, pairs);
    LogEvent("view", "%s pairs %d count %d", GetName().c_str(), pairs, count);
}

CMiniMadgong::~CMiniMadgong() = default;

CView* CreateMiniMadgong(TXmlNode& element, IQuest* quest) { return new CMiniMadgong(element, quest); }

void CMiniMadgong::BuildStones()
{
    if (!picture)
        return;
    const TTransientEntities transient;
    // The first number without a side 1 layer ends the search: with layers for 1, 2 and 4, pair 4
    // is not looked for. A pair dropped by continue does not end it, so pairs 1 and 3 may stand
    // without pair 2.
    for (int n = 1; picture->FindLayer(StoneId(n, 1)); ++n) {
        // The coin gives the pair's two stones their two different animators.
        const bool coin = RandomFloat(0, 100) > 50;
        if (!picture->FindLayer(StoneId(n, 2))) {
            LogError("gong view %s: pair %d has no layer %s: the pair is left out", GetName().c_str(), n,
                     StoneId(n, 2).c_str());
            continue;
        }
        if (!BuildStone(StoneId(n, 1), n, coin))
            continue;
        if (!BuildStone(StoneId(n, 2), n, !coin)) {
            // The first stone already hangs in the view; alone it could never be matched, so it is
            // taken out again.
            RemoveEntity(FindEntity(StoneId(n, 1)));
            continue;
        }
        ++pairs;
    }
}

bool CMiniMadgong::BuildStone(const std::string& stoneId, int pair, bool madeFirst)
{
    const TLayerItem* stone = picture->FindLayer(stoneId);
    const TLayerItem* glow = picture->FindLayer(stoneId + "_s");
    if (!glow)
        glow = picture->FindLayer(stoneId + "_S");
    if (!stone || !glow) {
        LogError("gong view %s: the stone %s has no glow layer %s_s: the pair is left out", GetName().c_str(),
                 stoneId.c_str(), stoneId.c_str());
        return false;
    }
    auto* visual = new CVisual();
    visual->SetLayers(picture);
    visual->LoadAnimator(madeFirst ? kFirstAnimator : kSecondAnimator);
    if (CAnimator* animator = visual->GetAnimator())
        if (auto* blue = SafeCast<CSpriteAnimModel>(animator->GetModel(kGlowModel)))
            ApplyLayer(*glow, *blue);
    // The shift is the glow's centre measured from the stone's: a glow at (120, 90) and a stone at
    // (100, 80) give (20, 10).
    const TPoint g = glow->GetCenter(), f = stone->GetCenter();
    visual->SetVector(kGlowShift, static_cast<float>(g.x - f.x), static_cast<float>(g.y - f.y));
    BindLayerVisual(stoneId, "", visual);
    auto* entity = new CMadgongStone(stoneId, this, visual);
    entity->SetValue("pair", std::to_string(pair));
    AdoptPuzzleEntity(*this, *entity, nullptr);
    return true;
}

// ---- input ----

void CMiniMadgong::OnStonePicked(CMadgongStone& stone)
{
    // A selected stone that has left the view is selected no more.
    CBaseEntity* before = selected.In(*this);
    if (!before) {
        selected = &stone;
        Play(&stone, kPick);
        return;
    }
    // Must come before the pair test: a stone has its own pair number and would otherwise fall as
    // its own partner.
    if (before == &stone)
        return;
    if (before->GetValue("pair") == stone.GetValue("pair")) {
        Play(&stone, kPick);
        AddEffect(new CFallEffect(before, &stone), true);
        ++found;
        LogEvent("view", "%s: pair %s falls (%d of %d)", GetName().c_str(), stone.GetValue("pair").c_str(), found,
                 count);
        // The falling stones stay in the view until the effect ends, so selected.In would still
        // return this one and the next click would be compared with it.
        selected = nullptr;
        FinishWhenWon(found == count);
        return;
    }
    // A mismatch costs no extra click: after a stone of pair 1 and then one of pair 2, the latter
    // is selected and its partner completes the pair.
    Play(before, kDrop);
    Play(&stone, kPick);
    selected = &stone;
}

CMadgongStone* CMiniMadgong::GetSelected() const { return SafeCast<CMadgongStone>(selected.In(*this)); }

// ---- puzzle ----

bool CMiniMadgong::Finish()
{
    const bool done = CMiniGame::Finish();
    if (done && quest)
        quest->SetValue(kBoard, "pick", "true");
    return done;
}

bool CMiniMadgong::OnSkip()
{
    // Pairs already gone are passed over. One still falling gets a second effect; whichever
    // removes the stones first, the other finds its pointers empty and ends. found is not raised
    // here, so Finish is called directly instead of through the count.
    for (int n = 1; n <= count; ++n) {
        CBaseEntity* a = FindEntity(StoneId(n, 1));
        CBaseEntity* b = FindEntity(StoneId(n, 2));
        if (a && b)
            AddEffect(new CFallEffect(a, b), true);
    }
    Finish();
    return false;
}
