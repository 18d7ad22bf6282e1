// CDynamicObject: loading from its two stored forms and the model records of
// animator files, and the lookups over what was loaded. Playback and drawing
// are in CDynamicObjectPlayback.cpp.
#include "scene/dynamic/CDynamicObject.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "animation/CAnimator.h"
#include "animation/CHighlight.h"
#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/SBinary.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "scene/dynamic/CDynEffect.h"
#include "scene/dynamic/CDynMaterial.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/DynFormat.h"

namespace {

// Two files of the game are treated specially: the ant's material flips
// through three textures, and every animation of the professor loops.
enum class EDynSpecialFile { None, Flip, AllLoop };

// Both special names are compared here, on one normalised spelling (forward
// slashes), whatever separators the caller used.
EDynSpecialFile DynSpecialFile(const std::string& path)
{
    // The comparison is exact and case-sensitive: "assets\dialogs\professor\prof.dyn" matches once
    // its separators are turned, while a different letter case or a leading "./" gives None.
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    if (normal == "assets/quests/quest_start/murav/murav.dyn")
        return EDynSpecialFile::Flip;
    if (normal == "assets/dialogs/professor/prof.dyn")
        return EDynSpecialFile::AllLoop;
    return EDynSpecialFile::None;
}

// The body of a ".dyn": a block of the packed archive, else the loose file
// (a u32 byte count, then the bytes), which the asset manager reads and keeps.
// Without a manager, or when the archive lacks the file, the loose file is
// read here. One line on standard error when nothing usable is found.
struct SDynBytes {
    // Borrowed, not owned: it points either at the manager's bytes or into storage below, so this
    // struct has to live until parsing is done.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    SBinary storage;
};

bool ReadDynBytes(const std::string& path, SDynBytes& out)
{
    std::string key = ToIndexKey(path);
    std::string file = ResolveAssetPath(key);
    if (TAssetManager* manager = AssetManager()) {
        // A null result is not yet a failure: an archive may simply lack this file, and then the
        // loose file below gets its chance.
        out.data = manager->GetDynData(key, out.size);
        if (out.data)
            return true;
        // Without the archive the manager has read the loose file already and
        // reported it when it was damaged.
        // (No throwing test: a name too long for the system is simply not there.)
        std::error_code missing;
        if (!manager->Archives().HasDynArchive() && std::filesystem::exists(file, missing))
            return false;
    }
    // Only a regular file: a folder, a device or a pipe named by damaged data is no object.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || !out.storage.LoadFromFile(file, false)) {
        LogError("dynamic object: %s not found", path.c_str());
        return false;
    }
    uint32_t count = 0;
    uint32_t size = out.storage.GetSize();
    if (size >= 4)
        count = out.storage.Read<uint32_t>();
    // Testing size < 4 first keeps size - 4 from wrapping, and comparing count with size - 4
    // avoids the overflow that count + 4 could have. A file of 100 bytes may announce up to 96; if
    // it announces fewer, the trailing bytes are ignored.
    if (size < 4 || count > size - 4) {
        LogError("dynamic object: %s announces %u bytes but holds %u; not loaded", path.c_str(), count,
                 size >= 4 ? size - 4 : 0);
        return false;
    }
    out.data = out.storage.GetData() + 4;
    out.size = count;
    return true;
}

} // namespace

CDynamicObject::CDynamicObject(CAnimator* owner_, const std::string& name_) : CSpriteTransformModel(owner_, name_) {}

CDynamicObject::~CDynamicObject()
{
    // AttachHighlight handed these vertex buffers to the glow, which this object does not own.
    // They are withdrawn here because the destructor body runs before the mesh objects are
    // destroyed.
    if (CHighlight* h = highlight.GetRaw())
        for (const auto& mesh : meshObjects)
            h->RemoveGeometry(mesh->GetVertexBuffer());
}

// ---- loading ----

