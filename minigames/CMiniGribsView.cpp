// The mushroom puzzle: a ring of places, mushrooms carried through the
// quest's hand, lights for the mushrooms that stand between the right two.
#include "minigames/CMiniGribsView.h"

#include <algorithm>
#include <optional>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

namespace {
const char* const kLightAnimator = "effects/showandhide.xml";
const char* const kLightPrefix = "svet_";
const char* const kPlacePrefix = "_zone";
const char* const kGribPrefix = "grib";
// A taken mushroom's light has gone dark at once.
constexpr float kDarkenAtOnce = 2.0f;
// The lights' show and hide animations complete before the puzzle is seen.
constexpr float kSettleTime = 1.0f;
// Random draws are first reduced to 0..9999, then scaled to an index in RandomPlaceIndex.
constexpr int kDrawRange = 10000;
} // namespace

// ---- mushroom ----

CMiniGrib::CMiniGrib(TXmlNode& element, IView* owner_, CVisual* visual_, CVisual* light_, CMiniGribsView* game_)
    : CEntity(element, owner_, visual_), game(game_), light(light_)
{
    kind = "GRIB";
    TLayeredImage* picture = owner ? owner->GetPicture() : nullptr;
    // The light keeps the distance its layer has from the mushroom's own layer in the picture: a
    // lamp at (120, 80) and a mushroom at (100, 100) give the offset (20, -20). If either layer is
    // absent, the offset keeps its default.
    const std::optional<TPoint> lamp = LayerCentre(picture, kLightPrefix + id);
    const std::optional<TPoint> self = LayerCentre(picture, id);
    if (lamp && self)
        lightOffset = TPoint(lamp->x - self->x, lamp->y - self->y);
    PositionLight();
}

// Only the two pointers are compared, so the puzzle is not touched before its owner has been
// confirmed.
CMiniGribsView* CMiniGrib::Game() const { return owner == game ? game : nullptr; }

// Defined here because the header only forward-declares CVisual, and destroying the light's
// unique_ptr needs the complete type.
CMiniGrib::~CMiniGrib() = default;

bool CMiniGrib::OnClick(int x, int y)
{
    if (!HitTest(TPoint(x, y)))
        return false;
    CMiniGribsView* view = Game();
    // A carried mushroom has no place, since Take empties it, so its click is declined here. One
    // that stands somewhere passes the click to its place, so clicking the mushroom or the place
    // below it has the same effect.
    CMiniGribPlace* place = view ? view->FindPlaceOf(this) : nullptr;
    if (!place)
        return false;
    view->ClickPlace(*place);
    return true;
}

void CMiniGrib::Draw()
{
    CEntity::Draw();
    if (draw && light)
        light->Render();
}

void CMiniGrib::Update(float dt)
{
    CEntity::Update(dt);
    if (light)
        light->Update(dt);
}

void CMiniGrib::PositionLight()
{
    if (light && visual) {
        const TPoint at = visual->GetPos();
        light->SetPos(at.x + lightOffset.x, at.y + lightOffset.y);
    }
    // A step of zero length updates the mushroom and its light after the move without letting time
    // pass.
    Update(0);
}

void CMiniGrib::SetLit(bool on)
{
    // TestPlace calls this for every mushroom it tests, changed or not; without this check a lit
    // one would restart its "show" animation at each test.
    if (lit == on)
        return;
    lit = on;
    if (light)
        light->PlayAnimation(on ? "show" : "hide");
    LogEvent("value", "%s.lit = %s", id.c_str(), on ? "true" : "false");
}

// ---- place ----

CMiniGribPlace::CMiniGribPlace(TXmlNode& element, IView* owner_, CVisual* visual_, CMiniGribsView* game_)
    : CEntity(element, owner_, visual_), game(game_)
{
    kind = "PLACE";
}

CMiniGribsView* CMiniGribPlace::Game() const { return owner == game ? game : nullptr; }

bool CMiniGribPlace::OnClick(int x, int y)
{
    if (!HitTest(TPoint(x, y)))
        return false;
    if (CMiniGribsView* view = Game())
        view->ClickPlace(*this);
    return true;
}

void CMiniGribPlace::SetGrib(CMiniGrib* standing)
{
    grib = standing;
    // The pointer and the value change together. An empty place stores an empty string rather than
    // no value, and LinkPlaces relies on that difference to tell a saved place from a fresh one.
    SetValue("grib", standing ? standing->GetId() : std::string());
}

// ---- view ----

CMiniGribsView::CMiniGribsView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "MINIGRIBS";
    // Loading waits for this constructor's body, because a virtual call from the base constructor
    // would not reach this class's CreateEntity. LinkPlaces then needs the entities made, and
    // Arrange needs the mushrooms linked.
    CMiniGame::Load(element);
    LinkPlaces();
    Arrange();
}

