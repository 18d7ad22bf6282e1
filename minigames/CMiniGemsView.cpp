// The gem puzzle: gems travel along curved ways to free neighbouring places
// of a small track until each stands on its destination.
#include "minigames/CMiniGemsView.h"

#include <algorithm>
#include <cmath>

#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

namespace {
// Builds a small graph of places joined by next, prev and alt links, and sends clicked gems along
// Bezier ways between them. Loading creates the pieces first and then resolves the links, puts
// gems on their places and gives the ways their end points. A click picks a free neighbour, marks
// the view busy and starts a journey that the gem's own Update carries out. On arrival the gem
// frees the view for the next click and checks its destination, which may complete the game. The
// occupied flags of the places are the shared state that keeps two gems off one place.
const char* const kMoveSound = "sound/15_hall_new/kamen_mini_move";
const char* const kShadowSuffix = "_t";
const char* const kGlowSuffix = "_lighten";
} // namespace

// ---- gem ----

CMiniGemEntity::CMiniGemEntity(TXmlNode& element, IView* owner_, CVisual* visual_, CVisual* shadow_, CVisual* glow_)
    : CMiniGameEntity(element, owner_, visual_), startPlace(element.GetAttribute("start_place")),
      destPlace(element.GetAttribute("dest_place")), shadow(shadow_), glow(glow_)
{
    kind = "MINIGEM";
}

CMiniGemEntity::~CMiniGemEntity() = default;

// Gives null when the gem has no gem view as owner, for instance after it was taken out; callers
// test for that.
CMiniGemsView* CMiniGemEntity::Game() const { return SafeCast<CMiniGemsView>(owner); }

void CMiniGemEntity::Draw()
{
    // Shadow and glow are drawn before the gem, so they lie beneath it, and not until the game has
    // started.
    if (CMiniGemsView* game = Game(); game && game->IsInit()) {
        if (shadow)
            shadow->Render();
        if (glow)
            glow->Render();
    }
    CEntity::Draw();
}

void CMiniGemEntity::Update(float dt)
{
    CEntity::Update(dt);
    if (shadow)
        shadow->Update(dt);
    if (glow)
        glow->Update(dt);
    if (!moving)
        return;
    time += dt;
    if (time >= kJourneyTime) {
        time = kJourneyTime;
        moving = false;
        // The view is freed before the destination check, so it is no longer busy if that check
        // completes the game.
        if (CMiniGemsView* game = Game())
            game->SetBusy(false);
        CheckDestination();
    }
    TVec2 at;
    // Also runs on the arriving step: with the time cut to kJourneyTime the parameter is exactly 1
    // and the gem ends on the curve's end point.
    CubicBezierPoint(at, curve, time / kJourneyTime);
    MoveTo(at);
}

void CMiniGemEntity::MoveTo(const TVec2& point)
{
    for (CVisual* v : {visual.get(), shadow.get(), glow.get()})
        if (v)
            v->SetVector("entity.pos", point.x, point.y);
}

// The old place is released and the new one taken at departure, not on arrival, so the flags
// already show the coming arrangement. The gem may keep a plain pointer to the place because the
// view owns the places on the heap and their addresses do not change.
void CMiniGemEntity::StartJourney(const BezierCurve& way, GemPlace& target)
{
    curve = way;
    time = 0;
    moving = true;
    if (place)
        place->occupied = false;
    place = &target;
    target.occupied = true;
}

void CMiniGemEntity::CheckDestination()
{
    // Its place is the view's: a gem that has left the view is on none.
    CMiniGemsView* game = Game();
    if (!game)
        return;
    const bool there = HeadsForDestination();
    // Glow, log line and win check follow a change only; a move between two other places does
    // nothing here.
    if (there == atDestination)
        return;
    atDestination = there;
    if (glow)
        glow->SetFloat("entity.trans", there ? 1.0f : 0.0f);
    LogEvent("value", "%s.at_destination = %s", id.c_str(), there ? "true" : "false");
    if (there)
        game->CheckWin();
}

// ---- view ----

CMiniGemsView::CMiniGemsView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIGEMSVIEW";
    CMiniGemsView::Load(element);
    if (InitFlag)
        CMiniGemsView::Init();
    // Gems that begin on their destination get their glow here, as no journey will end there to
    // light it.
    for (CMiniGemEntity* gem : InView(gems, *this))
        gem->CheckDestination();
    if (EventLogEnabled()) {
        std::string standing;
        for (CMiniGemEntity* gem : InView(gems, *this))
            standing += " " + gem->GetId() + ":" + (gem->place ? gem->place->id : std::string("-"));
        LogEvent("view", "%s gems%s", GetName().c_str(), standing.c_str());
    }
}

