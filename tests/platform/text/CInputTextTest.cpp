/*
 * Types characters one at a time into a CInputText built from an XML description and checks which
 * are accepted and what text results. The fixture supplies the fonts and a headless render device
 * that the field needs while it lives.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/text/CInputText.h"
#include "engine/text/CText.h"
#include "platform/headless/THeadlessDevice.h"
#include "tests/platform/text/TextTestEnv.h"

namespace {
struct TInputFixture {
    TInputFixture()
    {
        TRender::Create();
        RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    }
    ~TInputFixture() { TRender::Destroy(); }

    // A null length leaves the attribute out, which gives maxLength 0, meaning no limit.
    std::unique_ptr<CInputText> Field(const char* length)
    {
        TXmlNode node("MODEL");
        node.AddAttribute("font", "JakobC");
        node.AddAttribute("size", "20");
        node.AddAttribute("w", "200");
        node.AddAttribute("h", "40");
        if (length)
            node.AddAttribute("length", length);
        node.Flush();
        auto field = std::make_unique<CInputText>(nullptr, "name");
        field->LoadXml(node);
        return field;
    }
    // Constructed before the constructor's body and destroyed after the destructor's, so the fonts
    // and assets outlive the render context.
    TTextTestEnv env;
};
} // namespace

TEST(CInputText, TypingAppendsDrawableBytesWithinTheLimit)
{
    TInputFixture fx;
    // Declared after fx, so the field is destroyed first, while the render context still exists.
    auto field = fx.Field("3");
    EXPECT_EQ(field->maxLength, 3);
    EXPECT_TRUE(field->OnChar('a'));
    EXPECT_FALSE(field->OnChar(1));     // the font has no glyph for a control code
    EXPECT_FALSE(field->OnChar(0xE9));  // a lone high byte is not a character
    EXPECT_TRUE(field->OnChar('b'));
    EXPECT_TRUE(field->OnChar('c'));
    EXPECT_FALSE(field->OnChar('d'));   // limit reached
    // The two refused codes did not use up the limit: a, b and c filled the three places and d was
    // the fourth.
    EXPECT_EQ(field->GetTyped(), "abc");
    EXPECT_EQ(field->GetTextModel().text, "abc");
}

TEST(CInputText, BackspaceRemovesTheLastByteAndStopsAtEmpty)
{
    TInputFixture fx;
    auto field = fx.Field(nullptr);
    EXPECT_EQ(field->maxLength, 0);
    for (char c : std::string("word with no limit at all"))
        EXPECT_TRUE(field->OnChar(c));
    // Code 8 is backspace; it reports true when it removed something and false on an empty field.
    EXPECT_TRUE(field->OnChar(8));
    EXPECT_EQ(field->GetTyped(), "word with no limit at al");
    auto empty = fx.Field(nullptr);
    EXPECT_FALSE(empty->OnChar(8));
    EXPECT_EQ(empty->GetTyped(), "");
}
