#pragma once
// Dynamic objects for tests: text descriptions written as ".dyn" files and
// their XML twins into a sandbox's assets folder, and objects loaded from them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "animation/CAnimator.h"
#include "engine/data/SBinary.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"
#include "scene/SceneModels.h"
#include "scene/dynamic/CDynMaterial.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/dynamic/DynDescription.h"
#include "scene/dynamic/DynFormat.h"
#include "tests/engine/render/RenderTestSupport.h"

// The loose ".dyn" bytes (u32 body length, then the body) of a description.
inline std::string DynFileBytes(const std::string& description)
{
    SDynFile file;
    std::string error;
    EXPECT_TRUE(ParseDynDescription(description, file, error)) << error;
    SBinary body;
    EXPECT_TRUE(WriteDynBody(file, body, error)) << error;
    std::string bytes(4, '\0');
    uint32_t n = body.GetSize();
    std::memcpy(bytes.data(), &n, 4);
    return bytes + std::string(reinterpret_cast<const char*>(body.GetData()), n);
}

inline std::string DynXmlText(const std::string& description)
{
    SDynFile file;
    std::string error;
    EXPECT_TRUE(ParseDynDescription(description, file, error)) << error;
    return WriteDynXml(file);
}

// A quad object: corners (x ± hw, y ± hh), texture coordinates 0 to 1 across,
// and `frames` frames, frame f moved f × dx to the right.
inline std::string DynQuad(const std::string& name, int material, float x, float y, float z, float hw, float hh,
                           int frames, float dx)
{
    std::string s = Format("object \"%s\" %d %g %g %g\n", name.c_str(), material, x, y, z);
    float xs[4] = {x - hw, x + hw, x + hw, x - hw}, ys[4] = {y - hh, y - hh, y + hh, y + hh};
    float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        s += Format("vertex %g %g %g %g\n", xs[i], ys[i], us[i], vs[i]);
    s += "face 0 1 2\nface 0 2 3\n";
    for (int f = 0; f < frames; ++f) {
        s += "frame";
        for (int i = 0; i < 4; ++i)
            s += Format(" %g %g", xs[i] + f * dx, ys[i]);
        s += "\n";
    }
    return s;
}

// A headless render context, an asset manager over a sandbox folder holding
// the opaque red picture "dyn/red.png", and an animator to own models.
struct TDynFixture {
    TRenderSandbox render;
    CAnimator animator;

    TDynFixture()
    {
        InstallSceneModels();
        render.WritePng("dyn/red.png", 4, 4, [](int, int) { return 0xFF0000FFu; });
    }

    // Writes assets/<stem>.dyn and its twin assets/<stem>.xml; the ".dyn" path.
    std::string Write(const std::string& stem, const std::string& description)
    {
        render.sandbox.Dir().Write("assets/" + stem + ".dyn", DynFileBytes(description));
        render.sandbox.Dir().Write("assets/" + stem + ".xml", DynXmlText(description));
        return "assets/" + stem + ".dyn";
    }

    // A new object of this animator loaded from a ".dyn" path, or from the
    // twin of the same stem when xml is set.
    std::unique_ptr<CDynamicObject> Load(const std::string& dynPath, bool xml = false)
    {
        auto object = std::make_unique<CDynamicObject>(&animator, "dyn");
        if (xml)
            EXPECT_TRUE(object->LoadDynXml(dynPath.substr(7, dynPath.size() - 11) + ".xml"));
        else
            EXPECT_TRUE(object->LoadDyn(dynPath));
        return object;
    }

    // Each under a name of its own: the asset manager keeps a file it has read.
    std::unique_ptr<CDynamicObject> WriteAndLoad(const std::string& description, bool xml = false)
    {
        return Load(Write("dyn/object" + std::to_string(++written), description), xml);
    }

    int written = 0;
};

// The drawn vertices of every mesh object, in drawing order.
inline std::vector<SVertex> DrawnVertices(const CDynamicObject& object)
{
    std::vector<SVertex> out;
    for (const auto& mesh : object.GetMeshObjects()) {
        const SVertex* v = nullptr;
        int n = 0;
        TSafePointer<TTexture*> texture;
        mesh->GetGeometry(v, n, texture);
        out.insert(out.end(), v, v + n);
    }
    return out;
}
