// The food-chain puzzle: animal statues exchanged two at a time until every
// arrow runs from an eater to what it eats; then a closing show.
#include "minigames/CMiniFoodChainView.h"

#include <algorithm>
#include <cmath>

#include "animation/CHighlight.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "minigames/MiniGameUtil.h"
#include "minigames/MiniGames.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

namespace {
// Builds statues, places and arrows from XML elements and runs the puzzle from the first click to
// the end of the closing show. Clicking a second statue starts both moving and rewrites the place
// records at once; each arrival calls back into the view, which judges the arrows from those
// records and finishes when they are right. The ending is then driven by Update: a timeline lights
// groups of arrows, after which the recorded pictures slide along a curve. Solving or skipping
// glides the statues to their layout positions instead, and the end of that glide either opens the
// show or finishes at once.
const char* const kSwapSound = "vitraj";
const char* const kDragonfly = "dragonfly";
constexpr float kGlowLevel = 0.3f;
constexpr float kGlowFade = 0.2f;
// Change of brightness per second: a dark arrow is fully lit after 1/4 second, a fully lit one is
// dark after 1/3 second.
constexpr float kBrighten = 4;
constexpr float kDim = 3;

// Callers pass a piece's visual unchecked; the null test lets a piece without a picture go through
// moves, glides and the slide without effect.
void SetPosition(CVisual* visual, const TVec2& at)
{
    if (visual)
        visual->SetVector("entity.pos", at.x, at.y);
}
} // namespace

// slideRecords keeps this order. RunClosing names the same six ids by hand when it sets their
// levels, so an id changed here has to be changed there too.
const char* const CMiniFoodChainView::kSlideIds[6] = {"flamingo", "1", "butterfly", "5", "crishca", "crishca_ten"};

// ---- statue ----

CMiniFoodChainStatueEntity::CMiniFoodChainStatueEntity(TXmlNode& element, IView* owner, CVisual* visual)
    : CMiniGameEntity(element, owner, visual), highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade))
{
    kind = "STATUE";
    startSlot = element.GetAttribute("start_slot");
    eat1 = element.GetAttribute("eat1");
    eat2 = element.GetAttribute("eat2");
    eat3 = element.GetAttribute("eat3");
    // The ids above are read first because a statue without a visual still counts when arrows are
    // judged; it just cannot be hit or hovered.
    if (!visual)
        return;
    // The visual borrows the highlight. The statue keeps ownership through its unique_ptr and
    // steps it in its own Update.
    visual->AttachHighlight(highlight.get());
    SetCenter(static_cast<float>(ReadWhole(*owner, element, "cent_x", kCoordinateRange)),
              static_cast<float>(ReadWhole(*owner, element, "cent_y", kCoordinateRange)));
    visual->level = kLevel;
}

// Defined here because the header only declares CHighlight, and the unique_ptr needs the full type
// to destroy it.
CMiniFoodChainStatueEntity::~CMiniFoodChainStatueEntity() = default;

// The cast is unchecked and relies on the owner being a food-chain view, as it is for statues
// built by CreateEntity. A statue out of its view has no owner, so Update tests the owner first;
// the other uses are reached from the view's loops over statues still present.
CMiniFoodChainView* CMiniFoodChainStatueEntity::View() const { return static_cast<CMiniFoodChainView*>(owner); }

TVec2 CMiniFoodChainStatueEntity::GetPosition() const { return visual ? visual->GetVector("entity.pos") : TVec2(); }

bool CMiniFoodChainStatueEntity::IsHit(const TPoint& point)
{
    return !View()->IsDone() && visual && visual->HitTestBox(point);
}

// The selected statue is left out because Select already holds its highlight on, and the mouse
// must not drive the same highlight.
bool CMiniFoodChainStatueEntity::OnViewHover(const TPoint& point)
{
    if (View()->IsDone() || View()->GetSelected() == this)
        return false;
    return FollowHover(*highlight, hovered, visual && visual->HitTestBox(point));
}

// An empty place passes an empty id, and an animal with fewer than three foods can have empty eat
// fields. Without the first test these would match, and an arrow to an empty place would count as
// right.
bool CMiniFoodChainStatueEntity::Eats(const std::string& id) const
{
    return !id.empty() && (id == eat1 || id == eat2 || id == eat3);
}

// Overwrites the state, so it must not be called on a moving statue: losing kMoving would stop the
// move in Update, and the arrival would never be reported.
void CMiniFoodChainStatueEntity::Select(bool on)
{
    state = on ? kSelected : kResting;
    highlight->SetLit(on);
}