CMiniGemsView::~CMiniGemsView() = default;

CView* CreateMiniGemsView(TXmlNode& element, IQuest* quest) { return new CMiniGemsView(element, quest); }

void CMiniGemsView::Load(TXmlNode& element)
{
    CMiniGame::Load(element);
    // Links name places by id and may point to one that comes later in the element, so they are
    // resolved after everything is loaded.
    LinkPlaces();
    SortEntities();
}

void CMiniGemsView::LinkPlaces()
{
    // An empty id means that there is no neighbour and gives null quietly; an unknown id gives
    // null too, but is logged.
    const auto resolve = [this](GemPlace& place, const std::string& id, const char* side) -> GemPlace* {
        if (id.empty())
            return nullptr;
        GemPlace* found = FindPlace(id);
        if (!found)
            LogError("gem view %s: the place %s names no place %s as its %s: that way is closed", GetName().c_str(),
                     place.id.c_str(), id.c_str(), side);
        return found;
    };
    for (auto& [id, place] : places) {
        place->next = resolve(*place, place->nextId, "next");
        place->prev = resolve(*place, place->prevId, "prev");
        place->alt = resolve(*place, place->altId, "alt");
    }
    for (CMiniGemEntity* gem : InView(gems, *this)) {
        // A solved puzzle shows every gem on its destination.
        GemPlace* onto = IsWon() ? FindPlace(gem->destPlace) : nullptr;
        // In a won game, a gem whose destination is missing or already taken falls back to its
        // start place.
        if (!onto || onto->occupied)
            onto = FindPlace(gem->startPlace);
        if (!onto || onto->occupied) {
            LogError("gem view %s: the gem %s has no free start place %s: it cannot move", GetName().c_str(),
                     gem->GetId().c_str(), gem->startPlace.c_str());
            // With no place ClickGem finds no target, so the gem stays where its layer puts it.
            gem->place = nullptr;
            continue;
        }
        gem->place = onto;
        gem->MoveTo(TVec2(onto->x, onto->y));
        onto->occupied = true;
    }
    // A way's ends come from its places, so just the two control points are read from its element.
    for (auto& [ends, way] : ways) {
        if (const GemPlace* p1 = FindPlace(way->p1))
            way->start = TVec2(p1->x, p1->y);
        if (const GemPlace* p2 = FindPlace(way->p2))
            way->end = TVec2(p2->x, p2->y);
    }
}

void CMiniGemsView::CreateEntity(TXmlNode& element)
{
    const std::string id = element.GetAttribute("id");
    if (element.IsName("PLACE")) {
        // The first place with an id is kept. Replacing it would destroy an object that others may
        // point to.
        if (places.count(id)) {
            LogError("gem view %s: a second place %s is left out", GetName().c_str(), id.c_str());
            return;
        }
        auto place = std::make_unique<GemPlace>();
        place->id = id;
        place->nextId = element.GetAttribute("next");
        place->prevId = element.GetAttribute("prev");
        place->altId = element.GetAttribute("alt");
        // The place's point is where a visual bound to its layer stands.
        const std::unique_ptr<CVisual> marker(NewLayerVisual(id));
        const TVec2 at = marker->GetVector("entity.pos");
        place->x = at.x;
        place->y = at.y;
        places.emplace(id, std::move(place));
    } else if (element.IsName("WAY")) {
        auto way = std::make_unique<GemWay>();
        way->p1 = element.GetAttribute("p1");
        way->p2 = element.GetAttribute("p2");
        const auto number = [&](const char* key) {
            return static_cast<float>(ReadNumber(*this, element, key, kCoordinateRange));
        };
        way->control1 = TVec2(number("p1x"), number("p1y"));
        way->control2 = TVec2(number("p2x"), number("p2y"));
        // The key is copied from the way before the assignment takes it over. Unlike places and
        // gems, a later way with the same ends replaces the earlier one.
        ways[{way->p1, way->p2}] = std::move(way);
    } else if (element.IsName("MINIGEM")) {
        if (gems.count(id)) {
            LogError("gem view %s: a second gem %s is left out", GetName().c_str(), id.c_str());
            return;
        }
        CVisual* shadow = NewLayerVisual(id + kShadowSuffix);
        CVisual* glow = NewLayerVisual(id + kGlowSuffix);
        // Starts invisible; CheckDestination turns it up when the gem stands on its destination.
        glow->SetFloat("entity.trans", 0);
        gems[id] = MakePuzzleEntity<CMiniGemEntity>(*this, element, shadow, glow);
    }
}

