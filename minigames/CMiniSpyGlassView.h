#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TMath.h"
#include "scene/entities/CMiniGameEntity.h"
#include "minigames/MiniGameUtil.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniSpyGlassSliderEntity;

// A depth plane of the spyglass picture, or a part of one ("LAYER"): two or
// four sharp pieces (layers "<idd>_1" .. "_4") over their blurred twins
// ("<idd>_1_blur" ..), moved together by the pan and sharpened by the focus.
// Its own visual, on the layer of its id, is neither drawn nor updated.
class CMiniSpyGlassLayerEntity : public CMiniGameEntity {
    QM_CLASS(CMiniSpyGlassLayerEntity, CEntity)
public:
    // The pieces and blurs are made on the owner view's picture; a part whose
    // layer is missing is left out (one line on standard error).
    CMiniSpyGlassLayerEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CMiniSpyGlassLayerEntity() override;

    // The blurred pictures, then the sharp ones over them.
    void Draw() override;
    void Update(float dt) override;

    // The sharp pieces' opacity for a focus of 0 .. 1 (the blurs stay opaque).
    void SetFocus(float v);
    // Every piece and blur at its start position moved by (x, y).
    void SetPan(float x, float y);

    // The opacity the sharp pieces have for a focus (0 .. 1).
    static float SharpAlpha(float focus);
    const std::vector<std::unique_ptr<CVisual>>& GetPieces() const { return pieces; }
    const std::vector<std::unique_ptr<CVisual>>& GetBlurs() const { return blurs; }

private:
    // A new visual on that layer of the owner's picture, its start remembered; null when the layer is missing.
    std::unique_ptr<CVisual> MakePart(const std::string& layer, std::vector<TVec2>& starts);

    std::vector<std::unique_ptr<CVisual>> pieces, blurs;
    std::vector<TVec2> pieceStarts, blurStarts;
};

// The focus slider ("SLIDER"): a knob that runs from where it stands (value
// 0) to ("x_max", "y_max") (value 1) and glows under the mouse; a press on
// its track (the layer "click_area", never drawn) makes the knob jump there.
class CMiniSpyGlassSliderEntity : public CMiniGameEntity {
    QM_CLASS(CMiniSpyGlassSliderEntity, CEntity)
public:
    CMiniSpyGlassSliderEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CMiniSpyGlassSliderEntity() override;

    void Update(float dt) override;

    // True over the knob (its glow fades in); false elsewhere (it fades out).
    bool Hover(const TPoint& point);
    // A press on the knob takes it as it is; a press on the track moves it
    // there first; false anywhere else.
    bool Press(const TPoint& point);
    // The knob follows the point's x along its run (0 before its start, 1
    // past its end) and the view's focus follows the knob.
    void DragTo(const TPoint& point);
    // The knob at that value of its run, and the view's focus with it.
    using CMiniGameEntity::SetValue;
    void SetValue(float v);

    float GetSliderValue() const { return value; }
    bool IsHovered() const { return hovered; }
    CHighlight* GetHighlight() const { return highlight.get(); }

private:
    void Place();

    TVec2 start, end;
    float value = 0;
    bool hovered = false;
    std::unique_ptr<CHighlight> highlight;
    std::unique_ptr<CVisual> clickArea;
};

// The spyglass puzzle ("MINISPYGLASSVIEW"): a picture seen through a spyglass.
// The player drags the picture behind the lens (the pointer hidden and held,
// so the drag does not stop at the screen's edge) and moves a focus slider
// that sharpens one of three depth planes at a time. A release with the
// picture panned to within 10 units of (342, -347) solves it: in half a
// second the pan glides there, the slider runs to its end and the puzzle
// finishes. Neither pan nor focus is saved: a reopened puzzle starts afresh.
class CMiniSpyGlassView : public CMiniGame {
    QM_CLASS(CMiniSpyGlassView, CMiniGame)
public:
    CMiniSpyGlassView(TXmlNode& element, IQuest* quest);
    // Lets a held pointer go.
    ~CMiniSpyGlassView() override;

    // ---- view ----
    void CreateEntity(TXmlNode& element) override;
    // A press on the slider starts a slider drag, anywhere else a pan.
    bool OnMouseDown(int x, int y) override;
    // The release tests the pan (CheckPan).
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // Ends a drag once the button is up; runs the solving glide.
    void Update(float dt) override;
    // Lets a held pointer go with the view.
    void OnClose() override;

    // ---- puzzle ----
    // The solving glide from wherever the picture and the slider are.
    void Solve() override;
    bool PlayEnding(bool fastForward) override;
    // Solves itself: false.
    bool OnSkip() override;

    // The three planes "plan_1_1", "plan_2_1", "plan_3_1" sharpened for a focus of 0 .. 1.
    void SetFocus(float f);
    // Starts the solving glide when the pan is within the target window.
    void CheckPan();
    // The plane of that id in the view, null when none (or gone).
    CMiniSpyGlassLayerEntity* FindLayer(const std::string& id);

    TVec2 GetPan() const { return pan; }
    float GetFocus() const { return focus; }
    int GetDragMode() const { return dragMode; }
    bool IsSolving() const { return solving; }
    // The slider while it stands in the view, else null.
    CMiniSpyGlassSliderEntity* GetSlider() const { return slider.In(*this); }

    static constexpr float kPanLimit = 400;
    static constexpr float kSolveX = 342, kSolveY = -347;
    static constexpr float kSolveWindow = 10;
    static constexpr float kSolveSeconds = 0.5f;

private:
    // The pan clamped to ±400 and given to every plane.
    void ApplyPan(TVec2 to);
    // The distance the picture is dragged by this move, in screen pixels.
    TPoint PanMotion(int x, int y);
    // The drag is over: the pointer comes back.
    void EndDrag();
    void StartGlide();

    // Held weakly: the slider or a plane may leave the view (a script, the hand).
    TPiece<CMiniSpyGlassSliderEntity> slider;
    int dragMode = 0;  // 0 none, 1 slider, 2 pan
    std::map<std::string, TPiece<CMiniSpyGlassLayerEntity>> layers;
    TVec2 pan;
    // Where the pan drag last stood, for a drag without a held pointer.
    TPoint anchor;
    bool holding = false;
    float focus = 0;
    bool solving = false;
    float solveTime = 0;
    float solveFocusFrom = 0, solveFocusTo = 1;
    TVec2 solvePanFrom, solvePanTo{kSolveX, kSolveY};
};