void CDynamicObject::LoadXml(TXmlNode& node)
{
    std::string script = node.GetAttribute("script"), speed = node.GetAttribute("anim_speed");
    std::string a = node.GetAttribute("angle"), x = node.GetAttribute("x"), y = node.GetAttribute("y");
    std::string cx = node.GetAttribute("cent_x"), cy = node.GetAttribute("cent_y");
    std::string t = node.GetAttribute("trans"), s = node.GetAttribute("scale");
    // Only the exact text "true" switches this on; other text, or no attribute, leaves the flag as
    // it was.
    if (node.GetAttribute("interpol") == "true")
        interpolate = true;
    auto number = [&](const char* key, const std::string& text, SNumberRange range) {
        return static_cast<float>(ReadNumber("model", name, key, text, range));
    };
    // Milliseconds per frame: up to an hour.
    if (!speed.empty())
        frameTime = ReadWhole("model", name, "anim_speed", speed, {0, 3600000});
    // The script has to load before the attributes below are applied, because Install sets pos and
    // the centre to the mean of the mesh objects. If that mean is (200, 80) and only x="50" is
    // given, the object ends at (50, 80); in the opposite order the 50 would be lost.
    LoadScript(script);
    // The angle is reset even when the attribute is absent, whereas an absent trans or scale
    // leaves its handle untouched.
    angle.Set(0);
    if (!a.empty())
        angle.Set(number("angle", a, kCoordinateRange));
    if (!x.empty())
        pos.SetX(number("x", x, kCoordinateRange));
    if (!y.empty())
        pos.SetY(number("y", y, kCoordinateRange));
    if (!cx.empty())
        centerX = number("cent_x", cx, kCoordinateRange);
    if (!cy.empty())
        centerY = number("cent_y", cy, kCoordinateRange);
    if (!t.empty())
        trans.Set(number("trans", t, kUnitRange));
    if (!s.empty())
        scale.Set(number("scale", s, kSizeRange));
    // Install has already built the transforms, but with the earlier pos and interpolate.
    // TrackTransform watches only angle and scale, so without this second pass a new x or y would
    // not show.
    RebuildTransforms();
}

void CDynamicObject::LoadBinary(SBinary& in)
{
    SDynModelRecord r;
    ReadDynModelBody(in, r);
    // As in LoadXml, the script comes first so that the record's own position and centre override
    // the ones Install computes.
    if (r.script)
        LoadScript(*r.script);
    if (r.x)
        pos.SetX(*r.x);
    if (r.y)
        pos.SetY(*r.y);
    if (r.scale)
        scale.Set(*r.scale);
    // An absent angle leaves the handle at 0.
    angle.Set(r.angle.value_or(0));
    if (r.trans)
        trans.Set(*r.trans);
    if (r.centerX)
        centerX = *r.centerX;
    if (r.centerY)
        centerY = *r.centerY;
    if (r.frameTime)
        frameTime = *r.frameTime;
    if (r.interpolate)
        interpolate = *r.interpolate != 0;
    RebuildTransforms();
}

void CDynamicObject::LoadScript(const std::string& script)
{
    // The kind is the three characters after the first dot, compared case-sensitively: "a.dyn"
    // gives "dyn", and a name without a dot gives an empty kind. An empty script is accepted
    // silently and leaves the present content in place.
    size_t dot = script.find('.');
    std::string kind = dot == std::string::npos ? std::string() : script.substr(dot + 1, 3);
    if (kind == "dyn")
        LoadDyn(script);
    else if (kind == "xml")
        LoadDynXml(script);
    else if (!script.empty())
        LogError("dynamic object \"%s\": \"%s\" is neither a .dyn file nor a DYNAMIC description; nothing loaded",
                 name.c_str(), script.c_str());
}

bool CDynamicObject::LoadDyn(const std::string& path)
{
    // Clearing before the read means that a missing file leaves an empty object instead of the
    // previous content.
    ClearContent();
    SDynBytes bytes;
    if (!ReadDynBytes(path, bytes))
        return false;
    return LoadDynData(bytes.data, bytes.size, path);
}

bool CDynamicObject::LoadDynData(const uint8_t* data, uint32_t size, const std::string& path)
{
    ClearContent();
    SDynFile file;
    std::string error;
    // Parsing goes into a separate SDynFile, and Install runs only on success, so a damaged body
    // never leaves a half-built object.
    if (!ReadDynBody(data, size, file, error)) {
        LogError("dynamic object: %s is damaged (%s); not loaded", path.c_str(), error.c_str());
        return false;
    }
    EDynSpecialFile special = DynSpecialFile(path);
    // This must follow ClearContent, which switches flipMode off; Install does not touch it.
    flipMode = special == EDynSpecialFile::Flip;
    Install(file, true, special == EDynSpecialFile::AllLoop);
    return true;
}