CMiniGribsView::~CMiniGribsView() = default;

CView* CreateMiniGribsView(TXmlNode& element, IQuest* quest) { return new CMiniGribsView(element, quest); }

void CMiniGribsView::LinkPlaces()
{
    std::vector<CMiniGrib*> linked;
    const auto claim = [&](CMiniGribPlace& place, const std::string& id) {
        auto* grib = SafeCast<CMiniGrib>(FindEntity(id));
        // A mushroom stands on one place only: a second claim leaves the place empty.
        if (grib && std::find(linked.begin(), linked.end(), grib) != linked.end())
            grib = nullptr;
        place.SetGrib(grib);
        if (grib)
            linked.push_back(grib);
    };
    for (CMiniGribPlace* place : InView(places, *this)) {
        // Neighbours are named by number: a "left" of 2 looks for the entity "_zone2". All
        // entities exist by now, so a place may name one that comes later in the data.
        place->left = SafeCast<CMiniGribPlace>(FindEntity(kPlacePrefix + place->GetValue("left")));
        place->right = SafeCast<CMiniGribPlace>(FindEntity(kPlacePrefix + place->GetValue("right")));
        // A saved game names the mushroom standing here; the data starts
        // every mushroom on the place of its number.
        const bool saved = place->GetValues().count("grib") != 0;
        // A fresh place with content 3 claims "grib3". A saved place with an empty "grib" claims
        // nothing and does not fall back on its content, so it stays free for the mushroom that
        // was in the hand.
        claim(*place, saved ? place->GetValue("grib") : kGribPrefix + place->GetValue("content"));
    }
    // A mushroom no place claims (one saved while in the hand) goes to the first empty place.
    for (const auto& entity : entities)
        if (auto* grib = SafeCast<CMiniGrib>(entity.get()))
            if (std::find(linked.begin(), linked.end(), grib) == linked.end())
                if (CMiniGribPlace* empty = FirstEmptyPlace()) {
                    empty->SetGrib(grib);
                    linked.push_back(grib);
                }
    // The pictures follow the links, whatever positions a save kept.
    for (CMiniGribPlace* place : InView(places, *this))
        if (CMiniGrib* grib = place->GetGrib())
            Stand(*grib, *place);
        else
            LogError("mushroom view %s: no mushroom stands on the place %s", GetName().c_str(),
                     place->GetId().c_str());
}

void CMiniGribsView::Arrange()
{
    shuffling = true;
    if (places.size() < 3) {
        LogError("mushroom view %s: %zu places, three at least are needed: the mushrooms stay as they are",
                 GetName().c_str(), places.size());
    } else if (!IsWon()) {
        // Equal draws use up a turn without a swap, so fewer than twenty swaps may happen.
        for (int i = 0; i < kShuffleSwaps; ++i) {
            const int a = RandomPlaceIndex();
            const int b = RandomPlaceIndex();
            if (a != b)
                SwapPlaces(static_cast<size_t>(b), static_cast<size_t>(a));
        }
        // Runs after the shuffle, which would otherwise scatter the settled mushrooms again. The
        // loop below may still move them, but only when the ring came out solved.
        SettleFirstNeighbours();
        // The puzzle never starts solved, unless no arrangement is unsolved.
        for (int tries = 0; TestAll(); ++tries) {
            if (tries == kUnsolveTries) {
                LogError("mushroom view %s: every arrangement tried is solved: it starts solved", GetName().c_str());
                break;
            }
            const int a = RandomPlaceIndex();
            const int b = RandomPlaceIndex();
            if (a != b)
                SwapPlaces(static_cast<size_t>(b), static_cast<size_t>(a));
        }
    }
    // A solved puzzle keeps the ring it was solved in.
    TestAll();
    shuffling = false;
    // Must follow the last TestAll, which starts the show and hide animations that this step runs
    // through.
    CView::Update(kSettleTime);
    if (EventLogEnabled()) {
        std::string ring;
        for (CMiniGribPlace* place : InView(places, *this))
            ring += " " + (place->GetGrib() ? place->GetGrib()->GetId() : std::string("-"));
        LogEvent("view", "%s mushrooms%s", GetName().c_str(), ring.c_str());
    }
}

