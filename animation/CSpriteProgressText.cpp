/*
 * Draws a text through a clipping window that uncovers it by a fraction. AttachToWindow hands the
 * clipper to a host and captures the full rectangle, Update then fits the clipper to "degree" and
 * "pos", and Render clips the drawing to it. Until a host is set, Update leaves the clipper alone.
 */
#include "animation/CSpriteProgressText.h"

#include "animation/ProgressFill.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TWindow.h"

CSpriteProgressText::CSpriteProgressText(CAnimator* owner_, const std::string& name_, bool vertical_)
    : CText(owner_, name_), vertical(vertical_), degree("degree"), ownedClipper(std::make_unique<TClipper>())
{
    degree.AttachTo(*this);
    degree.Set(1);
    clipper = ownedClipper.get();
    sprite->SetFilterMode(1);
}

CSpriteProgressText::~CSpriteProgressText()
{
    ForgetChildren();
    // A host that died first took the clipper with it; both pointers are then null.
    if (parent && clipper) {
        TWindow* attached = clipper.GetRaw();
        // Taken out of the host first, so that the host does not keep a pointer to the deleted
        // window. A clipper never attached is freed by ownedClipper instead.
        parent->RemoveChild(attached);
        delete attached;
    }
}

void CSpriteProgressText::AttachToWindow(TWindow* window)
{
    if (!window || !clipper)
        return;
    if (ownedClipper)
        window->AddChild(ownedClipper.release());
    else
        window->AddChild(clipper.GetRaw());  // moves it from the previous host
    parent = window;
    // Captured only on attaching, so the text should have its final size by then.
    fullRect = ProgressFullRect(*sprite);
    Update(0);
}

void CSpriteProgressText::LoadXml(TXmlNode& node)
{
    CText::LoadXml(node);
    ReadProgressAttributes(node, vertical, degree);
}

void CSpriteProgressText::Update(float dt)
{
    CText::Update(dt);
    if (!parent || !clipper)
        return;
    TRect clip = ProgressClipRect(fullRect, degree.Get(), pos.Get(), vertical);
    clipper->MoveTo(clip.left, clip.top);
    clipper->SetSize(clip.Width(), clip.Height());
}

void CSpriteProgressText::Render()
{
    if (!RenderContext)
        return;
    // The saved state keeps the clip from affecting whatever is drawn next.
    RenderContext->PushState();
    if (clipper)
        clipper->ApplyClip();
    if (visible)
        sprite->Draw();
    RenderContext->PopState();
}
