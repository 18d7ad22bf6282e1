#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/util/TSafePointer.h"
#include "scene/IView.h"

class CEntity;
class CSpriteAnimModel;
class CVisual;
struct TLayerItem;

// A passage of a view to another view: the entity whose click leads there.
struct SViewPath {
    std::string name;    // the view it leads to
    std::string source;  // the id of the entity that opens it
};

// The view read from a VIEW element (or from the element an earlier save
// wrote in its place): its properties, rectangle, background, links, script,
// intro animator, flags and entities (made by its entity factory). It offers
// the mouse to its entities from the topmost down, chooses the cursor, says
// something when an item was applied in the wrong place, runs the probes
// behind the hints and the saved navigation flags, and writes itself back
// into an element. The quest's view factory makes it; the hidden-object view
// and the puzzle views derive from it.
class CView : public IView {
    QM_CLASS(CView, IView)
public:
    CView(TXmlNode& element, IQuest* quest);
    // Tells the quest the view is gone.
    ~CView() override;

    // ---- window ----
    // The held item goes back.
    bool OnRightMouseDown(int x, int y) override;
    // One press per frame, offered to the entities from the topmost down until
    // one takes it; a blocker under the point ends the search. A refused apply
    // sends a caught item back and makes the quest say a remark.
    bool OnMouseDown(int x, int y) override;
    // True only for a "base" view: a close-up lets the release pass on.
    bool OnMouseUp(int x, int y) override;
    // The held item follows the mouse; active entities get their hover test,
    // topmost first, and the first one hit chooses the cursor.
    bool OnMouseMove(int x, int y) override;
    // A view that takes no moves (a won puzzle) hears a press as a view
    // without its pieces would: the HUD bar, then the entities of its own
    // description (a reward to take, a remark); the puzzle's handler does not.
    bool OnPreMouseDown(int x, int y) override;
    // IView's update, then the hover is dropped when the mouse left the view,
    // and the intro animator gives way to the background once it has played.
    void Update(float dt) override;
    bool IsAtRest(TRestWake& wake) const override;

    // ---- view ----
    void AddEffect(CBaseEffect* effect, bool local) override;
    // The entity factory: makes the entity of an element and appends it
    // (unsorted); tags it does not know make nothing.
    void CreateEntity(TXmlNode& element) override;
    void Load(TXmlNode& element) override;
    std::string GetKind() override { return kind; }
    // Runs Pick and Apply probes for the saved navigation flags.
    void Save(TXmlNode& element) override;
    CBaseEntity* GetHandItem() override;
    // The script's "OnOpen"; the hover is reset for the mouse where it is.
    void OnOpen() override;
    // A close-up stops its animations; the script's "OnClose"; the main view
    // under it gets the hover again; the local effects are cut short and deleted.
    void OnClose() override;
    bool ShowPickHint(bool all) override;
    bool ShowApplyHint(const std::string& itemId, bool all) override;
    // Makes the entities that the picture's layer names ask for, once: the
    // property "first_create" records that they were made.
    virtual void CreateLayerEntities();
    // Something is left for the player here (a puzzle in progress, or an entity to take).
    virtual bool HasPickable();
    // False once a puzzle's win is decided: its pieces take no more presses.
    // A plain view always takes moves.
    virtual bool TakesMoves() const { return true; }
    // One of the puzzle's pieces: an entity its own build made (SettlePieces),
    // not one of the plain entities of its description nor one a script
    // brought in later.
    virtual bool IsPiece(const CBaseEntity& entity) const;
    // Some entity of the view would take the item.
    virtual bool HasApplyTarget(const std::string& itemId);

    // ---- pieces that left (CViewPieces.cpp) ----
    // The view factory's last step for a puzzle view: every entity the built
    // view holds is one of its pieces from now on (but for those CView::Load
    // made), and a piece that had left the view before the save it was built
    // from (a "LEFT" child of element) leaves again at once, so the puzzle
    // holds it as gone, as the saved view did. A record naming no piece of
    // the view, or an entity CView::Load made, is said and dropped.
    void SettlePieces(TXmlNode& element);
    // A piece the puzzle takes away by its own rules (a pair found): it
    // leaves the view at its next update, and unlike a piece taken away by a
    // script it does not count as gone when the view is built again.
    void RemovePiece(CBaseEntity* entity);

    // Deletes the held item (clearing the hand) or removes the entity from the view.
    void DeleteEntity(CBaseEntity* entity);
    // The idle sparkle on something the player could take.
    void ShowStarHint();
    // False when the entity's box lies inside the box of a blocker drawn above it.
    bool NotHiddenByBlocker(CBaseEntity* entity, const std::vector<CBaseEntity*>& blockers);
    // Captures the view and lets the dizziness effect swim over it.
    void StartDizzy();
    // Centres the background of a close-up of size w x h.
    void CenterBackground(int w, int h);