bool CDynamicObject::LoadDynXml(const std::string& description)
{
    TXmlNode tree;
    LoadXmlNode(description, tree);
    return LoadDynTree(tree, description);
}

bool CDynamicObject::LoadDynTree(TXmlNode& root, const std::string& description)
{
    ClearContent();
    SDynFile file;
    std::string error;
    if (!ReadDynXml(root, file, error)) {
        LogError("dynamic object: %s: %s; not loaded", description.c_str(), error.c_str());
        return false;
    }
    // With binary false, ticksPerFrame is taken from the file and playback begins with "default";
    // "#" names stay visible, and effect and event records are not installed.
    Install(file, false, false);
    return true;
}

void CDynamicObject::ClearContent()
{
    // The glow has to let go of the vertex buffers while the mesh objects that own them still
    // exist.
    if (CHighlight* h = highlight.GetRaw())
        for (const auto& mesh : meshObjects)
            h->RemoveGeometry(mesh->GetVertexBuffer());
    // This points into the animations map, so it is dropped before the map is emptied. Likewise,
    // fileOrder holds plain pointers and is emptied before meshObjects.
    currentAnimation = nullptr;
    events.clear();
    effects.clear();
    animations.clear();
    materials.clear();
    fileOrder.clear();
    meshObjects.clear();
    flipMode = false;
    flipIndex = 0;
    flipTimer = 0;
    frameCounter = frameSpan = 0;
}

void CDynamicObject::Install(SDynFile& file, bool binary, bool allLoop)
{
    firstFrame = file.firstFrame;
    lastFrame = file.lastFrame;
    if (!binary)
        ticksPerFrame = file.ticksPerFrame;
    // A name met again keeps its first definition.
    for (const SDynAnimationData& a : file.animations)
        animations.emplace(a.name, CDynAnimation{a.start, a.end, a.next, a.name, a.loop || allLoop, false});
    // A binary file starts with its first animation in file order, not in the map's sorted order:
    // "walk" then "idle" starts with "walk". If it has none, a "default" over firstFrame to
    // lastFrame is made up. The description form must define "default" itself, or PlayAnimation
    // reports it and nothing plays.
    std::string initial = "default";
    if (binary && !file.animations.empty())
        initial = file.animations.front().name;
    else if (binary)
        animations.emplace(initial, CDynAnimation{firstFrame, lastFrame, "", initial, allLoop, false});
    CAnimator* animator = GetOwner();
    TAssetMap* layerMap = animator && animator->layeredImage ? animator->layeredImage->owner : nullptr;
    for (SDynMaterialData& m : file.materials) {
        auto material = std::make_unique<CDynMaterial>(this, m.id, CutDynTextureName(m.texture));
        material->FindTexture(layerMap);
        material->SetFrameValues(std::move(m.frameIndices), std::move(m.frameValues));
        // When an id is repeated, the first material stays and the later one is discarded.
        materials.emplace(m.id, std::move(material));
    }
    for (SDynObjectData& o : file.objects) {
        // The object data is moved out, so file.objects must not be read after this loop.
        auto mesh = std::make_unique<CDynMeshObject>(this, std::move(o));
        mesh->Build();
        if (binary && !mesh->name.empty() && mesh->name[0] == '#')
            mesh->visible = false;
        // The plain pointer survives the sort below, which moves the owning pointers and not the
        // mesh objects. With z values 5 then 1, fileOrder keeps 5, 1 while meshObjects becomes 1,
        // 5.
        fileOrder.push_back(mesh.get());
        meshObjects.push_back(std::move(mesh));
    }
    // Effects are created once all the mesh objects are in fileOrder, since a record may name one
    // of them.
    if (binary)
        InstallRecords(file);
    std::stable_sort(meshObjects.begin(), meshObjects.end(),
                     [](const auto& a, const auto& b) { return a->z < b->z; });
    if (!meshObjects.empty()) {
        // A plain mean in which hidden mesh objects count too: x values 100, 200 and 600 give 300.
        // Without mesh objects, the centre and pos keep their values and the division by zero is
        // avoided.
        double sx = 0, sy = 0;
        for (const auto& mesh : meshObjects) {
            sx += mesh->x;
            sy += mesh->y;
        }
        centerX = static_cast<float>(sx / meshObjects.size());
        centerY = static_cast<float>(sy / meshObjects.size());
        pos.Set(TVec2(centerX, centerY));
    }
    // Frames written from now on land where the vertices place them.
    RebuildTransforms();
    // Playing comes last because it passes the frame range to the mesh objects and animated
    // materials and rearms the events, all of which must be installed by now.
    PlayAnimation(initial);
}

