/*
 * Turns binary animator records into models, animations, functions and events, and turns animator
 * XML into such records. Reading goes down by level: the animator reads a record code and hands
 * the cursor to a model or an animation, which hands it on to its events and functions. Each level
 * has to consume exactly its own bytes, or the next code is read out of step. The shared cursor
 * also carries failure, which ends the loops of the levels above. Writing walks the XML in the
 * same nesting and must put the fields in the order in which the readers take them.
 */
#include "animation/AnimatorFormat.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "animation/CAnimator.h"
#include "engine/data/NumberRead.h"
#include "engine/data/SBinary.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"

namespace ban {

// Leaves out untouched when the field is absent or the presence byte can't be read, so callers set
// their default first; the other ReadOpt functions do the same. True means only that the field was
// marked present: whether its value was read whole shows in in.Failed().
bool ReadOptString(SBinary& in, std::string& out)
{
    if (in.Read<uint8_t>() != kPresent || in.Failed())
        return false;
    out = in.ReadString();
    return true;
}

bool ReadOptFloat(SBinary& in, float& out)
{
    if (in.Read<uint8_t>() != kPresent || in.Failed())
        return false;
    out = in.Read<float>();
    return true;
}

bool ReadOptByte(SBinary& in, uint8_t& out)
{
    if (in.Read<uint8_t>() != kPresent || in.Failed())
        return false;
    out = in.Read<uint8_t>();
    return true;
}

bool ReadOptShort(SBinary& in, int16_t& out)
{
    if (in.Read<uint8_t>() != kPresent || in.Failed())
        return false;
    out = in.Read<int16_t>();
    return true;
}

void StopAtUnknownCode(SBinary& in, const char* what, int code)
{
    // The code has already been read, so the cursor stands one past it: for a code at byte 12 the
    // position is 13, and 13 - 1 is reported.
    LogError("animator: unknown %s code %d at byte %u of binary animator data; the rest is not read", what, code,
             in.GetPosition() - 1);
    // The read loops run while AtEnd() is false, so this one move ends the nested loops without a
    // flag passed between them.
    in.Seek(in.GetSize());
}

void SkipUnknownCode(SBinary& in, const char* what, int code)
{
    // Data read out of step can give a long run of unknown codes, each skipped as one byte; this
    // test keeps that to a single message.
    if (in.FirstNotice())
        LogError("animator: unknown %s code %d at byte %u of binary animator data skipped (and any further unknown "
                 "codes of this data)",
                 what, code, in.GetPosition() - 1);
}

void WriteOptString(SBinary& out, bool present, const std::string& value)
{
    out.Write<uint8_t>(present ? kPresent : kAbsent);
    if (present)
        out.WriteString(value);
}

void WriteOptFloat(SBinary& out, bool present, float value)
{
    out.Write<uint8_t>(present ? kPresent : kAbsent);
    if (present)
        out.Write<float>(value);
}

// The presence byte is written even without a value, because the readers expect it for each
// optional field. A present 1 is stored as the two bytes 0, 1 and an absent one as the single byte
// 1.
void WriteOptByte(SBinary& out, bool present, uint8_t value)
{
    out.Write<uint8_t>(present ? kPresent : kAbsent);
    if (present)
        out.Write<uint8_t>(value);
}

void WriteOptShort(SBinary& out, bool present, int16_t value)
{
    out.Write<uint8_t>(present ? kPresent : kAbsent);
    if (present)
        out.Write<int16_t>(value);
}

} // namespace ban

// ---- reading ----

void CAnimFunction::LoadBinary(SBinary& in)
{
    handlePath = in.ReadString();
    // The binary record has no speed field, so the speed is the one an XML function without
    // "speed_k" gets.
    speed.Set(1);
}

