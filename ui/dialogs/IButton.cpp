/*
 * Finds a button's pictures, tests its box and runs the models of a labelled button.
 * SButtonPictures::Load takes up to four regions from a layered image, and ShowButtonPicture puts
 * one of them on the sprite. CButtonLabel builds a small animator in which one "pos" model moves
 * sprite and text together; SetLabel must run before there is a text to move.
 */
#include "ui/dialogs/IButton.h"

#include "animation/TextModelBuilders.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"

namespace {

bool TakeRegion(TLayeredImage* layers, const std::string& id, SButtonPicture& out)
{
    const TTextureRegion* region = layers ? layers->FindRegion(id) : nullptr;
    if (!region)
        return false;
    out.texture = region->texture;
    out.rect = region->GetRect();
    out.found = true;
    return true;
}

} // namespace

bool SButtonPictures::Load(TLayeredImage* layers, const std::string& texture)
{
    // The normal picture is required. Without it nothing is marked found, and ShowButtonPicture
    // then leaves the model alone.
    if (!TakeRegion(layers, texture, normal)) {
        LogError("button: no picture \"%s\"", texture.c_str());
        return false;
    }
    if (!TakeRegion(layers, texture + "_down", down))
        down = normal;
    if (!TakeRegion(layers, texture + "_move", move))
        move = normal;
    if (!TakeRegion(layers, texture + "_gray", gray))
        gray = normal;
    return true;
}

void ShowButtonPicture(CSpriteAnimModel* model, const SButtonPicture& picture)
{
    if (!model || !picture.found)
        return;
    model->SetTexture(picture.texture);
    model->SetSourceRect(picture.rect.left, picture.rect.top, picture.rect.right, picture.rect.bottom);
}

void LogButton(const std::string& name, const char* what) { LogEvent("button", "%s %s", name.c_str(), what); }

bool ButtonBoxContains(CSpriteAnimModel* model, int width, int height, int x, int y)
{
    if (!model)
        return false;
    const TVec2 c = model->pos.Get();
    const float s = model->scale.Get();
    // Half sizes on either side of the centre: an 80 wide box at x = 100 with scale 1 is hit from
    // 61 to 139, while 60 and 140 miss.
    const float hw = static_cast<float>(width) * s * 0.5f, hh = static_cast<float>(height) * s * 0.5f;
    const float px = static_cast<float>(x), py = static_cast<float>(y);
    return c.x - hw < px && px < c.x + hw && c.y - hh < py && py < c.y + hh;
}

CButtonLabel::CButtonLabel(TLayeredImage* layers)
{
    animator.layeredImage = layers;
    sprite = new CSpriteAnimModel(&animator, "button", true, true);
    animator.AddModelBack(sprite);
    pos = new CCommonVectorShiftModel(&animator, "pos");
    animator.AddModelFront(pos);
    pos->AddLink("button.pos");
}

void CButtonLabel::SetLabel(const std::string& text, const std::string& font, float scale, float size, uint32_t color)
{
    // For an existing text only the words change; font, scale, size and colour are ignored.
    if (auto* existing = SafeCast<CText>(animator.GetModel("text"))) {
        existing->SetText(text);
    } else {
        // Cut to whole pixels twice: a sprite 200 wide at scale 0.5 gives 100, then a text box of
        // 90.
        const int w = static_cast<int>(static_cast<int>(static_cast<float>(sprite->GetWidth()) * scale) * 0.9);
        const int h = static_cast<int>(static_cast<int>(static_cast<float>(sprite->GetHeight()) * scale) * 0.8);
        animator.AddModelBack(MakeTextModelAuto(&animator, "text", text, font, size, color, "center", "center", 0,
                                                static_cast<float>(w), static_cast<float>(h)));
    }
    // Linked once, however often the label changes.
    if (!linked)
        linked = pos->AddLink("text.pos");
    animator.Update(0);
}

void CButtonLabel::SetPosition(int x, int y, int width, int height)
{
    // Turns the top-left corner into the centre: x = 10 with width 80 gives 50.
    pos->h.Set(TVec2(static_cast<float>(width / 2 + x), static_cast<float>(height / 2 + y)));
    animator.UpdateModels(0);
    animator.UpdateAnimations(0);
}
