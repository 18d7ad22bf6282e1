/*
 * Converts SDynFile to and from a binary body and an XML twin, and reads and writes the separate
 * SDynModelRecord of optional fields. ReadDynBody moves a bounds-checked cursor through header,
 * animations, materials, objects and trailing records; WriteDynBody emits the same order, so a
 * change to one needs the same change in the other. ReadDynXml walks an element tree and
 * WriteDynXml builds one. Both SDynFile readers reset their output first and end with
 * ValidateDynFile, so a true result means that material ids and face corners resolve.
 */
#include "scene/dynamic/DynFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "animation/AnimatorFormat.h"
#include "engine/data/NumberRead.h"
#include "engine/data/SBinary.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/util/StringUtil.h"

namespace {

// Smallest stored sizes, used to check a count against the bytes left before
// anything is reserved for it.
constexpr uint32_t kMinAnimationBytes = 2 + 4 + 4 + 1 + 2;
// An id, the length of an empty texture name and a value count make 10 bytes. With 25 bytes left,
// a count of 3 would need 30 and is refused before the list grows.
constexpr uint32_t kMinMaterialBytes = 4 + 2 + 4;
// Name length, material id, x, y, z, three counts and the shared flag: the 31 bytes of an object
// with no name, vertices, faces or frames. If a field leaves the layout, this must shrink with it,
// or valid files would be refused.
constexpr uint32_t kMinObjectBytes = 2 + 4 + 12 + 4 + 4 + 4 + 1;
constexpr uint32_t kBaseVertexBytes = 12;
constexpr uint32_t kFaceBytes = 12;
// The two floats alone. The smaller size is the one to check with, because the flag that says
// whether texture coordinates follow is read after the frame count.
constexpr uint32_t kSharedVertexBytes = 8;
// Texture coordinates are stored as int16 thousandths: 250 means 0.25, and the range is -32.768 to
// 32.767.
constexpr float kUvScale = 1000.0f;

// A bounds-checked cursor over the body: every read first checks the bytes
// left, and the first failure is kept as the error text.
class TDynCursor {
public:
    TDynCursor(const uint8_t* bytes, uint32_t count) : data(bytes), size(count) {}

    template <class T>
    bool Read(T& value, const char* what)
    {
        if (Left() < sizeof(T))
            return Fail(what);
        // Copied byte by byte because a field after a string can start at any offset, where a
        // direct typed read could be misaligned. The bytes are taken in the machine's own order.
        std::memcpy(&value, data + pos, sizeof(T));
        pos += sizeof(T);
        return true;
    }

    bool String(std::string& text, const char* what)
    {
        uint16_t length = 0;
        if (!Read(length, what))
            return false;
        // The length includes the closing NUL, so "gate" has length 5. The text ends at its first
        // NUL, but the cursor moves by the full length, so the next field is found even when the
        // text is shorter.
        if (Left() < length)
            return Fail(what);
        const char* chars = reinterpret_cast<const char*>(data + pos);
        // The characters up to their NUL; a length of 0 (no NUL counted) reads as "".
        text.assign(chars, length > 0 ? strnlen(chars, length - 1u) : 0);
        pos += length;
        return true;
    }

    // A record count: not negative, and not more records of at least
    // minBytes each than the bytes left can hold.
    bool Count(int32_t& n, uint64_t minBytes, const char* what) { return Read(n, what) && CheckCount(n, minBytes, what); }

    // The same for a count read earlier (the header holds three).
    bool CheckCount(int32_t n, uint64_t minBytes, const char* what)
    {
        // The product is made in 64 bits, since a count times a record size can pass 32 bits. The
        // sign test is needed as well: with minBytes 0 a negative count would otherwise fit.
        if (n >= 0 && static_cast<uint64_t>(n) * minBytes <= Left())
            return true;
        if (error.empty())
            error = Format("%s count %d does not fit the %u bytes left at byte %u", what, n, Left(), pos);
        return false;
    }

