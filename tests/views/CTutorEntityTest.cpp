#include <gtest/gtest.h>

#include <memory>

#include "engine/data/TProfileStore.h"
#include "engine/text/TFontManager.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CTutorEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/views/GameRigs.h"

namespace {

// The room of the game scene with fonts and a profile store, which the tutorial reads.
struct TGameTutorRig : TRoomRig {
    TGameTutorRig()
    {
        CreateFontManager();
        CreateProfileStore();
    }
    ~TGameTutorRig()
    {
        quest.reset();
        DestroyProfileStore();
        DestroyFontManager();
    }
};

} // namespace

// The tutorial in the game scene itself: an arrow at a place of the quest's
// own inventory strip.
TEST(CTutorEntity, AnArrowAtAStripPlaceShowsOnlyWhileThePlaceHoldsItsItemAndStandsAboveIt)
{
    TGameTutorRig rig;
    rig.render.WritePng("dot.png", 40, 40, [](int, int) { return 0xFFFFFFFFu; });
    rig.WriteAsset(CTutorArrow::kFile, R"(<ANIMATOR><MODEL type="sprite" id="arrow" texture="dot"/>
        <MODEL type="v2_comm_handle" id="pos"><HNDLE name="arrow.pos"/></MODEL>
        <ANIMATION name="show"/><ANIMATION name="hide"/></ANIMATOR>)");
    CView* view = rig.LoadRoom(R"(<TUTOR id="tutor1"><STATE id="1">
        <ARROW id="p1" panel="key" x="1" y="1" angle="0"/></STATE></TUTOR>)");
    auto* tutor = dynamic_cast<CTutorEntity*>(view->FindEntity("tutor1"));
    ASSERT_NE(tutor, nullptr);
    tutor->EnterState("1");
    EXPECT_TRUE(tutor->GetArrows().empty());  // the strip holds no key
    tutor->ClearState();

    CQuestPanel* panel = rig.quest->GetInventoryPanel();
    ASSERT_NE(panel, nullptr);
    auto key = std::make_unique<CEntity>("key", nullptr, new CVisual());
    ICollectPanel* strip = panel->GetCollectPanel();
    ASSERT_TRUE(strip->AddItem(key.get()));
    ASSERT_TRUE(strip->ReturnToPlace(key));
    tutor->EnterState("1");
    ASSERT_EQ(tutor->GetArrows().size(), 1u);
    CTutorArrow* arrow = tutor->GetArrows()[0];
    EXPECT_EQ(arrow->arrowId, "p1");
    TVec2 place;
    ASSERT_TRUE(rig.quest->GetPanelPlacePoint("key", place));
    EXPECT_EQ(arrow->GetPos(), TVec2(place.x, place.y - 50));
    // The panel slides away: the arrow follows the place.
    panel->MoveTo(panel->GetRect().left, panel->GetRect().top + 40);
    panel->UpdateRects();
    arrow->Update(0);
    ASSERT_TRUE(rig.quest->GetPanelPlacePoint("key", place));
    EXPECT_EQ(arrow->GetPos(), TVec2(place.x, place.y - 50));
    tutor->ClearState();
}
