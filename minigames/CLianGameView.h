#pragma once
#include <memory>
#include <string>
#include <vector>

#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CLianComplexEntity;
class CLianGameView;
class CVisual;
class TSoundInstance;

// A bud of the flower-vine puzzle ("LIANFLOWER"), owned by the view's entity
// list: its visual is the bud, and it owns the blossom that fades in as the
// bud shrinks away. A click opens it (0.5 s), its vine may close it again
// (0.5 s), and a closed bud swells under the mouse.
class CLianFlowerEntity : public CMiniGameEntity {
    QM_CLASS(CLianFlowerEntity, CMiniGameEntity)
public:
    CLianFlowerEntity(TXmlNode& element, IView* owner, CVisual* visual, CVisual* blossom, CLianComplexEntity& vine,
                      const std::string& soundName);
    ~CLianFlowerEntity() override;

    // Opens a closed bud hit on a nearly opaque pixel (alpha 250 and up).
    bool OnClick(int x, int y) override;
    // Glows over any pixel of alpha 30 and up.
    bool OnHover(int a, int b, int x, int y) override;
    // The bud, its glow and its effects, then the blossom.
    void Draw() override;
    void Update(float dt) override;

    // Grows back (the vine closes); fadeBlossom: the blossom fades with the growth.
    void Close(bool fadeBlossom);
    // At once open and shrunk away, the blossom as given (a solved view).
    void ShowOpen(float blossomAlpha);
    void SetBlossomAlpha(float alpha);

    bool IsOpen() const { return open; }
    bool IsClosing() const { return closing; }
    bool IsHovered() const { return hovered; }
    float GetScale() const { return scale; }
    CVisual* GetBlossom() const { return blossom.get(); }
    CHighlight* GetHighlight() const { return highlight.get(); }
    // Its vine while both stand in the view, else null.
    CLianComplexEntity* GetVine() const;

private:
    void SetScale(float s);

    std::unique_ptr<CVisual> blossom;
    std::unique_ptr<CHighlight> highlight;
    std::unique_ptr<TSoundInstance> sound;
    std::string soundName;
    // Held weakly: the vine may leave the view before its bud.
    TPiece<CLianComplexEntity> vine;
    float scale = 1.0f;
    bool hovered = false;
    bool open = false;
    bool closing = false;
    bool fadeBlossom = false;
};

// A vine of the flower-vine puzzle ("LIANCOMPLEX"), owned by the view's
// entity list: it knows its buds (in element order) and fades away with
// their blossoms once every bud is open.
class CLianComplexEntity : public CMiniGameEntity {
    QM_CLASS(CLianComplexEntity, CMiniGameEntity)
public:
    CLianComplexEntity(TXmlNode& element, IView* owner, CVisual* visual, CLianGameView& view);

    // A vine takes no click: the buds and the rest of the view get them.
    bool OnClick(int, int) override { return false; }
    bool OnHover(int, int, int, int) override { return false; }
    void Update(float dt) override;
    // The vine, and its buds as its LIANFLOWER children: the view saves the
    // buds only through their vine, so that a rebuilt view finds them on it.
    // A bud that has left the view is written as it was described: the view
    // built again makes it and lets it leave again (it never counts as open).
    void Save(TXmlNode& element) override;

    // One of its buds opened: a complete vine fades away; a bud opened on
    // another vine than the one in progress closes that vine and the rest of this one.
    void OnBudOpened(CLianFlowerEntity& bud);
    // Every bud but except grows back (none: every bud).
    void Close(CLianFlowerEntity* except);
    // At once faded away, every bud open (a solved view).
    void ShowGone();
    // Every bud open; a bud gone from the view is never open.
    bool AllOpen() const;

    // A bud made from its element, which the vine keeps for its save.
    void AddBud(CLianFlowerEntity* bud, TXmlNode& element);
    // Its buds that stand in its view, in element order (none once it has left the view).
    std::vector<CLianFlowerEntity*> GetBuds() const;
    bool IsFading() const { return fading; }
    bool IsRestoring() const { return restoring; }
    float GetVineAlpha() const { return vineAlpha; }
    float GetBlossomAlpha() const { return blossomAlpha; }

private:
    void SetVineAlpha(float alpha);

    CLianGameView& view;
    // Held weakly: any bud may leave the view.
    std::vector<TPiece<CLianFlowerEntity>> buds;
    // The element of each bud, in the order of buds.
    std::vector<std::unique_ptr<TXmlNode>> budElements;
    float vineAlpha = 1.0f;
    float blossomAlpha = 1.0f;
    bool fading = false;
    bool restoring = false;
};

// The flower-vine puzzle ("LIANGAMEVIEW"): vines carrying buds. A click opens
// a bud; every bud of one vine must be opened before another vine is begun
// (the view property "mLian" names the vine in progress), else the vine in
// progress closes. A vine whose buds are all open fades away; every vine
// done solves the puzzle. Started from its construction; which buds are open
// is not saved, so an unfinished view shows every bud closed again, and a
// solved one shows every vine gone.
class CLianGameView : public CMiniGame {
    QM_CLASS(CLianGameView, CMiniGame)
public:
    CLianGameView(TXmlNode& element, IQuest* quest);
    ~CLianGameView() override;

    // ---- view ----
    // Makes the LIANCOMPLEX elements with their LIANFLOWER buds.
    void CreateEntity(TXmlNode& element) override;

    // The win test: every vine in the view, every bud of each open.
    void CheckWin();
    // The vine of that id in the view, null when none (or gone).
    CLianComplexEntity* FindVine(const std::string& id) const;

    // The vines that stand in the view, in creation order.
    std::vector<CLianComplexEntity*> GetVines() const { return InView(vines, *this); }
    const std::string& GetBudSound() const { return budSound; }

private:
    void MakeBud(TXmlNode& element, CLianComplexEntity& vine);

    // Held weakly, in creation order: any vine may leave the view.
    std::vector<TPiece<CLianComplexEntity>> vines;
    std::string budSound;
};
