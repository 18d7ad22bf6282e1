#pragma once
#include <map>
#include <memory>
#include <string>

#include "animation/CInsect.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CMiniGameEntity.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniPortretView;

// A region of the portrait ("DRAW"): a grey cover (the layer of its id) over
// the painted picture. A brush of its "color" runs a stroke of two halves
// over it (0.5 s each: from the top left corner to the middle, then from the
// middle to the bottom right corner) while the cover fades. Not saved.
class CMiniPortretDrawEntity : public CMiniGameEntity {
    QM_CLASS(CMiniPortretDrawEntity, CEntity)
public:
    CMiniPortretDrawEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniPortretView* game);
    ~CMiniPortretDrawEntity() override;

    void Update(float dt) override;

    // A click at the point: false when it misses the cover; otherwise true,
    // and a brush of the region's colour starts the stroke.
    bool TryPaint(const TPoint& point);

    std::string color;
    // 0 unpainted, 1 first half of the stroke, 2 second half, 3 painted.
    int state = 0;
    float strokeTime = 0;
    float coverAlpha = 1;
    BezierCurve firstCurve;
    BezierCurve secondCurve;

private:
    // The brush's colour picture at the point of the curve (a loaded brush only).
    void MoveBrush(const BezierCurve& curve, float t);

    CMiniPortretView* game;
};

// A colour well of the palette: its picture and glow.
struct SPortretWell {
    std::unique_ptr<CVisual> visual;
    std::unique_ptr<CHighlight> highlight;
    std::string color;
    bool hovered = false;

    ~SPortretWell();
};

// The palette ("PALITRA"): its board and up to five wells, the n-th on the
// layer "palitra<n>" names, holding the colour "color<n>" names. Two wells of
// one colour keep the first.
class CMiniPortretPalitraEntity : public CMiniGameEntity {
    QM_CLASS(CMiniPortretPalitraEntity, CEntity)
public:
    CMiniPortretPalitraEntity(TXmlNode& element, IView* owner, CVisual* visual, CMiniPortretView* game);
    ~CMiniPortretPalitraEntity() override;

    void Draw() override;
    void Update(float dt) override;

    // The first well under the point glows; the wells before it stop glowing.
    bool HoverWells(const TPoint& point);
    // Every well under the point glows and loads the brush with its colour at
    // the point; the others stop glowing. True when a well was hit.
    bool PickColor(const TPoint& point);
    // The opacity of the board and of every well.
    void SetTrans(float alpha);

    std::map<std::string, std::unique_ptr<SPortretWell>> wells;

private:
    CMiniPortretView* game;
};

// One colour of the brush: its picture, pivoted at the brush's tip.
struct SPortretBrushColor {
    std::unique_ptr<CVisual> visual;
    std::string color;
};

// The brush ("KIST"): clean it shows its own picture, loaded the picture of
// its colour (the layer "palitra<n>" of the KIST names, for "color<n>"); both
// turn about the tip ("cent_x", "cent_y"), which follows the mouse.
class CMiniPortretKistEntity : public CMiniGameEntity {
    QM_CLASS(CMiniPortretKistEntity, CEntity)
public:
    CMiniPortretKistEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CMiniPortretKistEntity() override;

    void Draw() override;
    void Update(float dt) override;

    // Loads the brush with the colour of that name; a name it does not carry cleans it.
    void SetColor(const std::string& name);
    // The shown picture's tip at the point, while the brush is drawn.
    bool FollowCursor(const TPoint& point);
    // The picture of the loaded colour, null for a clean brush.
    CVisual* CurrentVisual() const { return current ? current->visual.get() : nullptr; }

    std::map<std::string, std::unique_ptr<SPortretBrushColor>> colors;
    SPortretBrushColor* current = nullptr;
};

// The portrait painting puzzle ("MINIPORTRET"): the brush dipped into a well
// of the palette paints the regions of that colour; when every region is
// painted, palette and brush fade within a second and the puzzle finishes.
// The hint button's skip fades them without painting. Nothing of the painting
// is saved: a solved portrait is rebuilt painted, without palette and brush.
class CMiniPortretView : public CMiniGame {
    QM_CLASS(CMiniPortretView, CMiniGame)
public:
    CMiniPortretView(TXmlNode& element, IQuest* quest);
    ~CMiniPortretView() override;

    // Makes the regions ("DRAW"), the palette ("PALITRA") and the brush ("KIST").
    void CreateEntity(TXmlNode& element) override;
    // Once started, not solved and not painting: the wells glow under the
    // mouse and the brush follows it.
    bool OnMouseMove(int x, int y) override;
    // Once started and until solved: a well loads the brush, else every
    // unpainted region under the point is offered the brush.
    bool OnMouseDown(int x, int y) override;
    // The closing fade of palette and brush, then the view.
    void Update(float dt) override;
    // The regions stay as they are; the brush takes yellow and the closing fade starts.
    void Solve() override;
    // Solve; the fade's end finishes the puzzle.
    bool OnSkip() override;
    // Fast forward: Solve and ten steps of half a second.
    bool PlayEnding(bool fastForward) override;

    // After every finished stroke: all regions in the view and painted (or
    // none at all) sets the puzzle solved and starts the closing fade.
    void CheckPainted();

    // The pieces while they stand in the view, else null.
    CMiniPortretKistEntity* GetBrush() const { return brush.In(*this); }
    CMiniPortretPalitraEntity* GetPalette() const { return palette.In(*this); }
    const std::map<std::string, TPiece<CMiniPortretDrawEntity>>& GetRegions() const { return regions; }

    int painting = 0;
    bool fading = false;
    float fadeTime = 0;
    float fadeAlpha = 1;

private:
    // Held weakly: any piece may leave the view (a script, the hand).
    TPiece<CMiniPortretPalitraEntity> palette;
    TPiece<CMiniPortretKistEntity> brush;
    std::map<std::string, TPiece<CMiniPortretDrawEntity>> regions;
};
