#include "animation/CCleaner.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TCellSprite.h"
#include "engine/render/TRender.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/Time.h"
#include "engine/util/TMath.h"

namespace {
// The automatic fade moves a point by this many alpha steps per millisecond
// elapsed since Clear, and stops after this long.
constexpr float kFadePerMs = 0.5f;
constexpr float kFadeMs = 1000;
// Glow pass: how strongly the points are dimmed for each direction.
constexpr float kGlowDimUp = 0.5f;
constexpr float kGlowDimDown = 1.0f;
// The measures a save holds count grid points: at most every point of the
// largest grid.
constexpr SNumberRange kMeasureRange{0, (TCellSprite::kMaxCellsPerSide + 1.0) * (TCellSprite::kMaxCellsPerSide + 1.0)};

// The value of key, or null when the map has none.
const std::string* Find(const std::map<std::string, std::string>& values, const char* key)
{
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

void SetFlagIfTrue(const std::map<std::string, std::string>& values, const char* key, bool& flag)
{
    if (const std::string* v = Find(values, key); v && *v == "true")
        flag = true;
}
} // namespace

CCleaner::CCleaner(CAnimator* owner_, const std::string& name_) : CCellSpriteModel(owner_, name_), shine("shine")
{
    shine.AttachTo(*this);
}

CCleaner::~CCleaner() { ForgetChildren(); }

TCellPoint* CCleaner::Point(int row, int col) const { return GetCellSprite()->GetPoint(row, col); }

void CCleaner::LoadCells(TXmlNode& node)
{
    prec = static_cast<float>(ReadNumberOr("model", name, node, "prec", kUnitRange, 0.8));
    radius = node.GetAttribute("radius").empty() ? 20.0f
                                                 : static_cast<float>(ReadWhole("model", name, node, "radius", kSizeRange));
    if (node.GetAttribute("auto") == "true")
        autoFade = true;
    up = node.GetAttribute("up") == "true";
    // The element has no mode of its own; without one every stroke would be
    // refused, so an element-loaded cleaner brushes in circles as a value load does.
    if (mode.empty())
        mode = "circle";
    CCellSpriteModel::LoadCells(node);
}

void CCleaner::LoadFromValues(std::map<std::string, std::string>& values)
{
    const std::string* v = Find(values, "up");
    up = v && *v == "true";
    for (auto [key, flag] : {std::pair{"staged", &staged}, {"done", &done}, {"clear", &clear},
                             {"marked", &marked}, {"shining", &shining}})
        SetFlagIfTrue(values, key, *flag);
    if ((v = Find(values, "sum")))
        sumTarget = *v;
    if ((v = Find(values, "mark")))
        markTarget = *v;
    v = Find(values, "prec");
    prec = v ? static_cast<float>(ReadNumber("model", name, "prec", *v, kUnitRange)) : 0.85f;
    v = Find(values, "task_trans");
    taskTrans = v ? ReadWhole("model", name, "task_trans", *v, kByteRange) : 128;
    v = Find(values, "task_prec");
    taskPrec = v ? static_cast<float>(ReadNumber("model", name, "task_prec", *v, kUnitRange))
                 : static_cast<float>(up ? taskTrans : 255 - taskTrans) / 255.0f * prec;
    v = Find(values, "radius");
    radius = v ? static_cast<float>(ReadWhole("model", name, "radius", *v, kSizeRange)) : 20.0f;
    v = Find(values, "mode");
    mode = v ? *v : "circle";
    v = Find(values, "auto");
    autoFade = !v || *v != "false";
    CCellSpriteModel::LoadFromValues(values);
}

void CCleaner::Rebuild()
{
    CCellSpriteModel::Rebuild();
    // The strokes below measure from the sprite's transform, which must follow
    // "pos" before the first update does it.
    CSpriteAnimModel::Update(0);
    ColourPointsForLoad();
    sum = AlphaSum(maskCount);
    taskSum = TaskAlphaSum();
    // A marked or shining picture starts its measure at the alpha sum.
    markCount = marked ? sum : 0;
    shiningCount = shining ? sum : 0;
    if (done && clear && marked)
        return;
    std::vector<int> order = ShuffledPoints();
    if (!sumTarget.empty() && !(done && clear))
        RestoreSum(order);
    if (!markTarget.empty() && !marked)
        RestoreMarks(order);
}

void CCleaner::ColourPointsForLoad()
{
    for (int row = 0; row <= cellsY; ++row) {
        for (int col = 0; col <= cellsX; ++col) {
            TCellPoint* p = Point(row, col);
            if (!p)
                continue;
            if (staged) {
                if (clear)
                    SetPointColour(row, col, White(CleanAlpha()));
                else
                    Stage(*p) = 1;
                if (!done)
                    SetPointColour(row, col, White(DirtyAlpha()));
                else if (Stage(*p) == 1)
                    SetPointColour(row, col, White(taskTrans));
            } else {
                SetPointColour(row, col, White(done ? CleanAlpha() : DirtyAlpha()));
            }
            if (marked && !shining)
                Mark(row, col);
            if (shining) {
                Stage(*p) = 4;
                CellMarked(*p) = 1;
            }
        }
    }
}

std::vector<int> CCleaner::ShuffledPoints() const
{
    int n = (cellsX + 1) * (cellsY + 1);
    std::vector<int> order;
    for (int e = 0; e < n; ++e)
        order.push_back(e);
    float last = static_cast<float>(n - 1);
    for (int k = 0; k < n; ++k) {
        int i = static_cast<int>(RandomFloat(0, last));
        int j = static_cast<int>(RandomFloat(0, last));
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    }
    return order;
}

void CCleaner::RestoreSum(const std::vector<int>& order)
{
    float target = static_cast<float>(ReadNumber("model", name, "sum", sumTarget, kMeasureRange));
    SFlatBands bands;
    size_t n = order.size();
    // A circle stroke costs the points of its box. With a radius far wider
    // than a cell and a sum the strokes never reach, two rounds of strokes
    // over every point would cost the square of the grid: the restore stops
    // once it has stroked this many points, far more than a picture that
    // reaches its sum needs.
    const long long budget = std::max<long long>(1LL << 20, 64LL * static_cast<long long>(n));
    long long work = 0;
    for (size_t t = 0; t < 2 * n; ++t) {
        int e = order[t % n];
        TCellPoint* p = Point(e / (cellsX + 1), e % (cellsX + 1));
        if (!p || !IsMasked(*p))
            continue;
        if (up ? !(target > sum) : !(target < sum))
            break;
        if (mode == "circle") {
            TVec2 w = p->GetWorldPosition();
            const SCircleBox box = CircleBox(PlaceStroke(TruncToInt(w.x), TruncToInt(w.y)));
            work += static_cast<long long>(std::max(0, box.row1 - box.row0 + 1)) * std::max(0, box.col1 - box.col0 + 1);
            if (work > budget) {
                LogError("model %s: the restore of its sum %s stops after %zu strokes: they cover more points than "
                         "the grid can need", name.c_str(), sumTarget.c_str(), t);
                break;
            }
        }
        RestoreStroke(Stage(*p) == 1 && !done ? RubTask : Rub, *p, bands);
    }
}

void CCleaner::RestoreStroke(BrushKind kind, const TCellPoint& p, SFlatBands& bands)
{
    // Strokes land where the point is drawn, in the frame Brush measures in.
    TVec2 w = p.GetWorldPosition();
    const int x = TruncToInt(w.x), y = TruncToInt(w.y);
    if (mode != "flat") {
        Brush(kind, x, y);
        return;
    }
    // A flat stroke only cleans, and what it cleans depends on its band of rows
    // and the rows around it alone: stroked again with no point changed since,
    // it changes nothing, so it is passed over.
    const SStrokePlace at = PlaceStroke(x, y);
    auto [last, fresh] = bands.last.try_emplace(FlatRows(at.ly, at.cellH), bands.changes);
    if (!fresh && last->second == bands.changes)
        return;
    if (BrushFlat(at.ly, at.cellH))
        ++bands.changes;
    last->second = bands.changes;
}

namespace {
// The points of a grid not marked yet, row by row: for each column the next
// column at or after it that is still unmarked (cellsX + 1 past the last), with
// the chains shortened as they are walked. A marking stroke walks only these,
// so marking costs each stroke its rows and the marks it makes, not every
// point of its square again and again.
class TUnmarkedPoints {
public:
    TUnmarkedPoints(int rows, int columns) : columns(columns), next(static_cast<size_t>(rows) * (columns + 1))
    {
        for (size_t i = 0; i < next.size(); ++i)
            next[i] = static_cast<int>(i % static_cast<size_t>(columns + 1));
        left = rows * columns;
    }
    // The first unmarked column of the row at or after col (columns when none).
    int From(int row, int col)
    {
        int* line = &next[static_cast<size_t>(row) * (columns + 1)];
        while (col < columns && line[col] != col) {
            line[col] = line[line[col]];
            col = line[col];
        }
        return col;
    }
    void Marked(int row, int col)
    {
        next[static_cast<size_t>(row) * (columns + 1) + col] = col + 1;
        --left;
    }
    int Left() const { return left; }

private:
    int columns;
    std::vector<int> next;
    int left = 0;
};
} // namespace

void CCleaner::RestoreMarks(const std::vector<int>& order)
{
    const int target = ReadWhole("model", name, "mark", markTarget, kMeasureRange);
    if (mode != "circle") {
        // Other strokes mark nothing; they still land on every masked point.
        SFlatBands bands;
        for (int e : order) {
            if (!(static_cast<float>(target) > markCount))
                break;
            TCellPoint* p = Point(e / (cellsX + 1), e % (cellsX + 1));
            if (p && IsMasked(*p))
                RestoreStroke(MarkOnly, *p, bands);
        }
        return;
    }
    // A marking stroke changes nothing but the marks of the points within its
    // radius: the restore marks those of each masked point in the visiting
    // order until the measure is reached, and stops once every point is marked.
    TUnmarkedPoints unmarked(cellsY + 1, cellsX + 1);
    for (int row = 0; row <= cellsY; ++row)
        for (int col = 0; col <= cellsX; ++col)
            if (TCellPoint* p = Point(row, col); !p || CellMarked(*p) != 0)
                unmarked.Marked(row, col);
    for (int e : order) {
        if (!(static_cast<float>(target) > markCount) || unmarked.Left() == 0)
            break;
        TCellPoint* centre = Point(e / (cellsX + 1), e % (cellsX + 1));
        if (!centre || !IsMasked(*centre))
            continue;
        TVec2 w = centre->GetWorldPosition();
        const int x = TruncToInt(w.x), y = TruncToInt(w.y);
        const SCircleBox box = CircleBox(PlaceStroke(x, y));
        for (int row = box.row0; row <= box.row1; ++row) {
            for (int col = unmarked.From(row, box.col0); col <= box.col1; col = unmarked.From(row, col + 1)) {
                if (DistanceTo(x, y, *Point(row, col)) > radius)
                    continue;
                Mark(row, col);
                unmarked.Marked(row, col);
            }
        }
    }
}

CCleaner::SStrokePlace CCleaner::PlaceStroke(int x, int y) const
{
    int l = 0, t = 0, r = 0, b = 0;
    sprite->GetSourceRect(l, t, r, b);
    int w = r - l, h = b - t;
    TVec2 p = pos.Get();
    float left = p.x - static_cast<float>(w / 2), top = p.y - static_cast<float>(h / 2);
    return {static_cast<float>(static_cast<double>(x) - TruncToInt(left)),
            static_cast<float>(static_cast<double>(y) - TruncToInt(top)),
            static_cast<float>(w) / static_cast<float>(cellsX), static_cast<float>(h) / static_cast<float>(cellsY)};
}

CCleaner::SCircleBox CCleaner::CircleBox(const SStrokePlace& at) const
{
    return {std::max(0, TruncToInt((at.ly - radius) / at.cellH)), std::min(cellsY, TruncToInt((at.ly + radius) / at.cellH)),
            std::max(0, TruncToInt((at.lx - radius) / at.cellW)), std::min(cellsX, TruncToInt((at.lx + radius) / at.cellW))};
}

float CCleaner::DistanceTo(int x, int y, const TCellPoint& p)
{
    TVec2 q = p.GetWorldPosition();
    float dx = static_cast<float>(static_cast<double>(x) - TruncToInt(q.x));
    float dy = static_cast<float>(static_cast<double>(y) - TruncToInt(q.y));
    return std::sqrt(dy * dy + dx * dx);
}

bool CCleaner::Brush(BrushKind kind, int x, int y)
{
    bool marking = kind == RubAndMark || kind == MarkOnly;
    if (kind == RubAndMark)
        kind = Rub;
    if (mode != "circle" && mode != "flat")
        return false;
    const SStrokePlace at = PlaceStroke(x, y);
    if (mode == "circle")
        BrushCircle(kind, marking, at, x, y);
    else
        BrushFlat(at.ly, at.cellH);
    return true;
}

float CCleaner::TaskClamp(float alpha) const
{
    float level = static_cast<float>(taskTrans);
    return up ? std::min(alpha, level) : std::max(alpha, level);
}

void CCleaner::MakeShining(TCellPoint& p)
{
    if (Stage(p) != 4)
        shiningCount += 1;
    Stage(p) = 4;
}

void CCleaner::BrushCircle(BrushKind kind, bool marking, const SStrokePlace& at, int x, int y)
{
    const SCircleBox box = CircleBox(at);
    for (int row = box.row0; row <= box.row1; ++row) {
        for (int col = box.col0; col <= box.col1; ++col) {
            TCellPoint* p = Point(row, col);
            if (!p)
                continue;
            int old = AlphaOf(*p);
            float d = DistanceTo(x, y, *p);
            float s = 0;
            if (d <= radius) {
                float f = (radius - d) / radius;
                s = f * f * static_cast<float>(strength);
                if (marking)
                    Mark(row, col);
            }
            if (IsFinished(old)) {
                if (kind == Rub && CellMarked(*p) != 0)
                    MakeShining(*p);
                if (kind == Rub || kind == RubTask)
                    OnCellFinished(row, col);
                continue;
            }
            if (kind == MarkOnly)
                continue;
            // A task stroke on an unmarked point of the task stage stops at the
            // task level: min(old + s, level) (max(old - s, level) downwards).
            float a = up ? static_cast<float>(old) + s : static_cast<float>(old) - s;
            if (kind == RubTask && Stage(*p) == 1 && CellMarked(*p) == 0)
                a = TaskClamp(a);
            a = std::clamp(a, 0.0f, 255.0f);
            // The measures take the stroke as computed; the point stores it truncated.
            if (IsMasked(*p) && a != static_cast<float>(old)) {
                sum += (a - static_cast<float>(old)) / 255.0f;
                taskSum += (TaskClamp(a) - TaskClamp(static_cast<float>(old))) / 255.0f;
            }
            SetPointColour(row, col, White(TruncToInt(a)));
            if (IsFinished(a) && kind == Rub && CellMarked(*p) != 0)
                MakeShining(*p);
        }
    }
}

std::pair<int, int> CCleaner::FlatRows(float ly, float cellH) const
{
    return {std::max(0, TruncToInt((ly - radius) / cellH)), std::min(cellsY, TruncToInt((ly + radius) / cellH))};
}

bool CCleaner::BrushFlat(float ly, float cellH)
{
    const auto [row0, row1] = FlatRows(ly, cellH);
    bool changed = false;
    int target = CleanAlpha();
    int span = row1 - row0;
    auto alphaAt = [this, target](int row, int col) {
        TCellPoint* p = Point(row, col);
        return p ? AlphaOf(*p) : target;
    };
    // Rows are visited from the top, so a band whose upper neighbour is already
    // clean in a column is cleaned all the way down in one stroke.
    for (int k = row0; k <= row1; ++k) {
        for (int c = 0; c <= cellsX; ++c) {
            TCellPoint* p = Point(k, c);
            if (!p)
                continue;
            int above = k == 0 ? target : alphaAt(k - 1, c);
            int below = k + span >= cellsY ? target : alphaAt(k + span + 1, c);
            if (above != target && below != target)
                continue;
            int old = AlphaOf(*p);
            if (IsMasked(*p) && old != target)
                sum += static_cast<float>(target - old) / 255.0f;
            changed = changed || old != target;
            p->SetColor(White(target));
        }
    }
    return changed;
}

void CCleaner::Mark(int row, int col)
{
    TCellPoint* p = Point(row, col);
    if (p && CellMarked(*p) == 0) {
        CellMarked(*p) = 1;
        markCount += 1;
    }
}

void CCleaner::SetPointColour(int row, int col, uint32_t colour)
{
    if (TCellPoint* p = Point(row, col))
        p->SetColor(colour);
}

void CCleaner::Clear()
{
    if (!clear)
        radius *= 0.5f;
    clear = true;
    clearStartMs = static_cast<float>(GetTimeMs());
    if (autoFade)
        fadeActive = true;
}

float CCleaner::FadeElapsed()
{
    float e = static_cast<float>(GetTimeMs()) - clearStartMs;
    // The current pass still finishes.
    if (e > kFadeMs)
        fadeActive = false;
    return e;
}

int CCleaner::FadedAlpha(int alpha, float e) const
{
    float step = e * kFadePerMs;
    float a = static_cast<float>(alpha);
    return TruncToInt(up ? std::min(a + step, 255.0f) : std::max(a - step, 0.0f));
}

void CCleaner::FadeCell(int row, int col)
{
    float e = FadeElapsed();
    TCellPoint* p = Point(row, col);
    if (!p || AlphaOf(*p) == CleanAlpha())
        return;
    SetPointColour(row, col, White(FadedAlpha(AlphaOf(*p), e)));
}

void CCleaner::Update(float dt)
{
    CSpriteAnimModel::Update(dt);
    if (!fadeActive)
        return;
    for (int row = 0; row <= cellsY; ++row)
        for (int col = 0; col <= cellsX; ++col)
            FadeCell(row, col);
}

void CCleaner::DrawCells()
{
    if (!visible)
        return;
    sprite->Draw();
    if (twice)
        sprite->Draw();
}

void CCleaner::DimForGlow(float s)
{
    for (auto& row : GetCellSprite()->GetGrid())
        for (TCellPoint& p : row) {
            if (up)
                p.Dim(s * kGlowDimUp, true);
            else
                p.Dim(s * kGlowDimDown, false);
        }
}

void CCleaner::RestoreAfterGlow()
{
    for (auto& row : GetCellSprite()->GetGrid())
        for (TCellPoint& p : row)
            p.RestoreAlpha();
}

void CCleaner::Render()
{
    DrawSprite();
    float s = shine.Get();
    if (s == 0)
        return;
    DimForGlow(s);
    // The glow is additive; the picture draws normally (mode 0) after it.
    sprite->SetBlendMode(1);
    if (!GetCellSprite()->GetGrid().empty())
        DrawCells();
    sprite->SetBlendMode(0);
    RestoreAfterGlow();
}

void CCleaner::SetAlpha(float a)
{
    uint32_t c = White(TruncToInt(a * 255));
    for (auto& row : GetCellSprite()->GetGrid())
        for (TCellPoint& p : row)
            p.SetColors(c);
}

void CCleaner::SaveToValues(std::map<std::string, std::string>& values) const
{
    values["mark"] = Format("%d", TruncToInt(markCount));
    values["sum"] = Format("%f", static_cast<double>(sum));
}

float CCleaner::AlphaSum(int& count) const
{
    float total = 0;
    count = 0;
    for (auto& row : GetCellSprite()->GetGrid())
        for (const TCellPoint& p : row)
            if (IsMasked(p)) {
                total += static_cast<float>(AlphaOf(p)) / 255.0f;
                ++count;
            }
    return total;
}

float CCleaner::TaskAlphaSum() const
{
    float total = 0;
    for (auto& row : GetCellSprite()->GetGrid())
        for (const TCellPoint& p : row)
            if (IsMasked(p)) {
                float a = static_cast<float>(AlphaOf(p)) / 255.0f;
                total += up ? std::min(a, 0.5f) : std::max(a, 0.5f);
            }
    return total;
}

bool CCleaner::CheckProgress(float value, float& progress)
{
    if (value < 0)
        value = sum;
    float m = static_cast<float>(maskCount);
    bool result;
    if (up) {
        float t = prec * m;
        result = value > t;
        progress = value / t;
    } else {
        float t = (1 - prec) * m;
        result = value < t;
        progress = 1 - (value - t) / (m - t);
    }
    if (result)
        done = true;
    return result;
}

bool CCleaner::IsDone(float& progress) { return CheckProgress(-1, progress); }

bool CCleaner::IsTaskDone(float& progress)
{
    if (!staged)
        return CheckProgress(sum, progress);
    std::swap(prec, taskPrec);
    bool result = CheckProgress(taskSum, progress);
    std::swap(prec, taskPrec);
    return result;
}

bool CCleaner::IsMarkDone(float& progress)
{
    bool savedUp = std::exchange(up, true);
    bool result = CheckProgress(markCount, progress);
    up = savedUp;
    return result;
}

bool CCleaner::IsShiningDone(float& progress)
{
    bool savedUp = std::exchange(up, true);
    bool result = CheckProgress(shiningCount, progress);
    up = savedUp;
    return result;
}

bool CCleaner::IsMostlyMarked() const
{
    int masked = 0, markedPoints = 0;
    for (auto& row : GetCellSprite()->GetGrid())
        for (const TCellPoint& p : row)
            if (IsMasked(p)) {
                ++masked;
                if (p.ownerWords[1] != 0)
                    ++markedPoints;
            }
    return prec * static_cast<float>(masked) < static_cast<float>(markedPoints);
}

int CCleaner::GetAlphaAt(const int point[2]) const
{
    int l = 0, t = 0, r = 0, b = 0;
    sprite->GetSourceRect(l, t, r, b);
    float w = static_cast<float>(r - l), h = static_cast<float>(b - t);
    TVec2 p = pos.Get();
    int col = TruncToInt((static_cast<float>(point[0]) - p.x + w * 0.5f) / (w / static_cast<float>(cellsX)));
    int row = TruncToInt((static_cast<float>(point[1]) - p.y + h * 0.5f) / (h / static_cast<float>(cellsY)));
    if (row < 0 || row > cellsY || col < 0 || col > cellsX)
        return 0;
    TCellPoint* q = Point(row, col);
    return q ? AlphaOf(*q) : 0;
}