namespace {
// The body both keyframe function kinds share after the handle path: the
// optional linear and cycle flags, then key records (time, value, optional
// tension) up to the end marker. `readValue` reads one key's value. The
// binary form never sets the spline's wrap flag.
template <class TFunction, class FReadValue>
void LoadKeyRecords(TFunction& function, SBinary& in, FReadValue readValue)
{
    // The qualified name picks the base reader. A plain function.LoadBinary(in) would enter the
    // derived one again and recurse without end.
    function.CAnimFunction::LoadBinary(in);
    uint8_t flag = 0;
    if (ban::ReadOptByte(in, flag))
        function.linear = flag != 0;
    if (ban::ReadOptByte(in, flag))
        function.cycle = flag != 0;
    while (!in.AtEnd()) {
        uint8_t code = in.Read<uint8_t>();
        if (code == 0)
            return;
        if (code != ban::kKey) {
            ban::SkipUnknownCode(in, "key", code);
            continue;
        }
        float t = in.Read<float>();
        auto value = readValue(in);
        // Set anew for each key, because ReadOptFloat leaves it alone when the tension is absent;
        // declared outside the loop, it would hand one key's tension to the next.
        float k = 0.5f;
        ban::ReadOptFloat(in, k);
        // Tested before AddKey so that a key cut off by the end of the data never reaches the
        // spline. The keys before it stay, and the caller sees the failure on the cursor.
        if (in.Failed())
            return;
        function.spline.AddKey(t, value, k);
    }
}
} // namespace

void CAnimFunction1D::LoadBinary(SBinary& in)
{
    LoadKeyRecords(*this, in, [](SBinary& b) { return b.Read<float>(); });
}

void CAnimFunction2D::LoadBinary(SBinary& in)
{
    LoadKeyRecords(*this, in, [](SBinary& b) {
        // Read in separate statements because C++ doesn't fix the order in which call arguments
        // are evaluated; TVec2(b.Read<float>(), b.Read<float>()) could swap x and y.
        float x = b.Read<float>();
        float y = b.Read<float>();
        return TVec2(x, y);
    });
}

// True only when the item list was closed by code 0 with no failed read. Data that ends without
// that code gives false, although the items read until then remain in the event.
bool CAnimEvent::LoadBinary(SBinary& in)
{
    time = in.Read<float>();
    ban::ReadOptString(in, name);
    while (!in.AtEnd()) {
        uint8_t code = in.Read<uint8_t>();
        std::string id;
        if (code == 0) {
            return !in.Failed();
        } else if (code == ban::kItemSetValue) {
            std::string path = in.ReadString();
            // id is declared inside the loop, so an item without an id gets an empty one and not
            // that of the item before.
            ban::ReadOptString(in, id);
            uint8_t kind = in.Read<uint8_t>();
            if (kind == ban::kValue1d) {
                float v = in.Read<float>();
                AddSetValue(path, v, id);
            } else if (kind == ban::kValue2d) {
                float x = in.Read<float>();
                float y = in.Read<float>();
                AddSetValue2d(path, id, x, y);
            }
        } else if (code == ban::kItemSetAnimation) {
            std::string anim = in.ReadString();
            ban::ReadOptString(in, id);
            uint8_t noSet = 0;
            ban::ReadOptByte(in, noSet);
            AddSetAnimation(anim, noSet != 0, id);
        } else if (code == ban::kItemUnhandle) {
            std::string path = in.ReadString();
            ban::ReadOptString(in, id);
            AddUnhandle(path)->name = id;
        } else {
            ban::SkipUnknownCode(in, "event item", code);
        }
        if (in.Failed())
            return false;
    }
    return false;
}

bool CAnimator::CAnim::LoadBinary(SBinary& in, CAnimator& animator, const std::string& animName)
{
    name = animName;
    ban::ReadOptString(in, activeFunctionName);
    uint8_t flag = 0;
    if (ban::ReadOptByte(in, flag))
        noSetCurrent = flag != 0;
    // Stays false until the end code is met, so leaving the loop in another way (data at its end,
    // a failed read, a broken event, an unknown function type) reports the animation as
    // incomplete.
    bool ok = false;
    while (!in.AtEnd() && !in.Failed()) {
        uint8_t code = in.Read<uint8_t>();
        if (code == ban::kAnimEnd) {
            ok = !in.Failed();
            break;
        }
        if (code == ban::kAnimEvent) {
            auto event = std::make_unique<CAnimEvent>();
            bool complete = event->LoadBinary(in);
            // Stored before the result is looked at, so an event that was cut short is still kept
            // with the items it got.
            events.push_back(std::move(event));
            if (!complete)
                break;
        } else if (code == ban::kAnimFunc) {
            std::string functionName = in.ReadString();
            uint8_t type = in.Read<uint8_t>();
            // After a failed read the type means nothing, so no function is created from it; the
            // test below likewise keeps a cut file from being reported as an unknown type.
            CAnimFunction* f = in.Failed() ? nullptr : CreateFunction(type, functionName, animator);
            if (!f) {
                if (!in.Failed())
                    ban::StopAtUnknownCode(in, "function type", type);
                break;
            }
            // Listed before its body is read. LoadBinary returns nothing here, so a failure in the
            // keys is noticed by the loop condition, which ends the loop with ok still false.
            functions.emplace_back(f);
            f->LoadBinary(in);
        } else {
            ban::SkipUnknownCode(in, "animation record", code);
        }
    }
    // Runs after each way out of the loop, so a partly read animation has its events sorted too.
    SortEvents();
    return ok;
}

