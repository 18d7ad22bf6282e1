#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "animation/CCellSpriteModel.h"
#include "engine/render/TCellSprite.h"

// The kind of one stroke of a cleaner's brush.
enum BrushKind {
    RubTask = 0,     // a stroke of the task stage: unmarked stage-1 points stop at the task level
    Rub = 1,         // a plain stroke
    RubAndMark = 2,  // a plain stroke that also marks the points it reaches
    MarkOnly = 3,    // marks without changing any alpha
};

// A cell picture uncovered ("up") or wiped away by brush strokes over its grid
// points: each point keeps an alpha that strokes move towards the clean value.
// Sums over the masked points measure the progress; marked points that reach
// the clean value start to shine. Created by (owner animator, name) like the
// other cell sprite models; the owner animator owns it.
class CCleaner : public CCellSpriteModel {
public:
    CCleaner(CAnimator* owner, const std::string& name);
    ~CCleaner() override;

    void Render() override;
    void Update(float dt) override;
    void Rebuild() override;
    void LoadFromValues(std::map<std::string, std::string>& values) override;
    void LoadCells(TXmlNode& node) override;

    // One step of the automatic fade of one point.
    virtual void FadeCell(int row, int col);
    virtual void Mark(int row, int col);
    virtual void SetPointColour(int row, int col, uint32_t colour);
    // A stroke met a point that had already reached the clean value.
    virtual void OnCellFinished(int, int) {}

    // One stroke centred on (x, y) in canvas units (the frame of "pos"); false
    // for a mode other than "circle" and "flat".
    bool Brush(BrushKind kind, int x, int y);
    // Ends the task stage: halves the radius once and starts the automatic fade.
    void Clear();
    // Every point's colour and base colour become white with alpha a × 255.
    void SetAlpha(float a);
    void SetUp(bool value) { up = value; }
    // Every point is marked by the next Rebuild.
    void SetMarked() { marked = true; }
    // Writes "mark" and "sum", replacing existing entries.
    void SaveToValues(std::map<std::string, std::string>& values) const;

    // Progress checks: true (which also sets `done`) when the measure passed
    // its threshold; progress is the share reached (1 at the threshold).
    // A negative value stands for `sum`.
    bool CheckProgress(float value, float& progress);
    bool IsDone(float& progress);
    bool IsTaskDone(float& progress);
    bool IsMarkDone(float& progress);
    bool IsShiningDone(float& progress);
    bool IsMostlyMarked() const;
    // The alpha of the grid point under a canvas position; 0 outside the grid.
    int GetAlphaAt(const int point[2]) const;

    // Over the masked points: the sum of alpha / 255; count = masked points.
    float AlphaSum(int& count) const;
    // The same with each alpha limited at half way (towards the dirty side).
    float TaskAlphaSum() const;

    // What each grid point keeps in its owner words.
    static int& Stage(TCellPoint& p) { return p.ownerWords[0]; }
    static int& CellMarked(TCellPoint& p) { return p.ownerWords[1]; }
    static bool IsMasked(const TCellPoint& p) { return (static_cast<uint32_t>(p.userValue) >> 24) != 0; }
    static int AlphaOf(const TCellPoint& p) { return static_cast<int>(p.color >> 24); }
    static uint32_t White(int alpha) { return (static_cast<uint32_t>(alpha & 0xFF) << 24) | 0x00FFFFFFu; }

    float radius = 20;
    float prec = 0.8f;
    bool up = false;
    int strength = 128;
    bool done = false;
    float clearStartMs = 0;
    bool autoFade = true;
    std::string mode;
    float sum = 0;
    float taskSum = 0;
    float shiningCount = 0;
    float markCount = 0;
    int maskCount = 0;
    bool staged = false;
    bool marked = false;
    bool shining = false;
    bool clear = false;
    std::string sumTarget;
    std::string markTarget;
    float taskPrec = 0.5f;
    int taskTrans = 128;
    // The strength of the additive glow pass drawn over the picture.
    CFloatHandle shine;
    bool fadeActive = false;

protected:
    int CleanAlpha() const { return up ? 255 : 0; }
    int DirtyAlpha() const { return up ? 0 : 255; }
    // A point this close to the clean value counts as finished.
    static constexpr int kFinishMargin = 5;
    bool IsFinished(int alpha) const { return up ? alpha > 255 - kFinishMargin : alpha < kFinishMargin; }
    // A stroke's new alpha, before it is stored truncated.
    bool IsFinished(float alpha) const { return up ? alpha > 255 - kFinishMargin : alpha < kFinishMargin; }
    // Null outside the grid.
    TCellPoint* Point(int row, int col) const;
    // Milliseconds since Clear; past one second the fade stops after this pass.
    float FadeElapsed();
    // The alpha one fade step moves a point of that alpha to, e ms after Clear.
    int FadedAlpha(int alpha, float e) const;
    // The sprite alone (visible, twice), as drawn again by the glow pass.
    void DrawCells();
    // Every point dims for the glow pass (s is "shine"), or gets its alpha back.
    void DimForGlow(float s);
    void RestoreAfterGlow();

private:
    void ColourPointsForLoad();
    void RestoreSum(const std::vector<int>& order);
    void RestoreMarks(const std::vector<int>& order);
    std::vector<int> ShuffledPoints() const;
    // Where a stroke at (x, y) lands: its place in the picture and the cell size.
    struct SStrokePlace {
        float lx, ly, cellW, cellH;
    };
    SStrokePlace PlaceStroke(int x, int y) const;
    // The rows and columns of the square a circle stroke at that place visits.
    struct SCircleBox {
        int row0, row1, col0, col1;
    };
    SCircleBox CircleBox(const SStrokePlace& at) const;
    // The distance from (x, y) to the point as drawn, in whole pixels.
    static float DistanceTo(int x, int y, const TCellPoint& p);
    void BrushCircle(BrushKind kind, bool marking, const SStrokePlace& at, int x, int y);
    // The rows of the band a flat stroke at that height cleans.
    std::pair<int, int> FlatRows(float ly, float cellH) const;
    // True when it changed a point.
    bool BrushFlat(float ly, float cellH);
    // The flat strokes of one restore: for each band of rows, the number of
    // strokes that had changed a point when it was last stroked.
    struct SFlatBands {
        std::map<std::pair<int, int>, long> last;
        long changes = 0;
    };
    // A restoring stroke on the point, as drawn.
    void RestoreStroke(BrushKind kind, const TCellPoint& p, SFlatBands& bands);
    // A plain stroke that finds or leaves a marked point clean makes it shine.
    void MakeShining(TCellPoint& p);
    float TaskClamp(float alpha) const;
};