void CMiniFoodChainStatueEntity::StartMove(const TVec2& from, const TVec2& to)
{
    highlight->SetLit(false);
    state = kMoving;
    moveTime = 0;
    // Doubling the end points keeps the path straight and makes it start and stop gently. The
    // share covered at time t is 3t² - 2t³: about 16% after a quarter second, 50% after half a
    // second.
    moveCurve = {from, from, to, to};
}

// At 0 the statue is on glideStart, at 1 on layoutPos, so Solve or PlayEnding must have stored
// glideStart before.
void CMiniFoodChainStatueEntity::SetGlide(float t)
{
    TVec2 at;
    LerpPoint(at, glideStart, layoutPos, t);
    SetPosition(visual.get(), at);
}

void CMiniFoodChainStatueEntity::PlaceOnStartSlot()
{
    // Has to be read before the statue is moved below: the layer's position is the solved
    // arrangement that the glide returns to. A second call would take the start place for the
    // layout.
    layoutPos = GetPosition();
    CMiniFoodChainPlaceEntity* place = FindIn(View()->GetPlaces(), startSlot);
    // On this way out currentPlace stays empty and no place records the statue. It can still be
    // exchanged, and its partner then takes over the empty place name.
    if (!place || !place->GetVisual()) {
        LogError("food chain %s: statue %s has no start place \"%s\": it stays where its layer puts it",
                 View()->GetName().c_str(), id.c_str(), startSlot.c_str());
        return;
    }
    SetPosition(visual.get(), place->GetVisual()->GetVector("entity.pos"));
    // The place's record and the statue's currentPlace mirror each other; Handle updates both, and
    // the arrows are judged from the place's side.
    place->statue = id;
    currentPlace = startSlot;
}

void CMiniFoodChainStatueEntity::Update(float dt)
{
    if (state == kMoving) {
        moveTime += dt;
        TVec2 at;
        // Time is cut to 1 and the end point set directly, so a long frame cannot carry the statue
        // past its target.
        if (moveTime >= 1) {
            moveTime = 1;
            state = kResting;
            if (visual)
                visual->level = kLevel;
            SetPosition(visual.get(), moveCurve.p3);
            hovered = false;
            // A statue taken out of its view on the way arrives in none.
            if (owner) {
                // The level has just gone back to the resting one, so the entities are sorted
                // again before the view is told.
                owner->SortEntities();
                View()->OnStatueArrived();
            }
        } else {
            CubicBezierPoint(at, moveCurve, moveTime);
            SetPosition(visual.get(), at);
        }
    }
    CEntity::Update(dt);
    highlight->Update(dt);
}

// ---- place ----

CMiniFoodChainPlaceEntity::CMiniFoodChainPlaceEntity(TXmlNode& element, IView* owner, CVisual* visual)
    : CMiniGameEntity(element, owner, visual)
{
    kind = "PLACE";
    if (visual)
        visual->level = kLevel;
}

// ---- arrow ----

CMiniFoodChainArrowEntity::CMiniFoodChainArrowEntity(TXmlNode& element, IView* owner, CVisual* visual,
                                                     CVisual* extra)
    : CMiniGameEntity(element, owner, visual), second(extra), secondDrawn(extra != nullptr)
{
    kind = "ARROW";
    src = element.GetAttribute("src");
    dest = element.GetAttribute("dest");
    if (visual)
        visual->level = kLevel;
    // Starts both pictures invisible, in step with the initial brightness of 0.
    SetTrans(0);
}

CMiniFoodChainArrowEntity::~CMiniFoodChainArrowEntity() = default;

void CMiniFoodChainArrowEntity::SetTrans(float trans)
{
    if (visual)
        visual->SetFloat("entity.trans", trans);
    if (second && secondDrawn)
        second->SetFloat("entity.trans", trans);
}

// Light and Darken each clear the other's flag, so an arrow never does both. Lighting an arrow
// that is already full is harmless: the next Update cuts it back to 1 and clears the flag.
void CMiniFoodChainArrowEntity::Light()
{
    brightening = true;
    dimming = false;
}

void CMiniFoodChainArrowEntity::Darken()
{
    dimming = true;
    brightening = false;
}

// A change of direction goes on from the present brightness: an arrow darkened when half lit needs
// 0.5 / 3, about 0.17 seconds, to go out. The second picture belongs to the arrow, so Update and
// Draw have to pass the calls on to it.
void CMiniFoodChainArrowEntity::Update(float dt)
{
    if (brightening) {
        brightness += kBrighten * dt;
        if (brightness >= 1) {
            brightness = 1;
            brightening = false;
        }
        SetTrans(brightness);
    }
    if (dimming) {
        brightness -= kDim * dt;
        if (brightness <= 0) {
            brightness = 0;
            dimming = false;
        }
        SetTrans(brightness);
    }
    CEntity::Update(dt);
    if (second)
        second->Update(dt);
}

