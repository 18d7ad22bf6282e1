#pragma once
#include <cstdint>
#include <string>

class CAnimator;
class CText;

// Text models made in code (dialogs, buttons, credits, dynamic entities): the
// arguments are written into a MODEL description that the new model loads.
// The model is not added to the owner's list; the caller owns it. `color` is
// 0x??RRGGBB (its top byte is not used); the alignments are the words the text
// model reads ("left", "center", "right" / "top", "center", "bottom").
CText* MakeTextModel(CAnimator* owner, const std::string& name, const std::string& text,
                     const std::string& font, float size, uint32_t color, const std::string& alignX,
                     const std::string& alignY, float linePadding, float w, float h);
// The same, with the texture id "auto": texts that agree share one texture.
CText* MakeTextModelAuto(CAnimator* owner, const std::string& name, const std::string& text,
                         const std::string& font, float size, uint32_t color, const std::string& alignX,
                         const std::string& alignY, float linePadding, float w, float h);