// Each record is added to the animator as it is met and nothing is taken back on failure, so false
// can leave a partly filled animator. True means that the data ended exactly behind a record;
// empty data also gives true.
bool CAnimator::LoadBinary(SBinary& in)
{
    while (!in.AtEnd() && !in.Failed()) {
        uint8_t code = in.Read<uint8_t>();
        if (code == ban::kRecordModel) {
            uint8_t modelCode = in.Read<uint8_t>();
            std::string modelName = in.ReadString();
            // Checked before CreateBinaryModel so that a code or name cut off by the end of the
            // data creates no model.
            if (in.Failed())
                break;
            CHandle* model = CreateBinaryModel(modelCode, modelName, *this);
            if (!model) {
                ban::StopAtUnknownCode(in, "model", modelCode);
                return false;
            }
            AddModelBack(model);
            model->LoadBinary(in);
        } else if (code == ban::kRecordAnimation) {
            std::string animName = in.ReadString();
            if (in.Failed())
                break;
            CAnim* anim = AddAnimation(animName);
            // A second definition of a name is read into a scratch animation and
            // dropped, so that the records behind it are read in step.
            CAnim scratch(this, animName);
            // A false result ends the whole load: after an incomplete animation the start of the
            // next record isn't known.
            if (!(anim ? anim : &scratch)->LoadBinary(in, *this, animName))
                return false;
        } else {
            ban::SkipUnknownCode(in, "record", code);
        }
    }
    return !in.Failed();
}

// ---- writing ----

