// The frogs puzzle: a scrambled start played through the scripts' own clicks.
#include "views/CFrogsView.h"

#include <cmath>
#include <string>

#include "engine/util/Log.h"
#include "engine/util/TRandom.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"

namespace {
// 0..4, with 0 and 4 half as likely as the others.
int DrawIndex()
{
    const float r = static_cast<float>(EngineRand() % 10000) * (1.0f / 10000);
    return static_cast<int>(std::trunc(4 * r + 0.5f));
}

constexpr const char* kFrog = "frog";
constexpr const char* kFlask = "frogs_kolba";

// The integer position of the entity's visual.
TPoint PosOf(CEntity& entity) { return entity.GetVisual() ? entity.GetVisual()->GetPos() : TPoint(); }
} // namespace

CFrogsView::CFrogsView(TXmlNode& element, IQuest* quest) : CMiniGame(element, quest)
{
    kind = "FROGS";
    Scramble();
    CView::Update(0);
}

CFrogsView::~CFrogsView() = default;

CView* CreateFrogsView(TXmlNode& element, IQuest* quest) { return new CFrogsView(element, quest); }

bool CFrogsView::OnRightMouseDown(int, int) { return true; }

CEntity* CFrogsView::Piece(const char* prefix, int index)
{
    return SafeCast<CEntity>(FindEntity(prefix + std::to_string(index + 1)));
}

void CFrogsView::Scramble()
{
    if (!Piece(kFrog, 0))
        return;
    // A partial set would click an entity that is not there.
    for (int n = 0; n < kFrogs; ++n)
        if (!Piece(kFrog, n) || !Piece(kFlask, n)) {
            LogError("frogs view %s: needs frog1..frog5 and frogs_kolba1..frogs_kolba5: not scrambled",
                     GetName().c_str());
            return;
        }
    for (int pass = 0; pass < kScramblePasses; ++pass) {
        const int i = DrawIndex();
        const int j = DrawIndex();
        if (i == j)
            continue;
        // Looked up each time: a script run by a click may delete a piece.
        CEntity* frog = Piece(kFrog, i);
        CEntity* flask = Piece(kFlask, i);
        if (frog && flask) {
            const TPoint at = PosOf(*flask);
            frog->OnClick(at.x, at.y);
        }
        if (CEntity* target = Piece(kFlask, j)) {
            const TPoint at = PosOf(*target);
            target->OnClick(at.x, at.y);
        }
    }
}
