/*
 * Turns a text and its style into a picture and keeps a sprite showing it where the model's
 * handles say. LoadXml, LoadBinary and SetText store the text and call Layout, which strips the
 * style tags, has the font manager draw into the model's texture and hands that texture to the
 * sprite. The measurements come back in the style, where GetLineStep and Layout itself read them.
 * SyncSprite copies position, angle, scale and alpha to the sprite, forced after loading and
 * otherwise only where they differ. Render copies nothing, so a moved handle shows after the next
 * Update.
 */
#include "engine/text/CText.h"

#include <typeinfo>

#include "engine/data/SBinary.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/text/TFontManager.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"

namespace {

// "true" 1, "false" 0, anything else leaves the flag.
void ReadFlag(const TXmlNode& node, const char* key, uint8_t& flag)
{
    std::string value = node.GetAttribute(key);
    if (value == "true")
        flag = 1;
    else if (value == "false")
        flag = 0;
}

// The uint8_t copy selects the overload above, so this call does not recurse; a flag that is
// neither "true" nor "false" comes back through that copy unchanged if it lies in 0..255.
void ReadFlag(const TXmlNode& node, const char* key, int16_t& flag)
{
    uint8_t v = static_cast<uint8_t>(flag);
    ReadFlag(node, key, v);
    flag = v;
}

// The attribute key, or the fallback key when the first is absent or empty.
const char* Either(const TXmlNode& node, const char* key, const char* fallback)
{
    // Gives back the name, not the value, so the caller can still pass it to ReadNumber with a
    // range.
    return node.GetAttribute(key).empty() ? fallback : key;
}

// Words of an alignment attribute; -1 for absent or unknown.
int AlignWord(const std::string& value, const char* first, const char* last)
{
    // The results are the codes the layout compares with: 0 puts the text at the left or top, 1 in
    // the middle, 2 at the right or bottom.
    if (value == first)
        return 0;
    if (value == "center")
        return 1;
    if (value == last)
        return 2;
    return -1;
}

// A colour channel of 0..1 as the low byte of trunc(value × 255): of a
// channel outside 0..1 the low byte stays, as texts have always read it.
uint32_t ChannelByte(const std::string& model, const TXmlNode& node, const char* key)
{
    return TruncToByte(ReadNumber("model", model, node, key, kCoordinateRange) * 255);
}

void ReadColor(const std::string& model, const TXmlNode& node, uint32_t& color)
{
    // Starts from opaque black, so an absent channel gives 0 and an absent alpha 255, whatever
    // colour the style had before. With red 1 and green 0.5 alone, 0.5 × 255 = 127.5 becomes 0x7F
    // and the result is 0xFFFF7F00.
    color = 0xFF000000u;
    const struct {
        const char* key;
        int shift;
    } channels[] = {{"red", 16}, {"green", 8}, {"blue", 0}, {"alpha", 24}};
    for (const auto& c : channels) {
        if (!node.GetAttribute(c.key).empty())
            color = (color & ~(0xFFu << c.shift)) | (ChannelByte(model, node, c.key) << c.shift);
    }
}

void RemoveAll(std::string& s, const std::string& tag)
{
    // The search goes on at the place of the erased tag, so a second tag directly behind it is
    // found too.
    for (size_t at = s.find(tag); at != std::string::npos; at = s.find(tag, at))
        s.erase(at, tag.size());
}

// A field of a binary text record follows a marker byte that is 0 when present.
template <class T>
bool ReadMarked(SBinary& in, T& value)
{
    // The type of the variable passed in decides how many bytes are read, so changing a field's
    // type changes the record format. An absent field leaves the variable as it was.
    if (in.Read<uint8_t>() != 0)
        return false;
    value = in.Read<T>();
    return true;
}

} // namespace

CText::CText(CAnimator* owner_, const std::string& name_)
    : CSpriteTransformModel(owner_, name_), sprite(std::make_unique<TSprite>()), real("real"), gab("gab")
{
    real.AttachTo(*this);
    gab.AttachTo(*this);
    pos.Set(TVec2(0, 0));
}