    bool Fail(const char* what)
    {
        // The first failure stays, as it names the place where reading stopped.
        if (error.empty())
            error = Format("%s cut short at byte %u of %u", what, pos, size);
        return false;
    }

    bool AtEnd() const { return pos >= size; }
    // Can't wrap below zero, because pos moves only after a check that the bytes are there.
    uint32_t Left() const { return size - pos; }

    std::string error;

private:
    // Not owned; the bytes must outlive the cursor. Strings are copied out of them.
    const uint8_t* data;
    uint32_t size;
    uint32_t pos = 0;
};

bool ReadAnimation(TDynCursor& in, SDynAnimationData& a)
{
    uint8_t loop = 0;
    bool ok = in.String(a.name, "animation name") && in.Read(a.start, "animation") && in.Read(a.end, "animation") &&
              in.Read(loop, "animation") && in.String(a.next, "animation next");
    a.loop = loop != 0;
    return ok;
}

bool ReadMaterial(TDynCursor& in, SDynMaterialData& m)
{
    int32_t n = 0;
    if (!in.Read(m.id, "material") || !in.String(m.texture, "material texture") ||
        !in.Count(n, sizeof(int16_t), "material value"))
        return false;
    // Count has shown that n values fit in the bytes left, so the size of the input bounds this
    // reservation.
    m.frameIndices.reserve(static_cast<size_t>(n));
    m.frameValues.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int16_t v = 0;
        if (!in.Read(v, "material value"))
            return false;
        // The binary form stores no frame index, so the position serves as one: 0, 1, 2 and so on.
        m.frameIndices.push_back(i);
        m.frameValues.push_back(v);
    }
    return true;
}

// One vertex: f32 x, f32 y and, unless the coordinates are shared, i16 u and v
// in thousandths (shared ones are the base vertex's).
bool ReadVertex(TDynCursor& in, CDynVertex& v, const CDynVertex* shared)
{
    if (!in.Read(v.x, "vertex") || !in.Read(v.y, "vertex"))
        return false;
    if (shared) {
        v.u = shared->u;
        v.v = shared->v;
        return true;
    }
    int16_t u = 0, w = 0;
    if (!in.Read(u, "vertex") || !in.Read(w, "vertex"))
        return false;
    v.u = u / kUvScale;
    v.v = w / kUvScale;
    return true;
}

bool ReadFrames(TDynCursor& in, SDynObjectData& o, int32_t vertexCount)
{
    int32_t k = 0;
    uint8_t shared = 0;
    if (!in.Count(k, static_cast<uint64_t>(vertexCount) * kSharedVertexBytes, "frame") ||
        !in.Read(shared, "frame"))
        return false;
    // Frames of an object without vertices take no bytes, so the check above passes any count that
    // isn't negative. This limit is what bounds the resize below in that case.
    if (k > kMaxDynFrames) {
        in.error = Format("object \"%s\" holds %d frames, more than %d", o.name.c_str(), k, kMaxDynFrames);
        return false;
    }
    o.frames.resize(static_cast<size_t>(k));
    for (int32_t f = 0; f < k; ++f) {
        CDynFrame& frame = o.frames[static_cast<size_t>(f)];
        frame.number = f;
        frame.vertices.resize(static_cast<size_t>(vertexCount));
        for (int32_t i = 0; i < vertexCount; ++i) {
            CDynVertex& v = frame.vertices[static_cast<size_t>(i)];
            v.id = i;
            // Shared coordinates come from the base vertex of the same index, so the base vertices
            // must be read before the frames, as ReadObject does.
            if (!ReadVertex(in, v, shared ? &o.base.vertices[static_cast<size_t>(i)] : nullptr))
                return false;
        }
    }
    return true;
}

