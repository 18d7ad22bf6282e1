#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/util/TMath.h"
#include "scene/entities/CMiniGameEntity.h"
#include "minigames/MiniGameUtil.h"
#include "views/CView.h"

class CHighlight;
class CMiniVaultView;

// A gem of the vault's dial ("GEM"): clicked, it sends the needle to its
// "angle"; it counts when its "num" equals the correct entries so far, lights
// its glow (the layer of its id + "_glow") and moves its bolt ("lock"). Once
// the safe is open it is disabled: neither drawn, updated, hovered nor clicked.
class CMiniVaultGemEntity : public CMiniGameEntity {
    QM_CLASS(CMiniVaultGemEntity, CEntity)
public:
    // Takes both visuals over.
    CMiniVaultGemEntity(TXmlNode& element, IView* owner, CVisual* visual, CVisual* glow);
    ~CMiniVaultGemEntity() override;

    void Draw() override;
    void Update(float dt) override;
    // The hover glow follows the point; true when the gem is under it.
    bool Hover(const TPoint& point);
    // Un-lit, disabled, its hover glow fading out.
    void Disable();

    float angle = 0;
    int num = 0;
    std::string lockId;
    bool hovered = false;
    bool lit = false;
    bool disabled = false;

private:
    std::unique_ptr<CVisual> glowVisual;
    std::unique_ptr<CHighlight> highlight;
};

// The needle of the vault ("ARROW"): it turns clockwise at 10 radians a
// second to the angle of the gem clicked last and reports its arrival.
class CMiniVaultArrowEntity : public CMiniGameEntity {
    QM_CLASS(CMiniVaultArrowEntity, CEntity)
public:
    CMiniVaultArrowEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniVaultView* vault);

    void Update(float dt) override;

    float angle = 0;
    float targetAngle = 0;
    int turning = 0;

private:
    CMiniVaultView* vault;
};

// A bolt of the vault's door ("LOCK"): each correct entry of its gems slides
// it half its way from where its layer put it to ("dest_x", "dest_y"); a wrong
// entry sends it back. Half a way takes half a second.
class CMiniVaultLockEntity : public CMiniGameEntity {
    QM_CLASS(CMiniVaultLockEntity, CEntity)
public:
    CMiniVaultLockEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniVaultView* vault);

    void Update(float dt) override;

    enum { kIdle = 0, kOpening = 1, kReturning = 2 };

    float progress = 0;
    float target = 0;
    int motion = kIdle;
    TVec2 start, dest;
    int hits = 0;

private:
    CMiniVaultView* vault;
};

// The vault dial puzzle ("MINIVAULTVIEW"): a safe door whose code is entered
// by clicking its gems in order. Until the quest marks it started ("is_init",
// the player has learnt the code) a click only makes the guide say
// "dont_know_vaultcode". A view of its own kind: it keeps its own MINI
// element and completes itself ("OnReady", the sound "safe_open") without a
// burst, a skip or an ending. Nothing of an entry in progress is saved.
class CMiniVaultView : public CView {
    QM_CLASS(CMiniVaultView, CView)
public:
    CMiniVaultView(TXmlNode& element, IQuest* quest);
    ~CMiniVaultView() override;

    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // Makes the gems ("GEM"), the needle ("ARROW") and the bolts ("LOCK").
    void CreateEntity(TXmlNode& element) override;
    void Load(TXmlNode& element) override;
    void Save(TXmlNode& element) override;
    // The view's opening, then the completion of a safe whose whole code was
    // entered before this build (the program ended while its bolts slid).
    void OnOpen() override;

    // The needle points at the pending gem: the entry is judged.
    void OnNeedleArrived();
    void AdvanceLock(const std::string& id);
    // A wrong entry: every gem goes out and every bolt returns; input waits for them.
    void ResetLocks();
    void CheckLocksBack();
    void CheckAllOpen();
    // The safe opens (once: is_done, OnReady, "safe_open"); the gems are disabled in any case.
    void CheckDone();
    // Every bolt in the view has had its two entries: the code is entered,
    // the safe is won and takes no more entries while its bolts slide open.
    bool CodeEntered() const;
    // The safe shown open at once: every bolt at its destination, the gems disabled.
    void ShowOpen();

    bool IsDone() const { return isDone; }
    bool IsResetting() const { return resetting; }
    int GetRightCount() const { return rightCount; }
    // The pending gem and the needle while they stand in the view, else null.
    CMiniVaultGemEntity* GetPending() const { return pending.In(*this); }
    CMiniVaultArrowEntity* GetNeedle() const { return needle.In(*this); }
    const std::map<std::string, TPiece<CMiniVaultGemEntity>>& GetGems() const { return gems; }
    const std::map<std::string, TPiece<CMiniVaultLockEntity>>& GetLocks() const { return locks; }
    TXmlNode& GetMiniState() { return *miniState; }

private:
    std::unique_ptr<TXmlNode> miniState;
    // Held weakly: any piece may leave the view (a script, the hand). A gem
    // gone cannot be entered, a bolt gone keeps the safe shut.
    std::map<std::string, TPiece<CMiniVaultGemEntity>> gems;
    std::map<std::string, TPiece<CMiniVaultLockEntity>> locks;
    bool resetting = false;
    TPiece<CMiniVaultArrowEntity> needle;
    int rightCount = 0;
    TPiece<CMiniVaultGemEntity> pending;
    bool isDone = false;
    // The code was entered before this build: the safe completes when it opens.
    bool wonBeforeBuild = false;
};
