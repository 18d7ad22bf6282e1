#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CElectroLampView;
class CElectroWireEntity;
class CVisual;
class TSoundInstance;

// A lamp of the electric-lamp puzzle ("ELECTROLAMP"), owned by the view's
// entity list: its visual is the dark lamp, its lit visual (layer id + "_l")
// the glow drawn over it at the level "brightness". A dark lamp joined by a
// wire to the lamp lit last is reachable and pulses; the lamp "end" only
// brightens while the mouse is over it.
class CElectroLampEntity : public CMiniGameEntity {
    QM_CLASS(CElectroLampEntity, CMiniGameEntity)
public:
    enum EState { kDark = 0, kReachable = 1, kLit = 2 };

    CElectroLampEntity(TXmlNode& element, IView* owner, CVisual* visual, CElectroLampView& view);
    ~CElectroLampEntity() override;

    // The click rule: false when the view has not started or the point
    // misses; a lit lamp only takes the click; a lamp that can be lit is lit
    // (its sound restarts, the board is checked, an early "end" resets); any
    // other lamp resets the board.
    bool OnClick(int x, int y) override;
    // The dark lamp, then the lit visual whatever "draw" says.
    void Draw() override;
    // The brightness rules of the state, then the visuals.
    void Update(float dt) override;
    // The hover rule; the answer is the hit.
    bool OnViewHover(int x, int y);

    // A neighbour and the wire to it; an id present already keeps its first wire.
    void AddNeighbour(const std::string& lampId, CElectroWireEntity* wire);
    // True while nothing is lit yet, or when this lamp is not dark.
    bool CanLight() const;
    // Lights this lamp after the one lit last: their wire lights, that lamp's
    // other reachable neighbours go dark, this lamp's neighbours become reachable.
    void Light();
    void MarkReachable();
    void UnmarkReachable();
    // Every reachable neighbour goes dark again.
    void UnmarkNeighbours();
    void Extinguish();

    int GetState() const { return state; }
    float GetBrightness() const { return brightness; }
    bool IsFadingUp() const { return fadingUp; }
    bool IsFadingDown() const { return fadingDown; }
    bool IsHovered() const { return hovered; }
    // The lamp that must be lit last.
    bool IsEnd() const;
    const std::map<std::string, TPiece<CElectroWireEntity>>& GetNeighbours() const { return neighbours; }
    CVisual* GetLitVisual() const { return litVisual.get(); }

private:
    // The lit visual's "entity.trans": where a new fade starts from.
    float ShownBrightness() const;
    void ShowBrightness();
    void UpdateBrightness(float dt);

    CElectroLampView& view;
    std::unique_ptr<CVisual> litVisual;
    int state = kDark;
    float brightness = 0;
    bool fadingUp = false, fadingDown = false, hovered = false;
    std::map<std::string, TPiece<CElectroWireEntity>> neighbours;
    std::unique_ptr<TSoundInstance> sound;
    std::string lampId;
};

// A wire between two lamps ("ELECTROWIRE"): its visual is the lit wire,
// shown while lit and hidden otherwise.
class CElectroWireEntity : public CMiniGameEntity {
    QM_CLASS(CElectroWireEntity, CMiniGameEntity)
public:
    CElectroWireEntity(TXmlNode& element, IView* owner, CVisual* visual);

    void SetLit(bool lit);
    bool IsLit();
};

// The reset button ("RESETBUTTON"): its visual, an "over" picture shown
// while the mouse is over it (layer id + "_over") and a caption on the
// layer named by "defModel".
class CElectroButtonEntity : public CMiniGameEntity {
    QM_CLASS(CElectroButtonEntity, CMiniGameEntity)
public:
    CElectroButtonEntity(TXmlNode& element, IView* owner, CVisual* visual, CElectroLampView& view);
    ~CElectroButtonEntity() override;

    // Inside the button's box: the board starts again; true.
    bool OnViewClick(int x, int y);
    // Shows the over picture while the point is inside the box.
    bool OnViewHover(int x, int y);
    void Draw() override;
    void Update(float dt) override;

    CVisual* GetOverVisual() const { return overVisual.get(); }
    CEntity* GetCaption() const { return caption.get(); }

private:
    CElectroLampView& view;
    std::unique_ptr<CVisual> overVisual;
    std::unique_ptr<CEntity> caption;
};

// The electric-lamp puzzle ("ELELAMPGAMEVIEW"): lamps joined by wires. The
// default lamp is lit at every start; each click lights a dark lamp joined to
// the lamp lit last, lighting the wire between them. A lamp joined to none of
// them, or the lamp "end" lit before the others, puts the board back to its
// start. Every lamp lit solves it; the reset button starts again by hand.
// Lit states are not saved: a rebuilt view lights the default lamp, or every
// lamp once "is_complete" is "true".
class CElectroLampView : public CMiniGame {
    QM_CLASS(CElectroLampView, CMiniGame)
public:
    CElectroLampView(TXmlNode& element, IQuest* quest);
    ~CElectroLampView() override;

    // ---- puzzle ----
    // Starts the puzzle: the out lamp becomes visible, then the board is reset.
    void Init() override;

    // ---- view ----
    // The default and out lamps, the entities, the neighbours along the wires,
    // then the lit states (every lamp once complete, else the default lamp once started).
    void Load(TXmlNode& element) override;
    // Makes the ELECTROLAMP, ELECTROWIRE and RESETBUTTON elements.
    void CreateEntity(TXmlNode& element) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    // ---- puzzle ----
    // The base's finish; once it completes the game, "is_complete" = "true". Always true.
    bool Finish() override;
    // Lights every lamp in list order; true (the caller finishes the game).
    bool OnSkip() override;

    // Every lamp dark, every wire dark, nothing lit, then the default lamp lit.
    void Reset();
    // Finishes the game once every lamp is lit; true then.
    bool CheckLamps();
    // The first lamp of each id of the map (a lamp's neighbours) becomes
    // reachable; every lamp of those ids that is reachable goes dark again.
    // One walk over the lamps, whatever the number of ids.
    void MarkReachable(const std::map<std::string, TPiece<CElectroWireEntity>>& ids);
    void UnmarkReachable(const std::map<std::string, TPiece<CElectroWireEntity>>& ids);

    // The pieces standing in the view.
    CElectroLampEntity* GetLastLit() const { return lastLit.In(*this); }
    void SetLastLit(CElectroLampEntity* lamp) { lastLit = lamp; }
    std::vector<CElectroLampEntity*> GetLamps() const { return InView(lamps, *this); }
    std::map<std::pair<std::string, std::string>, CElectroWireEntity*> GetWires() const { return PresentIn(wires, *this); }
    CElectroButtonEntity* GetButton() const { return button.In(*this); }
    const std::string& GetSoundName() const { return sound; }

private:
    std::vector<TPiece<CElectroLampEntity>> lamps;
    std::map<std::pair<std::string, std::string>, TPiece<CElectroWireEntity>> wires;
    TPiece<CElectroButtonEntity> button;
    std::string defaultLamp, outLamp, sound;
    TPiece<CElectroLampEntity> lastLit;
};