void CDynamicObject::InstallRecords(SDynFile& file)
{
    for (const SDynRecord& r : file.records) {
        bool known = r.type == "part_system" || r.type == "sound";
        if (!known || (r.kind != SDynRecord::kEffect && r.kind != SDynRecord::kEvent))
            continue;
        if (r.kind == SDynRecord::kEvent) {
            std::unique_ptr<CDynEvent> event;
            if (r.type == "part_system")
                event = std::make_unique<CDynEvent_PartSystem>();
            else
                event = std::make_unique<CDynEvent_Sound>();
            event->kind = r.type;
            // The event keeps the effect's name, not a pointer, so its record may come before that
            // of the effect.
            event->effectName = r.name;
            event->frame = r.frame;
            event->parameter = r.parameter;
            event->value = r.value;
            event->owner = this;
            events.push_back(std::move(event));
        } else if (r.type == "part_system") {
            // A second record of one name builds the same effect again.
            auto* effect = SafeCast<CDynEffect_PartSystem>(GetEffect(r.name));
            // If the name already belongs to a sound effect, the cast gives null but the count is
            // not zero: nothing is added and the record is skipped.
            if (!effect && !effects.count(r.name))
                effect = static_cast<CDynEffect_PartSystem*>(
                    effects.emplace(r.name, std::make_unique<CDynEffect_PartSystem>()).first->second.get());
            if (effect)
                effect->Create(r.mesh, r.source, *this);
        } else if (!effects.count(r.name)) {
            effects.emplace(r.name, std::make_unique<CDynEffect_Sound>(r.source));
        }
    }
}

void CDynamicObject::RebuildTransforms()
{
    TVec2 p = pos.Get();
    for (const auto& mesh : meshObjects) {
        // Only pos and interpolate are passed on here; a changed angle or scale reaches the mesh
        // objects through TrackTransform at the next Update.
        mesh->RebuildTransform(p);
        mesh->interpolate = interpolate;
    }
}

// ---- lookups ----

void CDynamicObject::HideObject(const std::string& objectName)
{
    // Names may repeat, so the loop goes on after a match and hides each mesh object of that name;
    // an unknown name changes nothing.
    for (const auto& mesh : meshObjects)
        if (mesh->name == objectName)
            mesh->visible = false;
}

void CDynamicObject::ShowObject(const std::string& objectName)
{
    for (const auto& mesh : meshObjects)
        if (mesh->name == objectName)
            mesh->visible = true;
}

CDynMeshObject* CDynamicObject::FindObject(const std::string& objectName) const
{
    // If two mesh objects share a name, with z 3 first in the file and z 1 second, this finds z 1,
    // while FindObjectInFileOrder finds z 3.
    for (const auto& mesh : meshObjects)
        if (mesh->name == objectName)
            return mesh.get();
    return nullptr;
}

CDynMeshObject* CDynamicObject::FindObjectInFileOrder(const std::string& objectName) const
{
    for (CDynMeshObject* mesh : fileOrder)
        if (mesh->name == objectName)
            return mesh;
    return nullptr;
}

CDynEffect* CDynamicObject::GetEffect(const std::string& effectName) const
{
    auto it = effects.find(effectName);
    // The map keeps ownership; the pointer is good only until the next load clears the effects.
    return it == effects.end() ? nullptr : it->second.get();
}

CDynMaterial* CDynamicObject::FindMaterial(int32_t id) const
{
    auto it = materials.find(id);
    return it == materials.end() ? nullptr : it->second.get();
}

const CDynAnimation* CDynamicObject::FindAnimation(const std::string& animName) const
{
    auto it = animations.find(animName);
    // Map entries stay put when others are added, so this address holds until ClearContent.
    return it == animations.end() ? nullptr : &it->second;
}

// The previous controller is destroyed here; null removes it, and Render then skips the call.
void CDynamicObject::SetController(ICallBack* callback) { controller.reset(callback); }

int64_t CDynamicObject::GetCurrentFrame() const
{
    // A start of 20 and a counter of 5 give frame 25, the number FireEvents compares with each
    // event's frame. Without a current animation the start counts as 0.
    return (currentAnimation ? currentAnimation->start : 0) + frameCounter;
}