// Works on the list order, slots 1 and 2, not on Left() and Right(). If A stands first and wants B
// on its right and C on its left, the list A D B C becomes A B D C for slot 1, then A B C D for
// slot 2.
void CMiniGribsView::SettleFirstNeighbours()
{
    CMiniGrib* first = GribAt(0);
    if (!first)
        return;
    // The two names the first mushroom wants beside it; a name is struck out once placed.
    std::optional<std::string> wanted[2] = {first->GetValue("right"), first->GetValue("left")};
    const auto match = [&wanted](CMiniGrib* grib) -> std::optional<std::string>* {
        if (!grib)
            return nullptr;
        const std::string self = grib->Self();
        for (std::optional<std::string>& name : wanted)
            if (name && *name == self)
                return &name;
        return nullptr;
    };
    for (size_t slot = 1; slot <= 2; ++slot) {
        if (std::optional<std::string>* name = match(GribAt(slot))) {
            // Once struck out, the name no longer matches, so the search for slot 2 cannot pull
            // this mushroom out of slot 1 again.
            name->reset();
            continue;
        }
        for (size_t k = 0; k < places.size(); ++k)
            if (std::optional<std::string>* name = match(GribAt(k))) {
                name->reset();
                SwapPlaces(k, slot);
                break;
            }
    }
}

void CMiniGribsView::Save(TXmlNode& element)
{
    CMiniGame::Save(element);
    // A mushroom in the hand is named by no place, as Take wrote an empty value there. When the
    // save is loaded, LinkPlaces puts it on the first empty place.
    SaveHeldPiece(element);
}

void CMiniGribsView::CreateEntity(TXmlNode& element)
{
    if (element.IsName("GRIB")) {
        const std::string id = element.GetAttribute("id");
        auto* light = new CVisual();
        light->SetLayers(picture);
        light->LoadAnimator(kLightAnimator);
        BindLayerVisual(kLightPrefix + id, "", light);
        MakePuzzleEntity<CMiniGrib>(*this, element, light, this);
    } else if (element.IsName("PLACE")) {
        // The order of the PLACE tags becomes the index that GribAt, SwapPlaces and the shuffle
        // use.
        places.push_back(MakePuzzleEntity<CMiniGribPlace>(*this, element, this));
    }
}

// ---- input ----

bool CMiniGribsView::OnRightMouseDown(int, int) { return false; }

void CMiniGribsView::ClickPlace(CMiniGribPlace& place)
{
    if (!InitFlag)
        return;
    // Three cases: an empty hand takes, a mushroom of this view is put down, and anything else
    // held leaves the puzzle as it is.
    CBaseEntity* held = GetHandItem();
    if (!held)
        Take(place);
    else if (auto* grib = SafeCast<CMiniGrib>(held); grib && grib->GetOwner() == this)
        Put(*grib, place);
}

void CMiniGribsView::Take(CMiniGribPlace& place)
{
    CMiniGrib* grib = place.GetGrib();
    if (!grib || !quest)
        return;
    // The light goes out before the mushroom changes hands. The neighbours are not tested here, so
    // their lights stay as they are until the next Put.
    if (grib->IsLit()) {
        grib->SetLit(false);
        grib->Update(kDarkenAtOnce);
    }
    quest->CatchObj(grib->GetId());
    // Only a mushroom that reached the hand leaves its place.
    if (quest->GetHandItem() == grib)
        place.SetGrib(nullptr);
}

void CMiniGribsView::Put(CMiniGrib& grib, CMiniGribPlace& place)
{
    // With A taken from place 1 and clicked onto place 2 where B stands, B moves to place 1 and A
    // gets place 2. Without an empty place nothing has changed yet, and the held mushroom stays in
    // the hand.
    if (CMiniGrib* standing = place.GetGrib()) {
        CMiniGribPlace* empty = FirstEmptyPlace();
        if (!empty)
            return;
        Stand(*standing, *empty);
        SortEntities();
        if (quest && CursorManager) {
            const std::string cursor = quest->ChooseCursor(standing);
            if (!cursor.empty() && cursor != CursorManager->GetCursorMode())
                CursorManager->SetCursorMode(cursor);
        }
        empty->SetGrib(standing);
        place.SetGrib(nullptr);
    }
    if (quest)
        quest->PutObj(grib.GetId(), GetName(), StandLayer(place, grib));
    place.SetGrib(&grib);
    // The light copies the mushroom's position, so it is set only after PutObj has put the
    // mushroom on its new layer.
    grib.PositionLight();
    if (!shuffling)
        FinishWhenWon(TestAll());
}

void CMiniGribsView::Stand(CMiniGrib& grib, CMiniGribPlace& place)
{
    const std::string layer = StandLayer(place, grib);
    const TLayerItem* item = picture ? picture->FindLayer(layer) : nullptr;
    if (!item) {
        LogErrorOnce("mushroom view %s: no layer %s: the mushroom stays where it is", GetName().c_str(),
                     layer.c_str());
    } else if (CVisual* visual = grib.GetVisual()) {
        const TPoint centre = item->GetCenter();
        visual->SetVector("entity.pos", static_cast<float>(centre.x), static_cast<float>(centre.y));
        // The layer's index becomes the mushroom's depth, which is why Put and SwapPlaces sort the
        // entities after standing a mushroom.
        visual->level = item->index;
    }
    grib.PositionLight();
}