    // Gives a visual the picture, level, position and size of a named layer:
    // "asset!layer" takes the layer from that picture of the quest (the icon
    // sheet when the quest has no such picture).
    void BindLayerVisual(const std::string& layerName, const std::string& modelName, CVisual* visual);
    // A new visual over the view's picture, with a fresh animator, bound to
    // the layer of that name as BindLayerVisual binds it. Never null: without
    // the layer the visual stays empty. The caller owns it.
    CVisual* NewLayerVisual(const std::string& layerName);
    // The puzzles' "level" rule: when the element's "level" names a layer of
    // the picture, the visual's level becomes that layer's index and its
    // sub-level the whole part of the number in "sub_level". False (nothing
    // changed) when "level" is empty or names no layer.
    bool ApplyLayerLevel(CVisual& visual, TXmlNode& element);
    const std::vector<std::string>& GetLinkedViews() const { return linkedViews; }
    const std::vector<std::string>& GetApplyIds() const { return applyIds; }
    const std::vector<SViewPath>& GetPaths() const { return paths; }
    // The model "background" of the view animator; null without a background.
    CSpriteAnimModel* GetBackgroundModel() const { return background; }
    CBaseEntity* GetHoveredEntity() const { return hoveredEntity.GetRaw(); }
    void ForgetHover() override { DropHover(); }
    void RefreshHover() override;
    // After pieces moved under a still pointer: the view's own move handler
    // at the last point the mouse was seen, so that what lies there now takes
    // the hover and its lit look, and what left it loses them.
    void RefreshPieceHover() { OnMouseMove(lastMouseX, lastMouseY); }
    // The quest is deleting itself: the view no longer reports to it.
    void ForgetQuest() { quest = nullptr; }

protected:
    // Calls a hook the view's script defines and writes it into the event log.
    void RunHook(const std::string& name);
    // The loading of a puzzle that keeps its own state element: every child,
    // in document order, is offered to CreateEntity, a "MINI" child being
    // copied into state first; then the elements the "LEFT" children hold are
    // offered (their pieces leave again once the view is built); then the
    // entities are sorted.
    void LoadWithState(TXmlNode& element, TXmlNode& state);
    // Writes a copy of the state element as a child "MINI" of element, when
    // the state came from a "MINI" child (a puzzle that never had one writes
    // none); then one "LEFT" child per piece that has left the view.
    void SaveState(TXmlNode& state, TXmlNode& element);

    // A point of the view on the screen (the camera applied, then the view's offset).
    TPoint ScreenPoint(int x, int y) const;
    // Releases the hovered entity (its hover flag cleared).
    void DropHover();
    // Weak pointers to the entities: bottom first, or topmost first. Scripts
    // run while walking may remove entities or change the list: a walk holds
    // the snapshot it was given, whatever is taken after.
    class TEntitySnapshot {
    public:
        using TList = std::vector<TSafePointer<CBaseEntity*>>;
        explicit TEntitySnapshot(std::shared_ptr<const TList> list) : list(std::move(list)) {}
        TList::const_iterator begin() const { return list->begin(); }
        TList::const_iterator end() const { return list->end(); }

    private:
        std::shared_ptr<const TList> list;
    };
    TEntitySnapshot EntitySnapshot(bool topFirst) const;

    std::string kind = "VIEW";
    std::vector<std::string> linkedViews;
    std::vector<std::string> applyIds;
    std::vector<SViewPath> paths;
    CSpriteAnimModel* background = nullptr;  // owned by the view animator
    TSafePointer<CBaseEntity*> hoveredEntity;

private:
    // ---- loading (CView.cpp) ----
    void ReadLinks(TXmlNode& links);
    // The view script from a SCRIPT child's content.
    void ReadScript(const std::string& content);
    void ReadAnimator(TXmlNode& animatorElement);
    void BuildBackground();
    // The intro animator has played: only the background stays.
    void EndIntroWhenPlayed();
    // Save's last part: a child per persistent entity, those handed back while saving included.
    void SaveEntities(TXmlNode& element);

    // ---- layer-name entities (CViewLayers.cpp) ----
    // The entity that one marker row asks for on a layer; name is the layer
    // name without the markers met so far.
    // ids: those FindEntity finds, kept up to date with the entity made.
    void MakeLayerEntity(const std::string& tag, const std::string& marker, const std::string& animatorFile,
                         const std::string& name, const TLayerItem& layer, std::unordered_set<std::string>& ids);
    // The sway pivot and strength of a tree, then its animation "start".
    void SwayPlant(CEntity& plant, const TLayerItem& tree);