void CMiniFoodChainArrowEntity::Draw()
{
    CEntity::Draw();
    if (second && secondDrawn)
        second->Render();
}

// ---- view ----

CMiniFoodChainView::CMiniFoodChainView(TXmlNode& element, IQuest* quest)
    : CMiniGame(element, quest), slideCurve{{0, 0}, {0, 0}, {kSlideX, kSlideY}, {kSlideX, kSlideY}}
{
    kind = "MINIFOODCHAIN";
    // The steps below depend on this order: loading fills the maps, the slide records need the
    // entities, Init judges arrows by the place records, and the ending uses all of these.
    CMiniGame::Load(element);
    std::string missing;
    for (const char* slideId : kSlideIds) {
        CBaseEntity* entity = FindEntity(slideId);
        CVisual* visual = entity ? entity->GetVisual() : nullptr;
        if (!visual) {
            missing += std::string(" ") + slideId;
            continue;
        }
        // The six pictures are saved with their place: a finished game's
        // ending, replayed at every build, leaves them where the save put
        // them (sliding them again would carry them off the view).
        if (DoneFlag)
            continue;
        const TVec2 at = visual->GetVector("entity.pos");
        slideRecords.push_back({TSafePointer<CBaseEntity*>(entity), at.x, at.y});
    }
    if (!missing.empty())
        LogError("food chain %s: the closing slide goes without:%s", GetName().c_str(), missing.c_str());
    if (arrows.empty())
        LogError("food chain %s: no arrows: the chain can never be right", GetName().c_str());
    // Has to come before Init, since until then no place records a statue and each arrow would be
    // judged wrong.
    for (CMiniFoodChainStatueEntity* statue : InView(statues, *this))
        statue->PlaceOnStartSlot();
    if (InitFlag)
        Init();
    if (DoneFlag)
        PlayEnding(true);
}

// Pieces are filed by id and refer to each other by name. The names are looked up when arrows are
// judged, so the elements may come in any order.
void CMiniFoodChainView::CreateEntity(TXmlNode& element)
{
    const std::string& tag = element.GetName();
    if (tag == "STATUE") {
        auto* statue = MakePuzzleEntity<CMiniFoodChainStatueEntity>(*this, element);
        statues[statue->GetId()] = statue;
    } else if (tag == "PLACE") {
        auto* place = MakePuzzleEntity<CMiniFoodChainPlaceEntity>(*this, element);
        places[place->GetId()] = place;
    } else if (tag == "ARROW") {
        CVisual* extra =
            element.GetAttribute("add") == "true" ? NewLayerVisual(element.GetAttribute("id") + "_a") : nullptr;
        auto* arrow = MakePuzzleEntity<CMiniFoodChainArrowEntity>(*this, element, extra);
        arrows[arrow->GetId()] = arrow;
    } else if (tag == "POINTER") {
        // A time that is no number would never come due and hold the show for ever.
        const float time = static_cast<float>(ReadNumber(*this, element, "time", kTimeRange));
        // Pointers with an equal time share one entry: two elements at time 2 add their ids to one
        // list, and all of them light together. The copy below takes the merged list.
        std::vector<std::string>& ids = timeline[time];
        TXmlNode* child = nullptr;
        while (element.NextChild(&child))
            ids.push_back(child->GetAttribute("id"));
        pointers[time] = ids;
    }
}

void CMiniFoodChainView::Save(TXmlNode& element)
{
    CMiniGame::Save(element);
    for (const auto& [time, ids] : pointers)
        if (TXmlNode* pointer = element.AddChild("POINTER")) {
            // Nine significant digits bring a float back exactly, so a saved time reads back as
            // the same map key.
            pointer->AddAttribute("time", Format("%.9g", static_cast<double>(time)));
            for (const std::string& id : ids)
                if (TXmlNode* p = pointer->AddChild("P"))
                    p->AddAttribute("id", id);
            pointer->Flush();
        }
}

void CMiniFoodChainView::Init()
{
    CMiniGame::Init();
    if (CBaseEntity* dragonfly = FindEntity(kDragonfly))
        dragonfly->SetValue("draw", "true");
    else
        LogErrorOnce("food chain %s: no entity \"%s\" to show", GetName().c_str(), kDragonfly);
    // A won chain's arrows belong to its ending: a script starting it again
    // (its close-up opened again during the closing show) does not judge
    // them anew (after a skip the places keep the statues they had).
    if (!IsWon())
        CheckArrows();
}

