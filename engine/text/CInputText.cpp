/*
 * An input field made of a text and two frames, one shown while it is active and one while it is
 * not. All three parts load from the same XML node; accepted characters collect in typed, and each
 * change is handed to the text model for display.
 */
#include "engine/text/CInputText.h"

#include "animation/CSpriteAnimModel.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/text/TextEncoding.h"
#include "engine/util/StringUtil.h"

CInputText::CInputText(CAnimator* owner_, const std::string& name_)
    : CSpriteTransformModel(owner_, name_),
      textModel(std::make_unique<CText>(owner_, name_)),
      activeFrame(std::make_unique<CSpriteAnimModel>(owner_, name_ + "active", true, false)),
      inactiveFrame(std::make_unique<CSpriteAnimModel>(owner_, name_ + "inactive", true, false))
{
}

CInputText::~CInputText() = default;

void CInputText::LoadXml(TXmlNode& node)
{
    textModel->LoadXml(node);
    activeFrame->LoadXml(node);
    inactiveFrame->LoadXml(node);
    // Set after the shared load, so a texture named for one state replaces what the node gave that
    // frame.
    if (std::string name = node.GetAttribute("texture_active"); !name.empty())
        activeFrame->SetTexture(name);
    if (std::string name = node.GetAttribute("texture_inactive"); !name.empty())
        inactiveFrame->SetTexture(name);
    maxLength = static_cast<int16_t>(ReadWhole("model", name, node, "length", kCountRange));
}

void CInputText::Render()
{
    (active ? activeFrame : inactiveFrame)->Render();
    // Drawn after the frame so that the text lies on top.
    textModel->Render();
}

void CInputText::Update(float dt)
{
    activeFrame->Update(dt);
    inactiveFrame->Update(dt);
    textModel->Update(dt);
}

bool CInputText::OnChar(int code)
{
    // Code 8 is backspace, handled before the length limit so that a full field can still be
    // shortened.
    if (code == 8) {
        if (typed.empty())
            return false;
        typed.pop_back();
        textModel->SetText(typed);
        return true;
    }
    // A maxLength of 0 means no limit; with 3, a fourth character is refused.
    if (maxLength > 0 && static_cast<int>(typed.size()) >= maxLength)
        return false;
    std::string byte(1, static_cast<char>(code));
    std::u16string wide = Utf8ToWide(byte);
    if (wide.empty() || !FontManager || !FontManager->HasGlyph(wide[0], textModel->style.fontName))
        return false;
    typed += byte;
    textModel->SetText(typed);
    return true;
}

bool CInputText::HitTest(const TPoint& point)
{
    // The active frame is tested in both states, so its area alone decides the hit.
    return activeFrame->HitTest(point, false);
}