    // ---- entity factory (CViewFactory.cpp) ----
    // Each maker appends the entity it made and answers its visual (null: none).
    CVisual* MakeAnimEntity(TXmlNode& element, const std::string& id);
    CVisual* MakeOwnVisualEntity(TXmlNode& element, const std::string& id);
    CVisual* MakeSkyEntity(TXmlNode& element, const std::string& id);
    CVisual* MakeShadowEntity(TXmlNode& element, const std::string& id);
    CVisual* MakeSceneryEntity(TXmlNode& element, const std::string& id);
    CVisual* MakeBugEntity(TXmlNode& element, const std::string& id);
    CVisual* MakeElementEntity(TXmlNode& element, const std::string& id);
    // The visual of an ENTITY-group element.
    std::unique_ptr<CVisual> ReadEntityVisual(TXmlNode& element, const std::string& id);
    void ReadVisualElement(TXmlNode& visualElement, CVisual& visual);
    // The script text of an entity: the prefix with myId and myView unless it
    // names myId already, and its one-state holder.
    void GiveScript(CEntity& entity, const std::string& text);
    // What the factory does with every ENTITY-group entity it appended: effect, animation, fast forward.
    void FinishEntity(CEntity& entity);
    // The layer named by "defModel" (else the id); null, with a message, when the picture lacks it.
    const TLayerItem* RequiredLayer(const std::string& layerName, const char* tag);

    // ---- the record of the pieces that left (CViewPieces.cpp) ----
    // Offers a child of the view's element to CreateEntity; one that made an
    // entity is kept under its id, to be written back should its piece leave.
    // A "LEFT" child is read with ReadLeftPiece.
    void MakePiece(TXmlNode& child);
    // A "LEFT" child: its id has left the view; with make, the element the
    // child holds is kept for MakeLeftPieces when it has the child's id and
    // no record of that id was read, nor a piece of that id made, before.
    void ReadLeftPiece(TXmlNode& left, bool make);
    // Once every other child is made: each element kept by ReadLeftPiece
    // makes its piece again, unless a child made a piece of its id after all
    // or it is no piece of its own (IsOwnPiece).
    void MakeLeftPieces();
    // The element a record holds describes a piece of this view that stands
    // nowhere else: the view's picture has its layer (named by its "defModel"
    // or its id), no other piece stands on that layer (places: the layers of
    // the pieces made, with their ids), and nothing inside it names an entity
    // the view holds. A copy of a standing piece under a new id (an edit, or
    // a content update that renamed the piece) is not: made, it would double
    // that piece or what it brings along.
    bool IsOwnPiece(TXmlNode& copy, const std::multimap<std::string, std::string>& places);
    // An entity of that id stands in the view.
    bool HoldsPiece(const std::string& id) const;
    // One "LEFT" child (attribute "id") per piece that has left the view,
    // holding a copy of the element the piece was made from when there is one.
    void SaveLeftPieces(TXmlNode& element);

    // The ids of the entities the built puzzle view held (SettlePieces), but
    // for those its own Load made.
    std::set<std::string> pieceIds;
    // The ids of the entities CView::Load made.
    std::set<std::string> loadedIds;
    // The ids of the pieces that left before the save the view was built from.
    std::set<std::string> leftPieces;
    // Copies of the view's children that made a piece, by the child's id.
    std::map<std::string, std::unique_ptr<TXmlNode>> pieceElements;
    // The elements the records read so far hold, until MakeLeftPieces.
    std::vector<std::unique_ptr<TXmlNode>> leftCopies;

    // The last snapshot of each order (bottom first, topmost first), given
    // again while the list holds the same entities in the same order: a
    // puzzle walks it on every mouse move, and a new one registers a weak
    // pointer with every entity and takes it back after the walk.
    mutable std::shared_ptr<const TEntitySnapshot::TList> snapshots[2];

    // ---- input (CViewInput.cpp) ----
    // The hovered entity is let go: the mouse left the view, another view pops
    // up over it, the cursor shows "arrow_down" or the mouse is over the panel.
    bool HoverLost();
    // The remark for an item applied where it does not fit.
    void SayWrongApply(const std::string& target);

    // ---- hints and probes (CViewHints.cpp) ----
    std::vector<CBaseEntity*> CollectBlockers() const;
    // The entity's script function answered true to a probe, and the quest
    // finds the action it recorded still useful.
    bool UsefulProbe(CBaseEntity* entity, const std::string& function, const std::string& argument);
    // The entities that the filter accepts, in list order (those a probe ended left out).
    std::vector<CEntity*> Candidates(const std::function<bool(CEntity&)>& accepts);
    std::vector<CEntity*> PickCandidates();
    std::vector<CEntity*> ApplyCandidates(const std::string& itemId);
    // "Pick" when the entity's pick is not "false" and that answers true, else "Apply".
    bool ProbeOpens(CBaseEntity* entity);
    // The flask refills after a hint; quickly when the probe only pointed to another view.
    void RefillFlask(bool quick);
};

// Writes the attributes and children of an element into a new one (a node
// written as a child cannot take a whole image at once).
void CopyElementInto(TXmlNode& from, TXmlNode& into);
// True when the view is a puzzle that was started and is not solved yet:
// never for the kinds "VIEW", "LIFT" and "HOG" or while "active" is "false".
bool IsLoadedViewPending(IView* view);
// The script that the ANIM entity "lian" of the view "statuya" runs instead of its own.
extern const char* const kLianScript;
