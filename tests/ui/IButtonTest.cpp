/*
 * Drives buttons with mouse points and checks the picture shown, the return value and the names
 * that reach the owner. The fixture packs the state pictures and sets up one sprite model, which a
 * button takes over through SetModel and then switches between regions of the sheet. A press or a
 * move changes the picture, and a release over the button calls the owner's member function given
 * to SetCallBack. The labelled button at the end needs no model from outside, as it keeps an
 * animator of its own for its sprite and text.
 */
#include <gtest/gtest.h>

#include "engine/assets/TLayeredImage.h"
#include "engine/render/TSprite.h"
#include "engine/text/CText.h"
#include "tests/ui/DialogTestEnv.h"
#include "ui/dialogs/IActionCallBack.h"
#include "ui/dialogs/IButton.h"

namespace {

using Env = TDialogTestEnv;

// The owner the buttons call back.
struct TPanel {
    void OnCommand(const std::string& name) { commands.push_back(name); }
    // Records the answer before judging it, so a refused one is listed as well.
    bool Answer(const std::string& answer)
    {
        commands.push_back(answer);
        return answer == "yes";
    }
    std::vector<std::string> commands;
};

// All buttons made by Make share the one model. Its position is the centre of the picture, so at
// scale 1 a button spans x 150 to 250 and y 80 to 120.
class CBaseButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "ok" has all four pictures, "plain" only its normal one; each 100 × 40.
        env.WriteFolder("buttons/", {SolidPicture("ok", 100, 40, 0xFF808080u, 0, 0, false),
                                     SolidPicture("ok_down", 100, 40, 0xFF404040u, 0, 0, false),
                                     SolidPicture("ok_move", 100, 40, 0xFFC0C0C0u, 0, 0, false),
                                     SolidPicture("ok_gray", 100, 40, 0xFF202020u, 0, 0, false),
                                     SolidPicture("plain", 100, 40, 0xFFFFFFFFu, 0, 0, false)});
        layers = AssetManager()->GetLayers("buttons/");
        model = new CSpriteAnimModel(&animator, "m", true, true);
        animator.AddModelBack(model);
        model->pos.Set(TVec2(200, 100));
    }
    // An empty texture name makes the button use the pictures named after itself; otherwise the
    // texture name chooses them and the button's name is only what it sends.
    std::unique_ptr<CBaseButton<TPanel>> Make(const std::string& name, const std::string& texture = std::string())
    {
        auto b = std::make_unique<CBaseButton<TPanel>>(&panel, layers, name, texture);
        b->SetCallBack(&TPanel::OnCommand);
        b->SetModel(model);
        return b;
    }
    // The region the model shows now.
    TRect Shown() const
    {
        // The pictures are all the same size, so it is their place in the packed sheet that tells
        // which one is shown.
        TRect r;
        model->GetSprite()->GetSourceRect(r.left, r.top, r.right, r.bottom);
        return r;
    }
    TRect Region(const std::string& id) const { return layers->FindRegion(id)->GetRect(); }

    Env env;
    CAnimator animator;
    TLayeredImage* layers = nullptr;
    CSpriteAnimModel* model = nullptr;
    TPanel panel;
};

} // namespace

TEST_F(CBaseButtonTest, BoxIsStrictAndFollowsTheModelScale)
{
    auto b = Make("ok");
    // Points on the edge are outside. Scale 1 gives 150 < x < 250 and 80 < y < 120, so 150 and 250
    // miss while 151 and 249 hit. Scale 2 gives 100 < x < 300 and 60 < y < 140, so (101, 100) hits
    // and (200, 140) misses.
    struct Case {
        float scale;
        int x, y;
        bool inside;
    } cases[] = {{1, 200, 100, true}, {1, 150, 100, false}, {1, 151, 100, true},  {1, 249, 119, true},
                 {1, 250, 100, false}, {1, 200, 80, false}, {1, 200, 120, false}, {2, 101, 100, true},
                 {2, 100, 100, false}, {2, 299, 139, true}, {2, 200, 140, false}};
    for (const Case& c : cases) {
        // The scale changes after the button was made, so the hit test has to read it from the
        // model at each call.
        model->scale.Set(c.scale);
        EXPECT_EQ(b->HitTest(c.x, c.y), c.inside) << c.scale << " " << c.x << "," << c.y;
    }
}

TEST_F(CBaseButtonTest, PressMoveOffMoveBackShowsHoverAndReleaseSends)
{
    auto b = Make("ok");
    EXPECT_EQ(Shown(), Region("ok"));
    EXPECT_TRUE(b->OnMouseDown(200, 100));
    EXPECT_EQ(Shown(), Region("ok_down"));
    EXPECT_TRUE(b->OnMouseMove(205, 100));   // still pressed: the down picture stays
    EXPECT_EQ(Shown(), Region("ok_down"));
    // Leaving the button drops the pressed state. That is why coming back shows the hover picture
    // below and not the down picture.
    EXPECT_FALSE(b->OnMouseMove(400, 100));
    EXPECT_EQ(Shown(), Region("ok"));
    EXPECT_TRUE(b->OnMouseMove(200, 100));
    EXPECT_EQ(Shown(), Region("ok_move"));
    // The release still sends, since it does not ask for a press that lasted. It brings back the
    // normal picture although the pointer has not left the button.
    EXPECT_TRUE(b->OnMouseUp(200, 100));
    EXPECT_EQ(Shown(), Region("ok"));
    EXPECT_EQ(panel.commands, std::vector<std::string>{"ok"});
    // A release outside sends nothing.
    EXPECT_FALSE(b->OnMouseUp(400, 100));
    EXPECT_EQ(panel.commands.size(), 1u);
}