bool CMiniFoodChainView::Playable() const { return InitFlag && !glideRunning && movingCount == 0 && !DoneFlag; }

bool CMiniFoodChainView::IsRightLink(const CMiniFoodChainArrowEntity& arrow) const
{
    // Each gap in the data gives a wrong link, not an error: an unknown place, no statue on src,
    // or none on dest.
    const CMiniFoodChainPlaceEntity* from = FindIn(places, arrow.src);
    const CMiniFoodChainPlaceEntity* to = FindIn(places, arrow.dest);
    if (!from || !to)
        return false;
    // A place keeps the id of a statue that has since left the view, so the eater's owner is
    // tested as well.
    CMiniFoodChainStatueEntity* eater = FindIn(statues, from->statue);
    return eater && eater->GetOwner() == this && eater->Eats(to->statue);
}

void CMiniFoodChainView::CheckArrows()
{
    // An arrow that has left the view is never lit.
    bool allRight = !arrows.empty() && AllInView(arrows, *this);
    // The loop does not stop at the first wrong arrow, because each arrow present has to be told
    // to light or darken.
    for (CMiniFoodChainArrowEntity* arrow : InView(arrows, *this)) {
        if (IsRightLink(*arrow)) {
            arrow->Light();
        } else {
            arrow->Darken();
            allRight = false;
        }
    }
    if (allRight)
        Finish();
}

void CMiniFoodChainView::HideArrowExtras()
{
    for (CMiniFoodChainArrowEntity* arrow : InView(arrows, *this))
        arrow->HideExtra();
}

void CMiniFoodChainView::OnStatueArrived()
{
    // Handle sets the count to 2 and each of the two statues takes one off; clicks are accepted
    // again at 0.
    --movingCount;
    CheckArrows();
}

bool CMiniFoodChainView::OnMouseDown(int x, int y)
{
    CView::OnMouseDown(x, y);
    // A statue that left the view on its way never arrives.
    const std::vector<CMiniFoodChainStatueEntity*> present = InView(statues, *this);
    if (std::none_of(present.begin(), present.end(),
                     [](auto* statue) { return statue->state == CMiniFoodChainStatueEntity::kMoving; }))
        movingCount = 0;
    if (!Playable())
        return true;
    const TPoint point(x, y);
    for (CMiniFoodChainStatueEntity* statue : present)
        if (statue->IsHit(point))
            Handle(*statue);
    return true;
}

void CMiniFoodChainView::Handle(CMiniFoodChainStatueEntity& statue)
{
    // A selected statue that has left the view is selected no more.
    if (!selected || selected.GetRaw()->GetOwner() != this) {
        selected = &statue;
        statue.Select(true);
        return;
    }
    if (selected == &statue) {
        selected = nullptr;
        statue.Select(false);
        return;
    }
    CMiniFoodChainStatueEntity& other = *selected.GetRaw();
    // Positions come from the statues themselves, not their places, so a statue that found no
    // start place can be exchanged too.
    const TVec2 a = other.GetPosition(), b = statue.GetPosition();
    other.StartMove(a, b);
    statue.StartMove(b, a);
    if (quest)
        quest->PlaySound(kSwapSound);
    // Lifts both above the resting statues while they travel; the sort below puts this into
    // effect, and the arrival takes it back.
    for (CMiniFoodChainStatueEntity* moved : {&other, &statue})
        if (CVisual* visual = moved->GetVisual())
            visual->level = CMiniFoodChainStatueEntity::kMovingLevel;
    // Each place records the statue now coming onto it.
    std::swap(other.currentPlace, statue.currentPlace);
    // With one statue on place p and the clicked one on q, the swap gives the clicked one p and
    // the other q; p then records the clicked statue and q the other.
    if (CMiniFoodChainPlaceEntity* place = FindIn(places, statue.currentPlace))
        place->statue = statue.GetId();
    if (CMiniFoodChainPlaceEntity* place = FindIn(places, other.currentPlace))
        place->statue = other.GetId();
    selected = nullptr;
    SortEntities();
    movingCount = 2;
    LogEvent("view", "%s: %s and %s change places", GetName().c_str(), other.GetId().c_str(), statue.GetId().c_str());
}

bool CMiniFoodChainView::OnMouseMove(int x, int y)
{
    CView::OnMouseMove(x, y);
    if (Playable())
        for (CMiniFoodChainStatueEntity* statue : InView(statues, *this))
            statue->OnViewHover(TPoint(x, y));
    return true;
}

