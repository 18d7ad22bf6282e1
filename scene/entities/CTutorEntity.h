#pragma once
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/effects/CBaseEffect.h"
#include "scene/entities/CBaseEntity.h"
#include "ui/dialogs/TDialog.h"

class CSpriteAnimModel;
class CText;
class CTutorEntity;
class IView;
class TLuaStatePool;
class TXmlNode;

// A pointer arrow of a tutorial state, bobbing towards a spot: placed at a
// point, or beside an entity's box on the side its angle names. It belongs to
// the tutor until it is attached to its entity, whose child effects then
// update, draw and delete it.
class CTutorArrow : public CBaseEffect {
    QM_CLASS(CTutorArrow, CBaseEffect)
public:
    static constexpr const char* kFile = "dialogs/tutorial/arrow.xml";

    // Placed: angle in degrees, at (x, y).
    CTutorArrow(float angle, float x, float y);
    // Beside the entity attach, on the side of the angle text ("90" left,
    // "-90" right, "180" above, "0" below), moved by (dx, dy). valid is false
    // when the entity is not there (or is not a scene entity with a visual).
    CTutorArrow(const std::string& attach, const std::string& angleText, float dx, float dy);

    void Draw() override;
    void Update(float dt) override;
    const char* GetLogName() const override { return "CTutorArrow"; }

    // The HUD bar's sprite model of that name becomes the spot (null when the bar or the model is missing).
    void SetInterface(const std::string& name);
    // The place of that name in the quest's current panel becomes the spot;
    // the arrow follows it while the strip scrolls and the panel slides.
    void SetPanel(const std::string& name);
    // Starts the animation unless it is the current one.
    void PlayAnimation(const std::string& name);
    // The entity's child effects own the arrow from now on.
    void AttachTo(CBaseEntity* entity);
    bool IsHideFinished() const;
    // Waiting for this arrow can end: its "hide" has finished.
    bool IsTakenDown() const { return IsHideFinished(); }
    std::string GetAnimation() const { return animator.GetCurrentAnimationName(); }
    TVec2 GetPos() const;
    CAnimator& GetAnimator() { return animator; }
    // The tutor watches its arrows: the entity they are attached to may delete them first.
    TSafeRegistry& GetSafeRegistry() { return safeRegistry; }

    std::string arrowId;
    std::string attachId;
    bool overall = false;
    bool attached = false;
    bool valid = true;

private:
    void Construct(float angleDegrees);

    TSafeRegistry safeRegistry;
    CAnimator animator;
    CSpriteAnimModel* interfaceModel = nullptr;
    // The panel place pointed at; "" for none.
    std::string panelPlace;
    float width = 0, height = 0;
    float dx = 0, dy = 0;
};

// A clickable area of a tutorial state with a little script of its own.
struct TTutorArea {
    TTutorArea();
    ~TTutorArea();
    int left = 0, top = 0, right = 0, bottom = 0;
    std::unique_ptr<TLuaStatePool> pool;
    CSpriteAnimModel* interfaceModel = nullptr;
};

// The explanation window of a tutorial state: a plate with a caption and a
// "skip" text over the whole canvas. Clicks pass through it to the scene; a
// click on "skip" switches the tutorial off for the player for good.
class CTutorWindow : public TDialog {
public:
    static constexpr const char* kFolder = "dialogs/tutorial/";
    static constexpr uint32_t kLightGreen = 0xFFD3E8B1u;
    static constexpr uint32_t kDarkGreen = 0xFFABC089u;

    CTutorWindow(CTutorEntity* tutor, const std::string& label, int x, int y);
    ~CTutorWindow() override;

    void Draw() override;
    void Update(float dt) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    bool IsHideFinished();
    void ShowAnimation(const std::string& name);
    const TRect& GetSkipRect() const { return skipRect; }
    const TRect& GetPlateRect() const { return plateRect; }
    bool IsSkipHovered() const { return skipHover; }
    CTutorEntity* GetTutor() const { return tutor; }

private:
    CTutorEntity* tutor;
    CText* skipText = nullptr;
    bool skipHover = false;
    TRect skipRect;
    TRect plateRect;
};

// The open tutorial window, null when none.
extern CTutorWindow* CurrentTutorWindow;

// The tutorial: an invisible entity ("TUTOR") of a view running a machine of
// states. A state shows arrows, clickable areas with scripts and at most one
// window; scripts move on by setting the value "state", hide an arrow by
// setting its id, and block an entity by setting its id to "blocked".
class CTutorEntity : public CBaseEntity {
public:
    // The take-down waits for the "hide" animations at most this long.
    static constexpr float kMaxTakeDown = 5.0f;

    CTutorEntity(TXmlNode& element, IView* view);
    ~CTutorEntity() override;

    bool OnClick(int, int) override { return false; }
    void Update(float dt) override;
    int GetLevel() override { return 1000; }
    int GetSubLevel() override { return 0; }
    void SetValue(const std::string& key, const std::string& value) override;
    std::string GetValue(const std::string& key) override;
    void Save(TXmlNode& element) override;

    // True while a tutorial window is open and its tutor's value for id is "blocked".
    static bool IsBlocked(const std::string& id);

    void EnterState(const std::string& name);
    void HideAll();
    void ClearState();
    void DrawOverallArrows();
    // A click the window saw (canvas point); handled on the following update.
    void ReportClick(int x, int y);

    // Null when none (or when its parent deleted it with itself).
    CTutorWindow* GetWindow() const;
    // The arrows of the state that are still there.
    std::vector<CTutorArrow*> GetArrows() const;
    const std::string& GetPendingState() const { return pendingState; }
    int GetAreaCount() const { return static_cast<int>(areas.size()); }
    // The window's take-down was asked for (a new state, an empty one, or skip).
    bool IsTakingDown() const { return takeDown; }

private:
    void EnterArrow(TXmlNode& node);
    void EnterArea(TXmlNode& node);
    bool ArrowsTakenDown() const;
    void Switch(float dt);

    bool loading = false;
    // Watched: the quest window owns it as a child and may delete it first.
    TSafePointer<TWindow*> windowRef;
    // Watched: once attached, an arrow belongs to its entity, which may delete it
    // (an item picked into the inventory drops its effects).
    std::vector<TSafePointer<CTutorArrow*>> arrows;
    // The arrows not attached yet: the tutor owns them until then.
    std::vector<std::unique_ptr<CTutorArrow>> unattached;
    std::unique_ptr<TXmlNode> definition;
    std::string pendingState;
    bool takeDown = false;
    float takeDownTime = 0;
    int clickX = 0, clickY = 0;
    bool clickFresh = false;
    std::vector<std::unique_ptr<TTutorArea>> areas;
};

// "true" when the current player switched the tutorial off.
bool TutorDisabled();
