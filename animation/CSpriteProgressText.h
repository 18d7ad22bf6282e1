#pragma once
#include <memory>
#include <string>

#include "engine/text/CText.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

class TClipper;
class TWindow;

// A text uncovered up to the fraction "degree" (horizontal from the left,
// vertical from the bottom) by a clipping window placed in a host window; the
// text visuals and text entities show their texts through it.
class CSpriteProgressText : public CText {
    QM_CLASS(CSpriteProgressText, CText)
public:
    CSpriteProgressText(CAnimator* owner, const std::string& name, bool vertical);
    ~CSpriteProgressText() override;

    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;

    // Puts the clipper into `window` (which then holds and, should it die
    // first, deletes it) and captures the text's full rectangle.
    void AttachToWindow(TWindow* window);
    TWindow* GetClipper() const { return clipper.GetRaw(); }

    TRect fullRect;
    bool vertical = false;
    CFloatHandle degree;

private:
    // The clipper until it is attached; the host window owns it afterwards.
    std::unique_ptr<TClipper> ownedClipper;
    TSafePointer<TWindow*> clipper;
    TSafePointer<TWindow*> parent;
};