// ---- input ----

bool CMiniGemsView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    const std::vector<CMiniGemEntity*> present = InView(gems, *this);
    // A gem that left the view on its way never ends its journey.
    if (busy && std::none_of(present.begin(), present.end(), [](CMiniGemEntity* gem) { return gem->IsMoving(); }))
        busy = false;
    if (!InitFlag || DoneFlag || busy)
        return true;
    for (CMiniGemEntity* gem : present)
        if (gem->HitTest(TPoint(x, y))) {
            // Only the first gem hit takes the click; without the break, overlapping gems could
            // start two journeys at once.
            ClickGem(*gem);
            break;
        }
    return true;
}

void CMiniGemsView::ClickGem(CMiniGemEntity& gem)
{
    // Kept before the journey starts, because StartJourney changes gem.place and the log line
    // below still needs the old one.
    GemPlace* from = gem.place;
    GemPlace* target = from ? ChooseTarget(*from) : nullptr;
    if (!target)
        return;
    busy = true;
    gem.StartJourney(FindCurve(*from, *target), *target);
    // The journey that takes the last gem onto its destination wins: its travel cannot lose it.
    if (EveryGem(&CMiniGemEntity::HeadsForDestination))
        DecideWin();
    LogEvent("view", "%s: %s goes from %s to %s", GetName().c_str(), gem.GetId().c_str(), from->id.c_str(),
             target->id.c_str());
    if (quest)
        quest->PlaySound(kMoveSound);
}

// The order of choice is next, prev, alt: with next taken and prev free the gem goes to prev even
// if alt is free too. Null means that it cannot move.
GemPlace* CMiniGemsView::ChooseTarget(const GemPlace& from)
{
    // A missing neighbour counts as an occupied one.
    if (from.next && !from.next->occupied)
        return from.next;
    if (!from.prev || from.prev->occupied)
        return from.alt && !from.alt->occupied ? from.alt : nullptr;
    return from.prev;
}

BezierCurve CMiniGemsView::FindCurve(const GemPlace& from, const GemPlace& to) const
{
    if (auto it = ways.find({from.id, to.id}); it != ways.end()) {
        const GemWay& w = *it->second;
        return BezierCurve{w.start, w.control1, w.control2, w.end};
    }
    // A way stored for the opposite direction is run backwards. Ends and control points are both
    // exchanged, which gives the same curve; exchanging the ends alone would bend it differently.
    if (auto it = ways.find({to.id, from.id}); it != ways.end()) {
        const GemWay& w = *it->second;
        return BezierCurve{w.end, w.control2, w.control1, w.start};
    }
    LogErrorOnce("gem view %s: no way between %s and %s: the gem goes straight", GetName().c_str(), from.id.c_str(),
                 to.id.c_str());
    // Doubled end points make a straight line with a gentle start and stop.
    const TVec2 a(from.x, from.y), b(to.x, to.y);
    return BezierCurve{a, a, b, b};
}

// Tests for gems that have arrived, whereas ClickGem tests where they are heading: the win is
// decided at departure but completed after the last journey.
void CMiniGemsView::CheckWin() { FinishWhenWon(EveryGem(&CMiniGemEntity::AtDestination)); }

// The empty case is refused explicitly, since all_of is true for an empty range and a view without
// gems would count as won.
bool CMiniGemsView::EveryGem(bool (CMiniGemEntity::*test)() const) const
{
    // A gem that has left the view never reaches its destination.
    if (gems.empty() || !AllInView(gems, *this))
        return false;
    const std::vector<CMiniGemEntity*> present = InView(gems, *this);
    return std::all_of(present.begin(), present.end(), [test](const CMiniGemEntity* gem) { return (gem->*test)(); });
}

GemPlace* CMiniGemsView::FindPlace(const std::string& id) { return FindIn(places, id); }

// ---- puzzle ----

void CMiniGemsView::Init()
{
    CMiniGame::Init();
    // Makes the gems drawable at the start of the game, the point from which Draw also shows their
    // shadows and glows.
    for (CMiniGemEntity* gem : InView(gems, *this))
        gem->SetValue("draw", "true");
}
