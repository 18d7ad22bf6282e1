#include <gtest/gtest.h>

#include "animation/CSpriteAnimModel.h"
#include "engine/data/TXmlNode.h"
#include "engine/window/TWindowManager.h"
#include "scene/entities/CButtonEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/SceneRigs.h"
#include "tests/scene/SceneTestSupport.h"

namespace {
// Counts its completed presses instead of calling the script.
class TCountingButton : public CButtonEntity {
public:
    using CButtonEntity::CButtonEntity;
    void OnButtonClick() override { ++clicks; }
    int clicks = 0;
};

// A button "lever" (40 × 20; "_down" and "_move" pictures) in the folder
// "buttons/", on an entity centred on (200, 150).
class CButtonEntityTest : public ::testing::Test {
protected:
    CButtonEntityTest()
    {
        rig.WritePictureFolder("buttons", {{"lever", 0, 0, 40, 20}, {"lever_down", 0, 0, 40, 20},
                                           {"lever_move", 0, 0, 40, 20}});
        CreateWindowManager();
        view = rig.LoadRoom("");
        TXmlNode element("BUTTONMAIN");
        element.AddAttribute("id", "b");
        element.AddAttribute("tex", "lever");
        element.Flush();
        auto* visual = new CVisual();
        visual->ResetAnimator();
        visual->SetVector("entity.pos", 200, 150);
        visual->SetVector("size", 40, 20);
        button = new TCountingButton(element, view, visual);
        view->AddEntity(button);
    }
    ~CButtonEntityTest() override
    {
        rig.quest.reset();
        DestroyWindowManager();
        MousePos = TPoint();
    }
    TRoomRig rig;
    CView* view = nullptr;
    TCountingButton* button = nullptr;
};
} // namespace

TEST_F(CButtonEntityTest, PressCompletesOnTheFirstUpdateAfterAReleaseAnywhere)
{
    EXPECT_EQ(button->GetKind(), "BUTTONMAIN");
    EXPECT_EQ(button->GetValue("pick"), "false");
    WindowManager->leftDown = true;
    EXPECT_TRUE(button->OnClick(200, 150));
    EXPECT_TRUE(button->pressed);
    button->Update(0.1f);
    EXPECT_EQ(button->clicks, 0);
    // Released far away: the press still completes, once.
    WindowManager->leftDown = false;
    MousePos = TPoint(900, 700);
    button->Update(0.1f);
    EXPECT_EQ(button->clicks, 1);
    EXPECT_FALSE(button->pressed);
    button->Update(0.1f);
    EXPECT_EQ(button->clicks, 1);
}

TEST_F(CButtonEntityTest, ButtonIsNeverPickedAndAMissFallsBackToTheEntity)
{
    // Outside the button: the entity's own click handling (no script, not pickable) does not take it.
    EXPECT_FALSE(button->OnClick(500, 500));
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(view->GetEntities().size(), 1u);
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    // Hovering reports the entity's own hit.
    EXPECT_TRUE(button->OnHover(0, 0, 200, 150));
    EXPECT_FALSE(button->OnHover(200, 150, 500, 500));
}
