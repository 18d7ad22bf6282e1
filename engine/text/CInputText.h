#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "animation/CAnimModel.h"
#include "engine/util/TMath.h"

class CSpriteAnimModel;
class CText;

// An editable one-line text field: a text model drawn over an active or an
// inactive frame. Typed characters are taken one byte at a time and only when
// the text's font can draw them. No animator description creates it; code
// that wants a field constructs one.
class CInputText : public CSpriteTransformModel {
public:
    CInputText(CAnimator* owner, const std::string& name);
    ~CInputText() override;

    // The text and both frames read the same element; the frames take their
    // pictures from "texture_active" and "texture_inactive", "length" limits
    // the typed text (0 or absent: no limit).
    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;

    // 8 removes the last byte; any other code is appended when the limit
    // allows and the font has the glyph. True when the typed text changed.
    bool OnChar(int code);
    bool HitTest(const TPoint& point);

    const std::string& GetTyped() const { return typed; }
    CText& GetTextModel() const { return *textModel; }

    bool active = false;
    int16_t maxLength = 0;

private:
    std::unique_ptr<CText> textModel;
    std::unique_ptr<CSpriteAnimModel> activeFrame;
    std::unique_ptr<CSpriteAnimModel> inactiveFrame;
    std::string typed;
};
