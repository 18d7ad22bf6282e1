/*
 * Exercises text models on a headless device: how text, style and XML descriptions turn into
 * measured sizes, colours and a texture. Most models come from Model, which fills the style
 * directly, or are loaded from a Description node; the last tests go through the builder and the
 * animator. SetText measures and renders at once and writes its results back into the model's
 * style, so tests read the style right after it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "animation/TextModelBuilders.h"
#include "animation/CAnimator.h"
#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/text/CText.h"
#include "platform/headless/THeadlessDevice.h"
#include "tests/platform/text/TextTestEnv.h"

namespace {

// Text models on a headless device with the demo fonts.
class CTextTest : public ::testing::Test {
protected:
    CTextTest()
    {
        TRender::Create();
        RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    }
    ~CTextTest() override { TRender::Destroy(); }

    // Nothing is rendered yet; that waits for SetText, LoadXml or Update. The name is a parameter
    // because the frame counter test needs a model called "fps".
    std::unique_ptr<CText> Model(const std::string& name = "caption")
    {
        auto model = std::make_unique<CText>(nullptr, name);
        model->style.fontName = "JakobC";
        model->style.size = 28;
        model->style.width = 300;
        model->style.height = 100;
        return model;
    }

    // Built before the render context and destroyed after it, since members surround the
    // constructor and destructor bodies.
    TTextTestEnv env;
};

std::unique_ptr<TXmlNode> Description(std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto node = std::make_unique<TXmlNode>("MODEL");
    for (const auto& [key, value] : attributes)
        node->AddAttribute(key, value);
    node->Flush();
    return node;
}

} // namespace

TEST_F(CTextTest, IsKindOfItsWholeChain)
{
    auto model = Model();
    EXPECT_TRUE(model->IsKindOf(CText::ClassId()));
    EXPECT_TRUE(model->IsKindOf(CSpriteTransformModel::ClassId()));
    EXPECT_TRUE(model->IsKindOf(CAnimModel::ClassId()));
    EXPECT_TRUE(model->IsKindOf(CHandle::ClassId()));
    // The measured size and the box size are reachable by path as values of the model.
    EXPECT_NE(model->FindByPath("real"), nullptr);
    EXPECT_NE(model->FindByPath("gab"), nullptr);
}

TEST_F(CTextTest, BoldTagAnywhereMakesTheWholeTextBoldForGood)
{
    auto model = Model();
    model->SetText("plain words");
    EXPECT_EQ(model->style.bold, 0);
    // Copied now because the next SetText overwrites it.
    int plainWidth = model->style.measuredWidth;

    model->SetText("plain <b>words</b>");
    EXPECT_EQ(model->style.bold, 1);
    EXPECT_EQ(model->text, "plain <b>words</b>");
    // The whole text is measured in the bold font, so it is wider.
    EXPECT_GT(model->style.measuredWidth, plainWidth);

    model->SetText("plain words");
    // The flag lives in the style and a text without the tag does not clear it.
    EXPECT_EQ(model->style.bold, 1);
    // real follows the measured text, while gab keeps the width of the box, 300 from Model.
    EXPECT_EQ(model->real.Get().x, model->style.measuredWidth);
    EXPECT_EQ(model->gab.Get().x, 300);
    EXPECT_TRUE(model->sprite->GetTexture());
}

TEST_F(CTextTest, MissingFontRendersTheSameEveryTime)
{
    auto model = Model();
    model->style.fontName = "NoSuchFont";
    model->style.size = 20;
    // Keeps messages about the missing font out of the test output; the capture must be closed by
    // GetCapturedStderr.
    testing::internal::CaptureStderr();
    model->SetText("again");
    int width = model->style.measuredWidth;
    for (int i = 0; i < 5; ++i)
        model->SetText("again");
    testing::internal::GetCapturedStderr();
    // The substitute font's settings must not leak into the style, or each SetText would start
    // from the previous one's changes and the width would drift.
    EXPECT_EQ(model->style.size, 20);
    EXPECT_EQ(model->style.linePadding, 0);
    EXPECT_EQ(model->style.measuredWidth, width);
    // Guards the comparison above against being met by two empty results.
    EXPECT_GT(width, 0);
}

TEST_F(CTextTest, LabelWinsOverTextAndColourDefaultsToOpaqueBlack)
{
    TStringTable table;
    table.Insert("greeting", "Welcome");
    SetStringTable(&table);
    auto model = Model();
    auto node = Description({{"text", "raw"}, {"label", "greeting"}, {"w", "200"}, {"h", "60"},
                             {"font", "Radirizo"}, {"align_x", "left"}, {"align_y", "bottom"}});
    model->LoadXml(*node);
    // The table is a local given by pointer, so it is withdrawn before it goes out of scope. The
    // label was resolved during LoadXml and the text stays.
    SetStringTable(nullptr);
    EXPECT_EQ(model->text, "Welcome");
    EXPECT_EQ(model->style.color, 0xFF000000u);
    EXPECT_EQ(model->style.width, 200);
    EXPECT_EQ(model->style.height, 60);
    // Alignments are stored as numbers: left and top are 0, right and bottom are 2.
    EXPECT_EQ(model->style.alignX, 0);
    EXPECT_EQ(model->style.alignY, 2);
    EXPECT_EQ(model->style.fontName, "Radirizo");
}

TEST_F(CTextTest, DescriptionColourChannelsAndFlags)
{
    auto model = Model();
    auto node = Description({{"text", "x"}, {"red", "1"}, {"green", "0.5"}, {"alpha", "0.25"},
                             {"wrap", "false"}, {"auto_size", "true"}, {"x", "10.75"}, {"y", "20.5"}});
    model->LoadXml(*node);
    // Channels are scaled by 255 and cut, not rounded: alpha 0.25 gives 63.75, so 3F, and green
    // 0.5 gives 127.5, so 7F. The absent blue is 0.
    EXPECT_EQ(model->style.color, 0x3FFF7F00u);
    EXPECT_EQ(model->style.wrap, 0);
    EXPECT_EQ(model->style.autoSize, 1);
    // The sprite sits on whole units even when the position is fractional.
    EXPECT_EQ(model->sprite->x, 10);
    EXPECT_EQ(model->sprite->y, 20);
}

TEST_F(CTextTest, FpsModelCountsUpdatesOfTheLastSecond)
{
    auto model = Model("fps");
    // The time adds up to 0.3, 0.6, 0.9 and 1.2, so the fourth update is the first to pass a full
    // second.
    for (int i = 0; i < 6; ++i)
        model->Update(0.3f);
    // "FPS: 4" was shown at the fourth update; two more have been counted since.
    EXPECT_EQ(model->fpsFrames, 2);
    // No text was set here, so a width above zero shows that Update rendered the counter itself.
    EXPECT_GT(model->style.measuredWidth, 0);
}

TEST_F(CTextTest, BuilderWritesTheArgumentsIntoTheDescription)
{
    // The builder returns a bare pointer that the caller owns.
    std::unique_ptr<CText> model(MakeTextModelAuto(nullptr, "t", "Hi", "JakobC", 20, 0x00FF8000u, "right",
                                                   "top", -4, 200, 50));
    EXPECT_EQ(model->style.size, 20);
    EXPECT_EQ(model->style.alignX, 2);
    EXPECT_EQ(model->style.alignY, 0);
    EXPECT_EQ(model->style.linePadding, -4);
    EXPECT_EQ(model->style.textureId, "auto");
    // The colour was passed with a zero alpha byte and comes out opaque.
    EXPECT_EQ(model->style.color, 0xFFFF8000u);
    EXPECT_EQ(model->text, "Hi");
    EXPECT_GT(model->style.measuredWidth, 0);
}

TEST_F(CTextTest, AnimatorDescriptionsMakeTextModelsAndBubbles)
{
    TXmlNode root("ANIMATOR");
    TXmlNode* text = root.AddChild("MODEL");
    text->AddAttribute("type", "text");
    text->AddAttribute("id", "title");
    text->AddAttribute("text", "Hello");
    text->AddAttribute("font", "Radirizo");
    text->AddAttribute("w", "200");
    text->AddAttribute("h", "50");
    TXmlNode* bubble = root.AddChild("MODEL");
    bubble->AddAttribute("type", "talk_bubble");
    bubble->AddAttribute("id", "bubble");
    bubble->AddAttribute("trans", "1");
    // Flushed once on the root, after both children have their attributes.
    root.Flush();
    CAnimator animator;
    animator.LoadXml(root, false);
    auto* title = SafeCast<CText>(animator.GetModel("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Hello");
    EXPECT_GT(title->style.measuredWidth, 0);
    ASSERT_NE(animator.GetModel("bubble"), nullptr);
    // Compares the exact class name, since IsKindOf would also accept a derived model: a talk
    // bubble is a plain CAnimModel.
    EXPECT_EQ(animator.GetModel("bubble")->GetClassName(), "CAnimModel");
}