// The handles "real" and "gab" are members and are destroyed before the base class destructor
// runs, so the children are dropped here while both still exist.
CText::~CText() { ForgetChildren(); }

int CText::GetWidth() const { return sprite->GetWidth(); }
int CText::GetHeight() const { return sprite->GetHeight(); }

bool CText::SetText(const std::string& newText)
{
    text = newText;
    return Layout(text);
}

bool CText::Layout(const std::string& layoutText)
{
    // SetText has stored its text by now; after the switch, Update renders it if the sprite has no
    // texture left.
    if (RenderContext && RenderContext->modeSwitching)
        return true;
    // Style tags apply to the whole text, and stay for every later text.
    std::string plain = layoutText;
    if (plain.find("<b>") != std::string::npos)
        style.bold = 1;
    if (plain.find("<i>") != std::string::npos)
        style.italic = 1;
    // A closing tag is only removed: it does not end bold or italic, since both belong to the
    // style and not to a part of the text.
    for (const char* tag : {"<b>", "</b>", "<i>", "</i>"})
        RemoveAll(plain, tag);
    // The result is not needed: when nothing fits, texture and measurements stay as they were, and
    // the lines below hand on the earlier ones.
    if (FontManager)
        FontManager->Resolve(texture, plain, style);
    sprite->SetTexture(texture);
    real.Set(TVec2(style.measuredWidth, style.measuredHeight));
    gab.Set(TVec2(style.width, style.height));
    return true;
}

int CText::GetLineStep() const
{
    if (style.lineHeight == 0)
        return 1;
    // The padding counts in tenths of the line height: height 24 with padding 2 gives 24 + 4.8 =
    // 28.8, cut to 28.
    return TruncToInt(style.lineHeight + style.linePadding * style.lineHeight * 0.1);
}

// The sprite's quad: vertices 0 and 1 make its left edge, 2 and 3 its right edge.
CText::SQuadEdges CText::GetQuadEdges() const
{
    SQuadEdges edges;
    const std::vector<SVertex>& v = sprite->vertices;
    if (v.size() < 4)
        return edges;
    edges.left = v[0].x;
    edges.uLeft = v[0].u;
    edges.right = v[2].x;
    edges.uRight = v[2].u;
    return edges;
}

void CText::SetQuadRightEdge(float x, float u)
{
    std::vector<SVertex>& v = sprite->vertices;
    if (v.size() < 4)
        return;
    for (int i : {2, 3}) {
        v[i].x = x;
        v[i].u = u;
    }
    // Changed vertices need a Transform here, because SyncSprite calls it only when a handle
    // differs from the sprite, and a moved edge changes no handle.
    sprite->Transform();
}

void CText::Render()
{
    if (visible)
        sprite->Draw();
}

bool CText::SpritePlaced() const
{
    const TVec2 p = pos.Get();
    const TVec2 s = scale.GetVector();
    // The position is compared in its truncated form, as SyncSprite stores it. With pos.x at 10.7
    // the sprite holds 10; comparing 10.7 itself would differ on every update and transform the
    // quad each time.
    return static_cast<float>(TruncToInt(p.x)) == sprite->x && static_cast<float>(TruncToInt(p.y)) == sprite->y &&
           angle.Get() == sprite->angle && s.x == sprite->sx && s.y == sprite->sy;
}

bool CText::SpriteFaded() const { return trans.Get() == sprite->alpha; }

void CText::SyncSprite(bool force)
{
    if (force || !SpritePlaced()) {
        const TVec2 p = pos.Get();
        const TVec2 s = scale.GetVector();
        sprite->x = static_cast<float>(TruncToInt(p.x));
        sprite->y = static_cast<float>(TruncToInt(p.y));
        sprite->angle = angle.Get();
        sprite->sx = s.x;
        sprite->sy = s.y;
        sprite->Transform();
    }
    if (force || !SpriteFaded())
        sprite->SetAlpha(trans.Get());
}

bool CText::IsAtRest() const
{
    // Each test rules out work that Update would still have: a derived class may add its own,
    // "fps" counts, and a missing texture calls for Layout. An empty text counts as rendered
    // without a texture, because none is created for it.
    return typeid(*this) == typeid(CText) && name != "fps" && (sprite->texture.GetRaw() || text.empty()) &&
           SpritePlaced() && SpriteFaded();
}

