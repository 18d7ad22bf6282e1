#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/entities/CEntity.h"

class CAnimVisual;
class CDynamicObject;
class CHighlight;
class IQuest;
class TTexture;

// An entity that plays named animations of its visual (mesh-animated dynamic
// objects, the model "anim") and tells its script "OnComplete" when one ends.
// While it plays it may carry other entities (an item put into a machine),
// which it owns until it gives them back; it glows when the mouse is over it,
// and keeps its play state in its values ("animation", "loop", "finished",
// "oncomplete_done", "reverse", "speed") so that a saved game resumes it.
// Only CComplexAnimEntity is made; it keeps this behaviour for mesh visuals.
class CAnimEntity : public CEntity {
    QM_CLASS(CAnimEntity, CEntity)
public:
    CAnimEntity(const std::string& id, IView* owner, CVisual* visual);
    // The attached entities die with it.
    ~CAnimEntity() override;

    // Refused while blocked by the tutorial or while a one-shot animation
    // plays without "allow_break".
    bool OnClick(int x, int y) override;
    bool OnHover(int a, int b, int x, int y) override;
    void Update(float dt) override;
    // A one-shot animation counts as done in the saved game; attached
    // entities go back first.
    void Save(TXmlNode& element) override;
    void ShowShine(bool show) override;

    virtual bool IsAnimating();
    virtual void BeginAnimation();
    virtual void PlayAnimation(const std::string& name);
    virtual void StopLoop(bool finish);
    virtual void OnAnimationFinished();
    virtual void FinishNow();
    virtual void ReverseAnimation(const std::string& name);
    virtual void LoadLight(TXmlNode& element);
    virtual void RestoreAnimation();
    virtual bool CanBreak();
    // Takes the entity over (out of the hand or its view) until the animation ends.
    virtual void AttachEntity(CBaseEntity* entity);
    // Gives every attached entity back: the one from the hand into the hand
    // (and, with pushBack, on to its place), the others into their views.
    virtual void ReleaseAttached(bool pushBack);
    // The picture of the entity (or of its mesh objects of that name) drawn
    // into the shared render texture "buffer": the texture, the drawn
    // rectangle from (0, 0) and where its centre was in the view.
    virtual void RenderSnapshot(TSafePointer<TTexture*>& texture, TRect& rect, TVec2& centre,
                                const std::string& objectName);

    bool IsPlaying() const { return playing; }
    // The attached entity of that id, null when none.
    CBaseEntity* FindAttached(const std::string& attachedId) const;
    size_t AttachedCount() const { return attached.size(); }
    CHighlight* GetHighlight() const { return highlight.get(); }
    const TRect& GetAnimBounds() const { return bounds; }
    // The visual's dynamic object "anim", null without one.
    CDynamicObject* GetAnimModel() const { return AnimModel(); }

protected:
    CAnimVisual* AnimVisual() const;
    // The visual's dynamic object "anim", null without one.
    CDynamicObject* AnimModel() const;
    // Stores an entity that was already taken out of its list.
    void KeepAttached(std::unique_ptr<CBaseEntity> entity, IView* view);
    // The bounds of every mesh object of "anim" ((0,0,0,0) without it).
    void TakeBounds();
    // Writes the attached entities into an ENTRY child, when there are any.
    void SaveAttached(TXmlNode& element);
    void SetHighlight(std::unique_ptr<CHighlight> light);
    // The glow of the element's max_light, incr and decr (each fade 0.5 s when empty).
    std::unique_ptr<CHighlight> NewHighlight(TXmlNode& element) const;

    IQuest* quest = nullptr;
    bool playing = false;
    bool hovered = false;
    TRect bounds;

private:
    struct SAttached {
        std::unique_ptr<CBaseEntity> entity;
        TSafePointer<IView*> view;  // where it goes back to
    };
    std::map<std::string, SAttached> attached;
    // The attached entity that was the held item (not owned here; it is in attached).
    CBaseEntity* fromHand = nullptr;
    std::unique_ptr<CHighlight> highlight;
};