TEST_F(CBaseButtonTest, ReleaseOverTheButtonSendsThoughThePressBeganElsewhere)
{
    auto b = Make("ok");
    EXPECT_FALSE(b->OnMouseDown(400, 100));
    // Only the point of the release counts, so the missed press before it does not matter.
    EXPECT_TRUE(b->OnMouseUp(200, 100));
    EXPECT_EQ(panel.commands, std::vector<std::string>{"ok"});
}

TEST_F(CBaseButtonTest, DisabledButtonAnswersFalseEverywhereAndShowsGray)
{
    auto b = Make("ok");
    b->Disable();
    EXPECT_EQ(Shown(), Region("ok_gray"));
    // These points are inside the box: the answer false comes from the disabled state and not from
    // a miss.
    EXPECT_FALSE(b->OnMouseDown(200, 100));
    EXPECT_FALSE(b->OnMouseMove(200, 100));
    EXPECT_FALSE(b->OnMouseUp(200, 100));
    EXPECT_EQ(Shown(), Region("ok_gray"));
    EXPECT_TRUE(panel.commands.empty());
    b->Enable();
    EXPECT_EQ(Shown(), Region("ok"));
    EXPECT_TRUE(b->OnMouseUp(200, 100));
}

TEST_F(CBaseButtonTest, MissingStatePicturesFallBackAndAMissingNormalOneIsReported)
{
    // The sheet has neither "plain_down" nor "plain_gray", so the pressed and the disabled button
    // both keep the normal picture.
    auto b = Make("go", "plain");
    EXPECT_EQ(b->GetName(), "go");
    b->OnMouseDown(200, 100);
    EXPECT_EQ(Shown(), Region("plain"));
    b->Disable();
    EXPECT_EQ(Shown(), Region("plain"));

    // The message is printed while the button is being made, so capturing has to start before
    // Make.
    testing::internal::CaptureStderr();
    auto none = Make("none");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(none->HasPictures());
    EXPECT_EQ(err, "button: no picture \"none\"\n");
    // The shared model still stands at this point, but a button without pictures is not hit
    // anywhere on it and so sends nothing.
    EXPECT_FALSE(none->HitTest(200, 100));
    EXPECT_FALSE(none->OnMouseUp(200, 100));
}

TEST_F(CBaseButtonTest, ClassTestsFollowTheChain)
{
    auto b = Make("ok");
    CButton<TPanel> labelled(&panel, layers, "ok", "");
    EXPECT_TRUE(b->IsKindOf(IButton::ClassId()));
    EXPECT_FALSE(b->IsKindOf(CButton<TPanel>::ClassId()));
    EXPECT_TRUE(labelled.IsKindOf(CBaseButton<TPanel>::ClassId()));
    EXPECT_TRUE(labelled.IsKindOf(IButton::ClassId()));
    // The owner type is part of the class: the same template for another owner has a class id of
    // its own and does not match.
    EXPECT_FALSE(labelled.IsKindOf(CBaseButton<Env>::ClassId()));
}

TEST_F(CBaseButtonTest, AnswerCallbackCallsTheOwner)
{
    EnterCallBack<TPanel> callback(&panel, &TPanel::Answer);
    // Called through the base interface, which does not know the owner's type; the result of the
    // owner's function is passed back unchanged.
    IActionCallBack& channel = callback;
    EXPECT_TRUE(channel.Invoke("yes"));
    EXPECT_FALSE(channel.Invoke("no"));
    EXPECT_EQ(panel.commands, (std::vector<std::string>{"yes", "no"}));
}

TEST_F(CBaseButtonTest, LabelledButtonKeepsOneTextAndMovesWithIt)
{
    CButton<TPanel> b(&panel, layers, "ok", "");
    b.SetCallBack(&TPanel::OnCommand);
    // The position given is the top-left corner, while the model holds the centre: (300 + 50, 200
    // + 20) = (350, 220).
    b.SetPosition(300, 200);
    CAnimator& labels = b.GetLabelAnimator();
    EXPECT_EQ(labels.GetVector("button.pos"), TVec2(350, 220));
    b.SetLabel("Anna", "JakobC", 1, 20, 0xFFFFFFFFu);
    // The second label must take the place of the first. The model count and the link count below
    // would both grow if it were added beside it.
    b.SetLabel("Bert", "JakobC", 1, 20, 0xFFFFFFFFu);
    int texts = 0;
    for (int i = 0; i < labels.GetModelCount(); ++i)
        texts += labels.GetModelAt(i)->GetName() == "text";
    EXPECT_EQ(texts, 1);
    auto* pos = SafeCast<CCommonVectorShiftModel>(labels.GetModel("pos"));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->GetLinks().size(), 2u);   // "button.pos" and "text.pos", once each
    EXPECT_EQ(SafeCast<CText>(labels.GetModel("text"))->text, "Bert");
    EXPECT_EQ(b.GetLabel(), "Bert");
    EXPECT_EQ(labels.GetVector("text.pos"), TVec2(350, 220));
    // The box is 90 % of the sprite's width and 80 % of its height.
    EXPECT_EQ(SafeCast<CText>(labels.GetModel("text"))->style.width, 90);
    EXPECT_EQ(SafeCast<CText>(labels.GetModel("text"))->style.height, 32);
    EXPECT_TRUE(b.OnMouseUp(350, 220));
    b.Disable();
    EXPECT_FALSE(b.OnMouseUp(350, 220));
    EXPECT_EQ(panel.commands, std::vector<std::string>{"ok"});
}
