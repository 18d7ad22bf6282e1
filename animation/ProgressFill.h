#pragma once
#include "engine/util/TMath.h"

class CFloatHandle;
class TSprite;
class TXmlNode;

// The geometry of pictures and texts that show only a fraction ("degree", 0 to
// 1) of themselves: horizontal bars grow from the left, vertical ones from the
// bottom, and the shown part stays where it lies in the whole picture, which
// is centred on the model's position.

// Where a sprite drawing part of its picture goes and which part it draws.
struct SProgressSprite {
    TVec2 position;
    TRect source;
};

// `full` is the whole picture's source rectangle in texture pixels. The part
// shown is whole pixels of it (the fraction truncated), placed where those lie:
// a fill that rises by less than a pixel leaves the sprite as it was.
SProgressSprite ProgressSpriteFill(const TRect& full, float degree, TVec2 pos, bool vertical);
// The canvas rectangle that uncovers the fraction of a text of the size of
// `full` centred on `pos`.
TRect ProgressClipRect(const TRect& full, float degree, TVec2 pos, bool vertical);

// The whole picture of a sprite: its source rectangle, or the whole texture
// when none was set or the rectangle is narrower than 2 pixels.
TRect ProgressFullRect(const TSprite& sprite);

// "vert" (anything but "true", absent included, fills from the bottom) and
// "degree" (when not empty) of a progress model's element.
void ReadProgressAttributes(TXmlNode& node, bool& vertical, CFloatHandle& degree);