namespace {
using ban::WriteOptByte;
using ban::WriteOptFloat;
using ban::WriteOptShort;
using ban::WriteOptString;

// An element of the description as the lines name it: its tag and its id or name.
std::string Named(const TXmlNode& where)
{
    // The two attributes are joined without a separator, which reads well as long as an element
    // has just one of them: a FUNC named fade gives FUNC "fade".
    return where.GetName() + " \"" + where.GetAttribute("id") + where.GetAttribute("name") + "\"";
}

// A number of an element of `where` (a model, a function or an event), held in
// the range the XML form reads it in; a key's or an item's tag leads its attribute.
float Num(const TXmlNode& where, const TXmlNode& node, const char* key, SNumberRange range)
{
    // Compares addresses, not contents: only when the caller passes the same node twice does the
    // attribute stand alone. "t" of an event is reported as "t", that of a key as "POINT t".
    const std::string attribute = &node == &where ? key : node.GetName() + " " + key;
    return static_cast<float>(ReadNumber("banwrite", Named(where), attribute, node.GetAttribute(key), range));
}

void Drop(const TXmlNode& where, const char* what)
{
    LogError("banwrite: %s: %s can't be stored in a binary animator file; dropped", Named(where).c_str(), what);
}

void WriteSpriteBody(TXmlNode& model, SBinary& out)
{
    std::string texture = model.GetAttribute("texture");
    WriteOptString(out, !texture.empty(), texture);
    // The order of this table is the order in the file and must match the sprite body's reader;
    // each entry also carries the range its number is held in.
    const std::pair<const char*, SNumberRange> numbers[] = {
        {"x", kCoordinateRange}, {"y", kCoordinateRange}, {"scale", kSizeRange}, {"angle", kCoordinateRange},
        {"trans", kUnitRange}};
    for (const auto& [key, range] : numbers) {
        // An attribute that isn't given is written as absent and not as 0, so that a missing
        // "scale" doesn't turn into a scale of zero.
        const bool given = !model.GetAttribute(key).empty();
        WriteOptFloat(out, given, given ? Num(model, model, key, range) : 0);
    }
    out.Write<uint8_t>(0);
    // The XML form reads the pivot only with a texture and a "cent_x"; the file holds it in 16 bits.
    bool centre = !texture.empty() && !model.GetAttribute("cent_x").empty();
    constexpr SNumberRange kShort{INT16_MIN, INT16_MAX};
    // Both halves of the pivot hang on the same flag, so they are present or absent together.
    WriteOptShort(out, centre, centre ? static_cast<int16_t>(Num(model, model, "cent_x", kShort)) : 0);
    WriteOptShort(out, centre, centre ? static_cast<int16_t>(Num(model, model, "cent_y", kShort)) : 0);
    for (const char* key : {"rend_type", "twice", "hor_flip", "vert_flip"})
        if (!model.GetAttribute(key).empty())
            Drop(model, key);
}

void WriteModel(TXmlNode& model, SBinary& out)
{
    std::string type = model.GetAttribute("type");
    // The type is checked before the first byte goes out, so a dropped model leaves no half record
    // behind. Both accepted types are written with the sprite code, so the file doesn't tell them
    // apart.
    if (type != "sprite" && type != "3dsprite") {
        Drop(model, ("a model of type \"" + type + "\"").c_str());
        return;
    }
    out.Write<uint8_t>(ban::kRecordModel);
    out.Write<uint8_t>(ban::kModelSprite);
    out.WriteString(model.GetAttribute("id"));
    WriteSpriteBody(model, out);
}

void WriteFunction(TXmlNode& func, SBinary& out)
{
    std::string type = func.GetAttribute("type");
    bool is2d = type == "2d";
    if (type != "1d" && !is2d) {
        Drop(func, ("a function of type \"" + type + "\"").c_str());
        return;
    }
    for (const char* key : {"speed_k", "timeshift"})
        if (!func.GetAttribute(key).empty())
            Drop(func, key);
    bool cycle = func.GetAttribute("cycle") == "true";
    // Only the wrap is lost: the cycle flag itself is still written below, for 2d functions as
    // well.
    if (is2d && cycle)
        Drop(func, "the wrap of a repeating 2d spline");
    out.Write<uint8_t>(ban::kAnimFunc);
    out.WriteString(func.GetAttribute("name"));
    out.Write<uint8_t>(is2d ? 2 : 1);
    out.WriteString(func.GetAttribute("handle"));
    std::string linear = func.GetAttribute("linear");
    // Follows the XML loader, where the two kinds treat "linear" differently: linear="false" is
    // stored as 1 for a 2d function and as 0 for a 1d one.
    WriteOptByte(out, true, is2d ? !linear.empty() : linear == "true");
    WriteOptByte(out, true, cycle);
    TXmlNode* point = nullptr;
    while (func.NextChild(&point)) {
        if (!point->IsName("POINT"))
            continue;
        out.Write<uint8_t>(ban::kKey);
        out.Write<float>(Num(func, *point, "t", kTimeRange));
        if (is2d) {
            out.Write<float>(Num(func, *point, "x", kCoordinateRange));
            out.Write<float>(Num(func, *point, "y", kCoordinateRange));
        } else {
            out.Write<float>(Num(func, *point, "val", kCoordinateRange));
        }
        // A key without "k" is stored as absent, and the reader then uses its own 0.5; writing the
        // 0 would change the curve.
        const bool weighted = !point->GetAttribute("k").empty();
        WriteOptFloat(out, weighted, weighted ? Num(func, *point, "k", kUnitRange) : 0);
    }
    out.Write<uint8_t>(0);
}

void WriteSetValue(const TXmlNode& event, TXmlNode& item, SBinary& out)
{
    // The first non-empty of the three spellings wins, in the same order as in the XML loader, so
    // both forms of a file address the same handle.
    std::string path = item.GetAttribute("handler");
    if (path.empty())
        path = item.GetAttribute("handle");
    if (path.empty())
        path = item.GetAttribute("h");
    std::string text = item.GetAttribute("value");
    bool is2d = item.GetAttribute("type") == "2d";
    // An empty value copies the empty path, which reads 0: the same as 0.
    if (!is2d && ParseDouble(text) == 0 && !text.empty() && text != "0" && text != "0.0") {
        Drop(item, "a value copied from another handle");
        return;
    }
    out.Write<uint8_t>(ban::kItemSetValue);
    out.WriteString(path);
    std::string id = item.GetAttribute("id");
    WriteOptString(out, !id.empty(), id);
    out.Write<uint8_t>(is2d ? ban::kValue2d : ban::kValue1d);
    if (is2d) {
        out.Write<float>(Num(event, item, "x", kCoordinateRange));
        out.Write<float>(Num(event, item, "y", kCoordinateRange));
    } else {
        out.Write<float>(Num(event, item, "value", kCoordinateRange));
    }
}

void WriteEvent(TXmlNode& event, SBinary& out)
{
    // The event itself is still written, with its time and items, but without "cycle" and
    // "cycle_time".
    if (event.GetAttribute("cycle") == "true")
        Drop(event, "repetition");
    out.Write<uint8_t>(ban::kAnimEvent);
    out.Write<float>(Num(event, event, "t", kTimeRange));
    std::string id = event.GetAttribute("id");
    WriteOptString(out, !id.empty(), id);
    TXmlNode* item = nullptr;
    while (event.NextChild(&item)) {
        std::string itemId = item->GetAttribute("id");
        if (item->IsName("SET_VALUE")) {
            WriteSetValue(event, *item, out);
        } else if (item->IsName("SET_ANIMATION")) {
            out.Write<uint8_t>(ban::kItemSetAnimation);
            out.WriteString(item->GetAttribute("anim"));
            WriteOptString(out, !itemId.empty(), itemId);
            // Any non-empty text counts as set, even no_set="false", as in the XML loader.
            WriteOptByte(out, true, !item->GetAttribute("no_set").empty());
        } else if (item->IsName("UNHANDLE")) {
            out.Write<uint8_t>(ban::kItemUnhandle);
            out.WriteString(item->GetAttribute("handler"));
            WriteOptString(out, !itemId.empty(), itemId);
        } else if (item->IsName("DEACTIVATE_ANIM") || item->IsName("PUSH_MODEL")) {
            Drop(*item, "this item");
        }
    }
    out.Write<uint8_t>(0);
}

void WriteAnimation(TXmlNode& anim, SBinary& out)
{
    out.Write<uint8_t>(ban::kRecordAnimation);
    out.WriteString(anim.GetAttribute("name"));
    std::string active = anim.GetAttribute("active_func");
    WriteOptString(out, !active.empty(), active);
    // Stored only when set, so the value is always 1; otherwise the reader keeps the animation's
    // own default.
    WriteOptByte(out, !anim.GetAttribute("no_set_curr").empty(), 1);
    TXmlNode* child = nullptr;
    while (anim.NextChild(&child)) {
        if (child->IsName("FUNC"))
            WriteFunction(*child, out);
        else if (child->IsName("EVENT"))
            WriteEvent(*child, out);
    }
    out.Write<uint8_t>(ban::kAnimEnd);
}
} // namespace