void CMiniFoodChainView::Update(float dt)
{
    CView::Update(dt);
    // The glide runs first, so one that ends in this frame lets the closing show begin in the same
    // frame.
    RunGlide(dt);
    RunClosing(dt);
}

void CMiniFoodChainView::RunGlide(float dt)
{
    if (!glideRunning)
        return;
    glideTime += dt;
    const bool ended = glideTime > 1;
    // Cutting the time to 1 makes the last step land exactly on the layout positions.
    if (ended)
        glideTime = 1;
    for (CMiniFoodChainStatueEntity* statue : InView(statues, *this))
        statue->SetGlide(glideTime);
    if (!ended)
        return;
    glideRunning = false;
    // The glide moves pictures and leaves the place records as they were, so the arrows are lit
    // outright instead of being judged.
    for (CMiniFoodChainArrowEntity* arrow : InView(arrows, *this))
        arrow->Light();
    if (skipped)
        Finish();
    else
        closingRunning = true;
}

void CMiniFoodChainView::SetLevel(const std::string& id, int level)
{
    CBaseEntity* entity = FindEntity(id);
    if (CVisual* visual = entity ? entity->GetVisual() : nullptr)
        visual->level = level;
}

// One clock serves two phases. With timeline entries at 1 and 2.5, arrows change just after each
// of those times, then the clock restarts and the slide takes one more second. With no entries the
// slide begins at once.
void CMiniFoodChainView::RunClosing(float dt)
{
    if (!closingRunning)
        return;
    closingTime += dt;
    if (!timeline.empty()) {
        const auto first = timeline.begin();
        if (first->first < closingTime) {
            // Darkening all and then lighting the listed ones causes no flicker: an arrow in both
            // the old and the new group has its dimming flag cleared before its next Update.
            for (CMiniFoodChainArrowEntity* arrow : InView(arrows, *this))
                arrow->Darken();
            for (const std::string& id : first->second)
                if (CMiniFoodChainArrowEntity* arrow = FindIn(arrows, id))
                    arrow->Light();
            // Erased only after its ids are used, since they live in the entry itself.
            timeline.erase(first);
            if (timeline.empty()) {
                // The last entry has fired: the pictures get the levels for the slide, which take
                // effect through the sort, and the clock returns to 0 for the slide's own second.
                SetLevel("crishca", 7);
                SetLevel("crishca_ten", 7);
                SetLevel("flamingo", 9);
                SetLevel("butterfly", 9);
                SetLevel("1", 8);
                SetLevel("5", 8);
                SortEntities();
                closingTime = 0;
            }
        }
        if (!timeline.empty())
            return;
    }
    const bool ended = closingTime >= 1;
    if (ended)
        closingTime = 1;
    TVec2 offset;
    CubicBezierPoint(offset, slideCurve, closingTime);
    // Each position is the recorded start plus the whole offset, not a step added to the last one,
    // so rounding does not pile up. Halfway through the offset is (-25, -30), at the end (-50,
    // -60).
    for (const FoodChainSlideRecord& record : slideRecords)
        if (CBaseEntity* entity = record.entity.GetRaw())
            SetPosition(entity->GetVisual(), TVec2(record.x + offset.x, record.y + offset.y));
    if (!ended)
        return;
    closingRunning = false;
    HideArrowExtras();
    glideRunning = false;
    Finish();
}

void CMiniFoodChainView::Solve()
{
    // The glide starts from wherever each statue is now; one already on its layout position simply
    // stays there.
    glideRunning = true;
    for (CMiniFoodChainStatueEntity* statue : InView(statues, *this))
        statue->glideStart = statue->GetPosition();
}

bool CMiniFoodChainView::OnSkip()
{
    // Read by RunGlide when the glide ends: it makes the game finish there instead of opening the
    // closing show.
    skipped = true;
    Solve();
    return false;
}

bool CMiniFoodChainView::PlayEnding(bool fastForward)
{
    // The burst is over (or was cut short): a glide still to come leads into
    // the closing show, not into a second finish.
    skipped = false;
    // For a game loaded as done the constructor recorded no pictures, so nothing is held here and
    // the slide moves nothing.
    for (const FoodChainSlideRecord& record : slideRecords)
        if (CBaseEntity* entity = record.entity.GetRaw())
            HoldForEnding(*entity);
    if (fastForward) {
        SolveAtOnce();
        return true;
    }
    // The show is started directly, without a glide before it.
    closingRunning = true;
    for (CMiniFoodChainStatueEntity* statue : InView(statues, *this))
        statue->glideStart = statue->GetPosition();
    return true;
}

CView* CreateMiniFoodChainView(TXmlNode& element, IQuest* quest) { return new CMiniFoodChainView(element, quest); }