bool ReadObject(TDynCursor& in, SDynObjectData& o)
{
    int32_t v = 0, f = 0;
    if (!in.String(o.name, "object name") || !in.Read(o.materialId, "object") || !in.Read(o.x, "object") ||
        !in.Read(o.y, "object") || !in.Read(o.z, "object") || !in.Count(v, kBaseVertexBytes, "vertex"))
        return false;
    o.base.vertices.resize(static_cast<size_t>(v));
    for (int32_t i = 0; i < v; ++i) {
        o.base.vertices[static_cast<size_t>(i)].id = i;
        if (!ReadVertex(in, o.base.vertices[static_cast<size_t>(i)], nullptr))
            return false;
    }
    if (!in.Count(f, kFaceBytes, "face"))
        return false;
    o.faces.resize(static_cast<size_t>(f));
    for (int32_t i = 0; i < f; ++i) {
        // The corners are taken as stored; ValidateDynFile checks them once the whole body has
        // been read.
        CDynFace& face = o.faces[static_cast<size_t>(i)];
        face.id = i;
        if (!in.Read(face.a, "face") || !in.Read(face.b, "face") || !in.Read(face.c, "face"))
            return false;
    }
    return ReadFrames(in, o, v);
}

bool ReadRecord(TDynCursor& in, SDynRecord& r)
{
    // A kind other than effect or event ends after its 4 bytes, and an unknown type ends after its
    // type word. Records carry no length, so the next one is read from right there.
    if (!in.Read(r.kind, "record"))
        return false;
    if (r.kind == SDynRecord::kEffect) {
        if (!in.String(r.type, "effect"))
            return false;
        if (r.type == "part_system")
            return in.String(r.name, "effect") && in.String(r.mesh, "effect") && in.String(r.source, "effect");
        if (r.type == "sound")
            return in.String(r.name, "effect") && in.String(r.source, "effect");
    } else if (r.kind == SDynRecord::kEvent) {
        if (!in.String(r.type, "event"))
            return false;
        if (r.type == "part_system" || r.type == "sound")
            return in.String(r.name, "event") && in.Read(r.frame, "event") && in.String(r.parameter, "event") &&
                   in.Read(r.value, "event");
    }
    return true;
}

template <class T, class F>
bool ReadList(TDynCursor& in, std::vector<T>& list, int32_t count, F read)
{
    // The count must have passed CheckCount, which refuses negative values and bounds this resize.
    // The items exist before they are read, so after a failure the rest of the list holds default
    // ones.
    list.resize(static_cast<size_t>(count));
    for (T& item : list)
        if (!read(in, item))
            return false;
    return true;
}