// Appends bare records to body, without the length that leads a file. Elements other than MODEL
// and ANIMATION are passed over in silence.
bool ban::WriteAnimatorBody(TXmlNode& root, SBinary& body)
{
    // Without append each ANIMATOR replaces the one before: only the last counts.
    std::vector<uint8_t> last;
    int count = 0;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child)) {
        if (child->IsName("ANIMATOR")) {
            // Overwritten at each ANIMATOR, so after the loop it holds the image of the last one;
            // its bytes aren't changed again while the second loop reads them.
            last = child->GetImage();
            ++count;
        }
    }
    if (count == 0) {
        LogError("banwrite: no ANIMATOR element");
        return false;
    }
    if (count > 1)
        LogError("banwrite: %d ANIMATOR elements; only the last one is loaded, so only it is written", count);
    TXmlNode animator;
    animator.Attach(last.data(), static_cast<uint32_t>(last.size()));
    while (animator.NextChild(&child)) {
        if (child->IsName("MODEL"))
            WriteModel(*child, body);
        else if (child->IsName("ANIMATION"))
            WriteAnimation(*child, body);
    }
    return true;
}

bool ban::ConvertAnimatorFile(const std::string& xmlPath, const std::string& banPath)
{
    TXmlNode root;
    ConvertXmlFile(xmlPath, root);
    SBinary body;
    // Returns before anything is saved, so a source without an ANIMATOR leaves an existing file at
    // banPath as it was.
    if (!WriteAnimatorBody(root, body))
        return false;
    if (!body.SaveToFile(banPath)) {
        LogError("banwrite: can't write %s", banPath.c_str());
        return false;
    }
    return true;
}