std::string CMiniGribsView::StandLayer(CMiniGribPlace& place, CMiniGrib& grib)
{
    // Each pairing of place and mushroom has a layer of its own: the mushroom "5" on the place
    // with content 3 uses "_grib3_5".
    return "_grib" + place.GetValue("content") + "_" + grib.Self();
}

CMiniGribPlace* CMiniGribsView::FirstEmptyPlace() const
{
    for (CMiniGribPlace* place : InView(places, *this))
        if (!place->GetGrib())
            return place;
    return nullptr;
}

CMiniGribPlace* CMiniGribsView::FindPlaceOf(const CMiniGrib* grib) const
{
    // A null mushroom would match the first empty place, so callers pass a real one.
    for (CMiniGribPlace* place : InView(places, *this))
        if (place->GetGrib() == grib)
            return place;
    return nullptr;
}

bool CMiniGribsView::TestPlace(CMiniGribPlace& place)
{
    CMiniGrib* grib = place.GetGrib();
    if (!grib)
        return false;
    // An empty or missing neighbour place compares as the empty name.
    const auto selfOf = [](CMiniGribPlace* side) {
        CMiniGrib* neighbour = side ? side->GetGrib() : nullptr;
        return neighbour ? neighbour->Self() : std::string();
    };
    const std::string l = selfOf(place.Left()), r = selfOf(place.Right());
    const std::string wantLeft = grib->GetValue("left"), wantRight = grib->GetValue("right");
    // Either direction counts: a mushroom wanting 2 on the left and 4 on the right is also right
    // with 4 on the left and 2 on the right.
    const bool right = (wantLeft == l && wantRight == r) || (wantRight == l && wantLeft == r);
    grib->SetLit(right);
    return right;
}

bool CMiniGribsView::TestAll()
{
    // A place that has left the view is never right.
    const std::vector<CMiniGribPlace*> present = InView(places, *this);
    // An empty ring does not count as solved.
    bool all = !places.empty() && present.size() == places.size();
    // TestPlace stands before the && on purpose: the other way round, the first wrong place would
    // stop the later tests and leave their lights out of date.
    for (CMiniGribPlace* place : present)
        all = TestPlace(*place) && all;
    return all;
}

void CMiniGribsView::SwapPlaces(size_t first, size_t second)
{
    if (first >= places.size() || second >= places.size() || first == second)
        return;
    CMiniGribPlace* one = places[first].In(*this);
    CMiniGribPlace* other = places[second].In(*this);
    if (!one || !other)
        return;
    CMiniGribPlace& a = *one;
    CMiniGribPlace& b = *other;
    CMiniGrib* taken = a.GetGrib();
    CMiniGrib* displaced = b.GetGrib();
    // Only the first place's mushroom is darkened. Other lights may be out of date after a swap,
    // so Arrange ends with TestAll.
    if (taken && taken->IsLit()) {
        taken->SetLit(false);
        taken->Update(kDarkenAtOnce);
    }
    // Both mushrooms were read beforehand, since each SetGrib overwrites what its place held.
    // Either may be null, in which case the swap is a plain move.
    a.SetGrib(displaced);
    b.SetGrib(taken);
    if (taken)
        Stand(*taken, b);
    if (displaced)
        Stand(*displaced, a);
    SortEntities();
}

CMiniGrib* CMiniGribsView::GribAt(size_t index) const
{
    CMiniGribPlace* place = index < places.size() ? places[index].In(*this) : nullptr;
    return place ? place->GetGrib() : nullptr;
}

int CMiniGribsView::RandomPlaceIndex() const
{
    const int n = static_cast<int>(places.size());
    if (n < 2)
        return 0;
    const int r = EngineRand() % kDrawRange;
    // With 6 places, r = 9999 gives 5 * 9999 / 10000 = 4, so the last index, 5, is not drawn. The
    // last place takes part in the arrangement only through SettleFirstNeighbours.
    return (n - 1) * r / kDrawRange;
}

// ---- puzzle ----

bool CMiniGribsView::TakeBackFromHand(CBaseEntity& item)
{
    auto* grib = SafeCast<CMiniGrib>(&item);
    if (!grib)
        return false;
    // A probe (the hint) only asks: the mushroom stays in the hand.
    if (quest && quest->probeMode)
        return true;
    CMiniGribPlace* empty = FirstEmptyPlace();
    if (!empty)
        return false;
    LogEvent("hand", "%s back onto %s", grib->GetId().c_str(), empty->GetId().c_str());
    // The place is empty, so Put moves no other mushroom. It still tests the ring, so giving a
    // mushroom back can finish the puzzle.
    Put(*grib, *empty);
    return true;
}