int16_t ToThousandths(float f)
{
    // 0.25 becomes 250, while 40 would be 40000 and is held at 32767. The clamp has to come before
    // the cast, because converting a double outside the int16 range is undefined.
    double v = std::round(static_cast<double>(f) * kUvScale);
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

// Clamps instead of wrapping: 40000 is stored as 32767, where a plain cast would give -25536.
int16_t ToShort(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// True when every frame keeps the base vertices' texture coordinates, as the
// binary form stores them.
bool SharesTextureCoordinates(const SDynObjectData& o)
{
    // Compares the rounded values, so 0.2501 and 0.25 count as equal, both being 250. The base is
    // indexed by the frame's vertices, so WriteObject must have checked that the sizes match. An
    // object without frames counts as sharing.
    for (const CDynFrame& frame : o.frames)
        for (size_t i = 0; i < frame.vertices.size(); ++i) {
            const CDynVertex& a = frame.vertices[i];
            const CDynVertex& b = o.base.vertices[i];
            if (ToThousandths(a.u) != ToThousandths(b.u) || ToThousandths(a.v) != ToThousandths(b.v))
                return false;
        }
    return true;
}

void WriteVertex(SBinary& out, const CDynVertex& v, bool withUv)
{
    out.Write<float>(v.x);
    out.Write<float>(v.y);
    if (withUv) {
        out.Write<int16_t>(ToThousandths(v.u));
        out.Write<int16_t>(ToThousandths(v.v));
    }
}

bool WriteObject(SBinary& out, const SDynObjectData& o, std::string& error)
{
    // The body stores one vertex count per object and none per frame, so a frame of another size
    // would shift everything read after it. The test runs before any byte of this object is
    // written.
    for (const CDynFrame& frame : o.frames)
        if (frame.vertices.size() != o.base.vertices.size()) {
            error = Format("object \"%s\": frame %d has %zu vertices, the base %zu", o.name.c_str(), frame.number,
                           frame.vertices.size(), o.base.vertices.size());
            return false;
        }
    out.WriteString(o.name);
    out.Write<int32_t>(o.materialId);
    out.Write<float>(o.x);
    out.Write<float>(o.y);
    out.Write<float>(o.z);
    out.Write<int32_t>(static_cast<int32_t>(o.base.vertices.size()));
    for (const CDynVertex& v : o.base.vertices)
        WriteVertex(out, v, true);
    out.Write<int32_t>(static_cast<int32_t>(o.faces.size()));
    for (const CDynFace& f : o.faces) {
        out.Write<int32_t>(f.a);
        out.Write<int32_t>(f.b);
        out.Write<int32_t>(f.c);
    }
    // One flag covers all frames of the object, so a single frame with its own coordinates makes
    // all of them store theirs. Ten frames of 4 vertices take 320 bytes when shared and 480
    // otherwise.
    bool shared = SharesTextureCoordinates(o);
    out.Write<int32_t>(static_cast<int32_t>(o.frames.size()));
    out.Write<uint8_t>(shared ? 1 : 0);
    for (const CDynFrame& frame : o.frames)
        for (const CDynVertex& v : frame.vertices)
            WriteVertex(out, v, !shared);
    return true;
}

void WriteRecord(SBinary& out, const SDynRecord& r)
{
    out.Write<int32_t>(r.kind);
    if (r.kind != SDynRecord::kEffect && r.kind != SDynRecord::kEvent)
        return;
    out.WriteString(r.type);
    // This must name the same types as ReadRecord. Fields written for a type the reader doesn't
    // know would be taken for the next record's kind.
    bool known = r.type == "part_system" || r.type == "sound";
    if (!known)
        return;
    out.WriteString(r.name);
    if (r.kind == SDynRecord::kEffect) {
        if (r.type == "part_system")
            out.WriteString(r.mesh);
        out.WriteString(r.source);
        return;
    }
    out.Write<int32_t>(r.frame);
    out.WriteString(r.parameter);
    out.Write<int32_t>(r.value);
}

} // namespace

bool ReadDynBody(const uint8_t* data, uint32_t size, SDynFile& out, std::string& error)
{
    out = SDynFile();
    TDynCursor in(data, size);
    int32_t a = 0, m = 0, o = 0;
    bool ok = in.Read(out.firstFrame, "header") && in.Read(out.lastFrame, "header") && in.Read(a, "header") &&
              in.Read(m, "header") && in.Read(o, "header");
    // Each count is checked where its records start, against the bytes left then.
    ok = ok && in.CheckCount(a, kMinAnimationBytes, "animation") && ReadList(in, out.animations, a, ReadAnimation);
    ok = ok && in.CheckCount(m, kMinMaterialBytes, "material") && ReadList(in, out.materials, m, ReadMaterial);
    ok = ok && in.CheckCount(o, kMinObjectBytes, "object") && ReadList(in, out.objects, o, ReadObject);
    // The records have no count and run to the end of the body. ReadRecord takes at least the 4
    // bytes of a kind or fails, so the loop ends.
    while (ok && !in.AtEnd()) {
        out.records.emplace_back();
        ok = ReadRecord(in, out.records.back());
    }
    if (!ok) {
        error = in.error;
        return false;
    }
    return ValidateDynFile(out, error);
}

bool WriteDynBody(const SDynFile& file, SBinary& out, std::string& error)
{
    // The three counts stand together ahead of the lists, in the order ReadDynBody expects.
    // ticksPerFrame and hasScene have no place in this form.
    out.Write<int32_t>(file.firstFrame);
    out.Write<int32_t>(file.lastFrame);
    out.Write<int32_t>(static_cast<int32_t>(file.animations.size()));
    out.Write<int32_t>(static_cast<int32_t>(file.materials.size()));
    out.Write<int32_t>(static_cast<int32_t>(file.objects.size()));
    for (const SDynAnimationData& a : file.animations) {
        out.WriteString(a.name);
        out.Write<int32_t>(a.start);
        out.Write<int32_t>(a.end);
        out.Write<uint8_t>(a.loop ? 1 : 0);
        out.WriteString(a.next);
    }
    for (const SDynMaterialData& m : file.materials) {
        out.Write<int32_t>(m.id);
        out.WriteString(m.texture);
        // The values go out without their indices, and ReadMaterial numbers them from 0. The
        // indices must therefore run 0, 1, 2 without gaps for a material to come back unchanged.
        out.Write<int32_t>(static_cast<int32_t>(m.frameValues.size()));
        for (int32_t v : m.frameValues)
            out.Write<int16_t>(ToShort(v));
    }
    // When an object is refused, the header and the earlier parts are already in the output, so
    // the caller must discard it.
    for (const SDynObjectData& o : file.objects)
        if (!WriteObject(out, o, error))
            return false;
    for (const SDynRecord& r : file.records)
        WriteRecord(out, r);
    return true;
}

bool ValidateDynFile(const SDynFile& file, std::string& error)
{
    // Objects name a material by its id, not its position, so the ids are gathered before the
    // objects are checked. Repeated ids are accepted.
    std::set<int32_t> materialIds;
    for (const SDynMaterialData& m : file.materials)
        materialIds.insert(m.id);
    for (const SDynObjectData& o : file.objects) {
        if (!materialIds.count(o.materialId)) {
            error = Format("object \"%s\" names material %d, which the file does not define", o.name.c_str(),
                           o.materialId);
            return false;
        }
        // Runs on the base and on each frame apart, because XML frames bring their own vertex
        // lists and can differ in length. With 4 vertices, corners 0 to 3 pass and 4 fails.
        auto check = [&](const CDynFrame& frame) {
            int32_t n = static_cast<int32_t>(frame.vertices.size());
            for (const CDynFace& f : o.faces)
                for (int32_t i : {f.a, f.b, f.c})
                    if (i < 0 || i >= n) {
                        error = Format("object \"%s\": face %d names vertex %d of a frame of %d vertices",
                                       o.name.c_str(), f.id, i, n);
                        return false;
                    }
            return true;
        };
        if (!check(o.base))
            return false;
        for (const CDynFrame& frame : o.frames)
            if (!check(frame))
                return false;
    }
    return true;
}

// ---- the XML twin ----

namespace {

// Sorts by key keeping the first of equal keys (the stored maps keep the
// entry met first).
template <class T, class FKey>
void SortKeepFirst(std::vector<T>& list, FKey key)
{
    // The stable sort keeps equal keys in the order met, and unique keeps the first of each run:
    // keys 3, 1, 3 end as 1 and the earlier 3. With a plain sort either 3 could survive.
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    list.erase(std::unique(list.begin(), list.end(), [&](const T& a, const T& b) { return key(a) == key(b); }),
               list.end());
}

// Ids, indices and frame numbers: the binary form holds any int32.
constexpr SNumberRange kInt32Range{INT32_MIN, INT32_MAX};

// A number of an element of the XML twin; the line names its owner (an
// object's id, a material, the scene, an animation) and the element's tag.
float XmlNumber(const std::string& owner, const TXmlNode& e, const char* key, SNumberRange range)
{
    // The label joins tag and key, as in "VERTEX y".
    return static_cast<float>(ReadNumber("dynamic", owner, e.GetName() + " " + key, e.GetAttribute(key), range));
}

int32_t XmlWhole(const std::string& owner, const TXmlNode& e, const char* key, SNumberRange range = kInt32Range)
{
    return ReadWhole("dynamic", owner, e.GetName() + " " + key, e.GetAttribute(key), range);
}

CDynVertex ReadXmlVertex(const std::string& object, const TXmlNode& e)
{
    CDynVertex v;
    v.id = XmlWhole(object, e, "id");
    v.x = static_cast<float>(XmlWhole(object, e, "x", kCoordinateRange));
    v.y = XmlNumber(object, e, "y", kCoordinateRange);
    // z changes sign between XML and memory, and the texture axes cross over: unwrap_y fills u and
    // unwrap_x fills v. WriteXmlVertex turns both back, so the two functions must change together.
    v.z = -XmlNumber(object, e, "z", kCoordinateRange);
    v.u = XmlNumber(object, e, "unwrap_y", kCoordinateRange);
    v.v = XmlNumber(object, e, "unwrap_x", kCoordinateRange);
    return v;
}

void ReadXmlVertices(const std::string& object, TXmlNode& e, CDynFrame& frame)
{
    TXmlNode* child = nullptr;
    while (e.NextChild(&child))
        if (child->IsName("VERTEX"))
            frame.vertices.push_back(ReadXmlVertex(object, *child));
}

void ReadXmlObject(TXmlNode& e, SDynObjectData& o)
{
    o.name = e.GetAttribute("id");
    // The key is spelled this way in WriteXmlObject too; changing it in one place alone would
    // break reading back what was written.
    o.materialId = XmlWhole(o.name, e, "meterial_id");
    o.x = XmlNumber(o.name, e, "x", kCoordinateRange);
    o.y = XmlNumber(o.name, e, "y", kCoordinateRange);
    o.z = XmlNumber(o.name, e, "z", kCoordinateRange);
    TXmlNode* child = nullptr;
    while (e.NextChild(&child)) {
        if (child->IsName("OBJDEF")) {
            TXmlNode* item = nullptr;
            while (child->NextChild(&item)) {
                if (item->IsName("FACE"))
                    o.faces.push_back({XmlWhole(o.name, *item, "id"), XmlWhole(o.name, *item, "a"),
                                       XmlWhole(o.name, *item, "b"), XmlWhole(o.name, *item, "c")});
                else if (item->IsName("VERTEX"))
                    o.base.vertices.push_back(ReadXmlVertex(o.name, *item));
            }
        } else if (child->IsName("FRAME")) {
            CDynFrame frame;
            frame.number = XmlWhole(o.name, *child, "id");
            ReadXmlVertices(o.name, *child, frame);
            o.frames.push_back(std::move(frame));
        }
    }
    // Faces and frames may stand in any order in the document, and a repeated id is dropped.
    // Vertices are not sorted and stay in document order.
    SortKeepFirst(o.faces, [](const CDynFace& f) { return f.id; });
    SortKeepFirst(o.frames, [](const CDynFrame& f) { return f.number; });
}

void ReadXmlMaterial(TXmlNode& e, SDynFile& out)
{
    std::string id = e.GetAttribute("id"), texture = e.GetAttribute("texture");
    // A material without id or texture is passed over without an error. An object that names it
    // then fails in ValidateDynFile, unless another material has that id.
    if (id.empty() || texture.empty())
        return;
    SDynMaterialData m;
    const std::string material = "material " + id;
    m.id = XmlWhole(material, e, "id");
    m.texture = texture;
    std::vector<std::pair<int32_t, int32_t>> values;
    TXmlNode* child = nullptr;
    // The per-frame transparency is a byte.
    while (e.NextChild(&child))
        if (child->IsName("FRAME"))
            values.emplace_back(XmlWhole(material, *child, "id"), XmlWhole(material, *child, "trans", kByteRange));
    // FRAME ids 10, 0, 10 leave indices 0 and 10, the latter with the value met first. Gaps
    // between indices are kept.
    SortKeepFirst(values, [](const std::pair<int32_t, int32_t>& p) { return p.first; });
    for (const auto& [index, value] : values) {
        m.frameIndices.push_back(index);
        m.frameValues.push_back(value);
    }
    out.materials.push_back(std::move(m));
}

void ReadXmlScene(const TXmlNode& e, SDynFile& out)
{
    // A missing attribute leaves the value SDynFile starts with.
    if (!e.GetAttribute("first_frame").empty())
        out.firstFrame = XmlWhole("scene", e, "first_frame");
    if (!e.GetAttribute("last_frame").empty())
        out.lastFrame = XmlWhole("scene", e, "last_frame");
    if (!e.GetAttribute("tick_per_frame").empty())
        out.ticksPerFrame = XmlWhole("scene", e, "tick_per_frame");
    out.hasScene = true;
    // Has to follow the reads above, because it copies the frame range. It gives the scene a
    // looping animation over that whole range, which ReadDynBody doesn't add.
    out.animations.push_back({"default", out.firstFrame, out.lastFrame, true, ""});
}

void ReadXmlDynamic(TXmlNode& dynamic, SDynFile& out)
{
    TXmlNode* e = nullptr;
    while (dynamic.NextChild(&e)) {
        if (e->IsName("SCENE")) {
            ReadXmlScene(*e, out);
        } else if (e->IsName("ANIMATION")) {
            const std::string name = e->GetAttribute("name");
            // Anything but the exact text "false" loops, a missing attribute included.
            out.animations.push_back({name, XmlWhole(name, *e, "start"), XmlWhole(name, *e, "end"),
                                      e->GetAttribute("loop") != "false", e->GetAttribute("next_anim")});
        } else if (e->IsName("MATERIAL")) {
            ReadXmlMaterial(*e, out);
        } else if (e->IsName("OBJECT")) {
            out.objects.emplace_back();
            ReadXmlObject(*e, out.objects.back());
        }
    }
}

// Nine significant digits are enough for a float to read back as the same value.
std::string Num(float f) { return Format("%.9g", static_cast<double>(f)); }

void WriteXmlVertex(XmlNode& parent, const CDynVertex& v)
{
    XmlNode* e = parent.AddChild("VERTEX");
    e->SetIntAttribute("id", v.id);
    e->SetAttribute("x", Num(v.x));
    e->SetAttribute("y", Num(v.y));
    // Zero is handled apart because negating it gives negative zero, which would print as "-0".
    e->SetAttribute("z", Num(v.z == 0 ? 0.0f : -v.z));
    e->SetAttribute("unwrap_x", Num(v.v));
    e->SetAttribute("unwrap_y", Num(v.u));
}

void WriteXmlObject(XmlNode& root, const SDynObjectData& o)
{
    XmlNode* e = root.AddChild("OBJECT");
    e->SetIntAttribute("meterial_id", o.materialId);
    e->SetAttribute("id", o.name);
    e->SetAttribute("x", Num(o.x));
    e->SetAttribute("y", Num(o.y));
    e->SetAttribute("z", Num(o.z));
    XmlNode* def = e->AddChild("OBJDEF");
    for (const CDynFace& f : o.faces) {
        XmlNode* face = def->AddChild("FACE");
        face->SetIntAttribute("id", f.id);
        face->SetIntAttribute("a", f.a);
        face->SetIntAttribute("b", f.b);
        face->SetIntAttribute("c", f.c);
    }
    for (const CDynVertex& v : o.base.vertices)
        WriteXmlVertex(*def, v);
    for (const CDynFrame& frame : o.frames) {
        XmlNode* f = e->AddChild("FRAME");
        // The frame number goes out under two keys; ReadXmlObject takes it from id.
        f->SetIntAttribute("id", frame.number);
        f->SetIntAttribute("time_value", frame.number);
        for (const CDynVertex& v : frame.vertices)
            WriteXmlVertex(*f, v);
    }
}

} // namespace

bool ReadDynXml(TXmlNode& root, SDynFile& out, std::string& error)
{
    out = SDynFile();
    int count = 0;
    TXmlNode* child = nullptr;
    // Several DYNAMIC elements add up in the same SDynFile. The count tells a tree without one
    // from a DYNAMIC that is empty.
    while (root.NextChild(&child))
        if (child->IsName("DYNAMIC")) {
            ReadXmlDynamic(*child, out);
            ++count;
        }
    if (count == 0) {
        error = "no DYNAMIC element (a missing file reads as an empty one)";
        return false;
    }
    if (!out.hasScene) {
        error = "no SCENE element, so no animation \"default\" to start";
        return false;
    }
    return ValidateDynFile(out, error);
}

// The trailing records aren't written, so effects and events are carried by the binary form and
// not by this one.
std::string WriteDynXml(const SDynFile& file)
{
    XmlNode root("DYNAMIC");
    XmlNode* scene = root.AddChild("SCENE");
    scene->SetIntAttribute("first_frame", file.firstFrame);
    scene->SetIntAttribute("last_frame", file.lastFrame);
    scene->SetIntAttribute("tick_per_frame", file.ticksPerFrame);
    for (const SDynAnimationData& a : file.animations) {
        XmlNode* e = root.AddChild("ANIMATION");
        e->SetAttribute("name", a.name);
        e->SetIntAttribute("start", a.start);
        e->SetIntAttribute("end", a.end);
        e->SetAttribute("loop", a.loop ? "true" : "false");
        e->SetAttribute("next_anim", a.next);
    }
    for (const SDynMaterialData& m : file.materials) {
        XmlNode* e = root.AddChild("MATERIAL");
        e->SetIntAttribute("id", m.id);
        e->SetAttribute("texture", m.texture);
        // frameIndices must be at least as long as frameValues. ReadMaterial, ReadXmlMaterial and
        // the description reader fill them in pairs.
        for (size_t i = 0; i < m.frameValues.size(); ++i) {
            XmlNode* f = e->AddChild("FRAME");
            f->SetIntAttribute("id", m.frameIndices[i]);
            f->SetIntAttribute("trans", m.frameValues[i]);
        }
    }
    for (const SDynObjectData& o : file.objects)
        WriteXmlObject(root, o);
    return "<?xml version=\"1.0\"?>\n" + root.PrintToString();
}

// ---- the model record of binary animator files ----

namespace {
// The result of read decides whether the value counts as present. When it is false, out stays as
// it was, so the caller has to clear it first, as ReadDynModelBody does by resetting the record.
template <class T, class FRead>
void ReadOpt(SBinary& in, std::optional<T>& out, FRead read)
{
    T value{};
    if (read(in, value))
        out = value;
}
} // namespace

void ReadDynModelBody(SBinary& in, SDynModelRecord& out)
{
    out = SDynModelRecord();
    ReadOpt(in, out.script, ban::ReadOptString);
    // The fields are told apart by position alone, so the order of these lists is part of the
    // format. WriteDynModelBody walks the same order; a swap on one side would put values into the
    // wrong fields.
    for (std::optional<float>* f : {&out.x, &out.y, &out.scale, &out.angle, &out.trans})
        ReadOpt(in, *f, ban::ReadOptFloat);
    for (std::optional<int16_t>* n : {&out.centerX, &out.centerY, &out.frameTime})
        ReadOpt(in, *n, ban::ReadOptShort);
    ReadOpt(in, out.interpolate, ban::ReadOptByte);
}

void WriteDynModelBody(const SDynModelRecord& r, SBinary& out)
{
    ban::WriteOptString(out, r.script.has_value(), r.script.value_or(""));
    // An absent field is passed on too, with false and a filler of 0, so each field has its turn
    // in the sequence whether it is set or not.
    for (const std::optional<float>* f : {&r.x, &r.y, &r.scale, &r.angle, &r.trans})
        ban::WriteOptFloat(out, f->has_value(), f->value_or(0));
    for (const std::optional<int16_t>* n : {&r.centerX, &r.centerY, &r.frameTime})
        ban::WriteOptShort(out, n->has_value(), n->value_or(0));
    ban::WriteOptByte(out, r.interpolate.has_value(), r.interpolate.value_or(0));
}
