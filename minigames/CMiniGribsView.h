#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CEntity.h"
#include "views/CMiniGame.h"

class CMiniGribsView;
class CVisual;

// A mushroom of the mushroom puzzle ("GRIB"): it names ("self") itself and
// ("left", "right") the two mushrooms that must stand beside it; its light
// ("svet_" + id) shows while they do. Owned by the view's entity list, or by
// the quest's hand while the player carries it.
class CMiniGrib : public CEntity {
    QM_CLASS(CMiniGrib, CEntity)
public:
    // Takes both visuals over.
    CMiniGrib(TXmlNode& element, IView* owner, CVisual* visual, CVisual* light, CMiniGribsView* game);
    ~CMiniGrib() override;

    // A hit clicks the place the mushroom stands on; false when none holds it.
    bool OnClick(int x, int y) override;
    // The mushroom, then its light.
    void Draw() override;
    void Update(float dt) override;

    // The light onto the mushroom: its whole position plus the light's offset.
    void PositionLight();
    // Lights up ("show") or goes dark ("hide"); nothing when already so.
    void SetLit(bool on);
    bool IsLit() const { return lit; }
    CVisual* GetLight() const { return light.get(); }
    std::string Self() { return GetValue("self"); }

private:
    // Its puzzle while it belongs to it (on a place or in the hand), else null.
    CMiniGribsView* Game() const;

    CMiniGribsView* game;
    std::unique_ptr<CVisual> light;
    bool lit = false;
    TPoint lightOffset;
};

// A place of the ring ("PLACE", id "_zone" + its number "content"): the
// mushroom standing on it and the places beside it ("left", "right"). Its
// value "grib" names the mushroom standing on it, so that a saved game gives
// every mushroom back its place.
class CMiniGribPlace : public CEntity {
    QM_CLASS(CMiniGribPlace, CEntity)
public:
    CMiniGribPlace(TXmlNode& element, IView* owner, CVisual* visual, CMiniGribsView* game);

    // A hit clicks the place.
    bool OnClick(int x, int y) override;

    // The mushroom standing here while it belongs to the view (or the view's hand).
    CMiniGrib* GetGrib() const { return owner ? grib.In(*owner) : nullptr; }
    // The mushroom standing here (null: empty), also written into the value "grib".
    void SetGrib(CMiniGrib* standing);
    // The places beside it while they stand in the view.
    CMiniGribPlace* Left() const { return owner ? left.In(*owner) : nullptr; }
    CMiniGribPlace* Right() const { return owner ? right.In(*owner) : nullptr; }

    TPiece<CMiniGribPlace> left, right;

private:
    // Its puzzle while it stands in it, else null.
    CMiniGribsView* Game() const;

    CMiniGribsView* game;
    TPiece<CMiniGrib> grib;
};

// The mushroom puzzle ("MINIGRIBS"): a ring of places, one mushroom on each.
// A click takes a mushroom into the quest's hand; a click on another place
// puts it there, and the mushroom standing there moves to the empty place.
// A mushroom whose neighbours are the two it names (either way round) lights
// up; when all are lit the puzzle is solved. Every construction of an
// unsolved puzzle shuffles the mushrooms anew, never into a solved ring.
class CMiniGribsView : public CMiniGame {
    QM_CLASS(CMiniGribsView, CMiniGame)
public:
    CMiniGribsView(TXmlNode& element, IQuest* quest);
    ~CMiniGribsView() override;

    // ---- view ----
    // The puzzle, then a mushroom the hand holds.
    void Save(TXmlNode& element) override;
    // GRIB and PLACE; other tags make nothing.
    void CreateEntity(TXmlNode& element) override;
    // False, and the mushroom stays in the hand.
    bool OnRightMouseDown(int x, int y) override;

    // ---- puzzle ----
    // A mushroom of this view given back by the quest goes onto the empty place.
    bool TakeBackFromHand(CBaseEntity& item) override;

    // A click on a place (only once the puzzle is started): takes its
    // mushroom with an empty hand, puts a held mushroom there.
    void ClickPlace(CMiniGribPlace& place);
    // The neighbour test of a place, which also lights or darkens its mushroom.
    bool TestPlace(CMiniGribPlace& place);
    // Tests every place (every light brought up to date); true when all are right.
    bool TestAll();
    // Exchanges the mushrooms of two places of the list as two clicks would
    // (the first place's mushroom goes dark), without the hand.
    void SwapPlaces(size_t first, size_t second);
    // A place index drawn as the arrangement draws it: 0 .. count − 2.
    int RandomPlaceIndex() const;
    CMiniGribPlace* FindPlaceOf(const CMiniGrib* grib) const;
    // The places standing in the view.
    std::vector<CMiniGribPlace*> GetPlaces() const { return InView(places, *this); }
    bool IsShuffling() const { return shuffling; }

    // The arrangement's random swaps before the first place's neighbours are settled.
    static constexpr int kShuffleSwaps = 20;
    // Draws allowed to leave a solved ring before the puzzle gives up (data
    // in which every arrangement is solved, such as a ring of three).
    static constexpr int kUnsolveTries = 1000;

private:
    // Every place's mushroom and neighbours, each mushroom stood on its place.
    void LinkPlaces();
    // The shuffle at construction; the lights then show every place's test.
    void Arrange();
    // The first place gets the two mushrooms its mushroom names beside it.
    void SettleFirstNeighbours();
    // With an empty hand: the place's mushroom goes into the hand.
    void Take(CMiniGribPlace& place);
    // The held mushroom onto the place; the one standing there to the first empty place.
    void Put(CMiniGrib& grib, CMiniGribPlace& place);
    // The mushroom's picture and light onto its layer on that place.
    void Stand(CMiniGrib& grib, CMiniGribPlace& place);
    CMiniGribPlace* FirstEmptyPlace() const;
    // The layer where a mushroom stands on a place: "_grib" + content + "_" + self.
    static std::string StandLayer(CMiniGribPlace& place, CMiniGrib& grib);

    // The mushroom of the place at that index of the list, null when none or the place has gone.
    CMiniGrib* GribAt(size_t index) const;

    std::vector<TPiece<CMiniGribPlace>> places;
    bool shuffling = false;
};