void CText::Update(float dt)
{
    // The rendered texture goes with a lost device: render again.
    if (!sprite->texture.GetRaw() && !text.empty())
        Layout(text);
    // Counts calls of Update, not of Render. With dt 0.3 the fourth call brings the timer to 1.2,
    // shows 4 and starts both counters again. Layout is used instead of SetText so that the stored
    // text stays.
    if (name == "fps") {
        ++fpsFrames;
        fpsTimer += dt;
        if (fpsTimer > 1) {
            fpsTimer = 0;
            Layout("FPS: " + IntToString(fpsFrames));
            fpsFrames = 0;
        }
    }
    SyncSprite(false);
}

void CText::LoadXml(TXmlNode& node)
{
    // An absent or empty attribute skips the setter, so the model keeps its earlier value. Colour,
    // texture id and text below are different: they are replaced even when the element does not
    // give them.
    auto number = [&](const char* key, SNumberRange range, auto apply) {
        if (!node.GetAttribute(key).empty())
            apply(ReadNumber("model", name, node, key, range));
    };
    number("x", kCoordinateRange, [this](double v) { pos.SetX(static_cast<float>(v)); });
    number("y", kCoordinateRange, [this](double v) { pos.SetY(static_cast<float>(v)); });
    number(Either(node, "width", "w"), kSizeRange, [this](double v) { style.width = TruncToInt16(v); });
    number(Either(node, "height", "h"), kSizeRange, [this](double v) { style.height = TruncToInt16(v); });
    number("angle", kCoordinateRange, [this](double v) { angle.Set(static_cast<float>(v)); });
    number("scale", kSizeRange, [this](double v) { scale.Set(static_cast<float>(v)); });
    number("trans", kUnitRange, [this](double v) { trans.Set(static_cast<float>(v)); });
    number("size", kSizeRange, [this](double v) { style.size = TruncToInt16(v); });
    // The text builders pass a line padding (tenths of a line; negative tightens); descriptions may too.
    number("line_padding", kCoordinateRange, [this](double v) { style.linePadding = TruncToInt(v); });
    if (int a = AlignWord(node.GetAttribute("align_y"), "top", "bottom"); a >= 0)
        style.alignY = a;
    if (int a = AlignWord(node.GetAttribute("align_x"), "left", "right"); a >= 0)
        style.alignX = a;
    if (std::string font = node.GetAttribute("font"); !font.empty())
        style.fontName = font;
    ReadFlag(node, "wrap", style.wrap);
    ReadFlag(node, "auto_size", style.autoSize);
    ReadFlag(node, "debug", style.debug);
    ReadColor(name, node, style.color);
    style.textureId = node.GetAttribute("texture_id");
    text = node.GetAttribute("text");
    // Read after "text", so a label wins when both are given.
    if (std::string label = node.GetAttribute("label"); !label.empty())
        text = GetString(label);
    // Layout reads the style, so it has to follow every style attribute above.
    Layout(text);
    SyncSprite(true);
}

void CText::LoadBinary(SBinary& in)
{
    // The order of the reads is the record format: text, x, y, scale, angle, trans, width, height,
    // size and two skipped fields. "Temp" remains when the marker says that no text follows.
    text = "Temp";
    if (in.Read<uint8_t>() == 0)
        text = in.ReadString();
    float v = 0;
    if (ReadMarked(in, v))
        pos.SetX(v);
    if (ReadMarked(in, v))
        pos.SetY(v);
    if (ReadMarked(in, v))
        scale.Set(v);
    if (ReadMarked(in, v))
        angle.Set(v);
    if (ReadMarked(in, v))
        trans.Set(v);
    ReadMarked(in, style.width);
    ReadMarked(in, style.height);
    ReadMarked(in, style.size);
    // Both fields are read and dropped, so that the stream stands behind the whole record for
    // whoever reads on.
    uint8_t unused = 0;
    ReadMarked(in, unused);
    ReadMarked(in, unused);
    Layout(text);
    SyncSprite(true);
}
