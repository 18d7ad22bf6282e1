#pragma once
#include <string>

#include "animation/CAnimator.h"
#include "scene/SceneModels.h"
#include "scene/particles/CParticleSystem.h"
#include "scene/particles/GridMapFormat.h"
#include "tests/engine/render/RenderTestSupport.h"

// A headless render context, an asset manager in a sandbox holding a white
// 8 × 8 picture "dot", and an animator that makes the scene folder's models.
struct TParticleFixture {
    TParticleFixture()
    {
        InstallSceneModels();
        render.WritePng("dot.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    }

    // Reads <ANIMATOR>models</ANIMATOR> through the animator's description
    // loader and answers its particle system "p" (null when there is none).
    CParticleSystem* Load(const std::string& models)
    {
        render.sandbox.Dir().Write("assets/particles.xml", "<ANIMATOR>" + models + "</ANIMATOR>");
        animator.Load("particles.xml", false);
        return SafeCast<CParticleSystem>(animator.GetModel("p"));
    }

    // Writes a grid-map file below the sandbox from its text description.
    void WriteGrid(const std::string& path, const std::string& description)
    {
        SGridMapData grid;
        std::string error;
        if (!ParseGridDescription(description, grid, error))
            ADD_FAILURE() << error;
        std::vector<uint8_t> bytes = WriteGridMap(grid);
        render.sandbox.Dir().Write(path, std::string(bytes.begin(), bytes.end()));
    }

    TRenderSandbox render;
    CAnimator animator;
};

// A particle model "p" whose emitter has the given attributes and children,
// drawing the picture "dot".
inline std::string ParticleModel(const std::string& emitterAttributes, const std::string& emitterChildren,
                                 const std::string& modelAttributes = "", const std::string& particle = "")
{
    return "<MODEL type=\"part_system\" id=\"p\" " + modelAttributes + "><EMITTER type=\"simple\" " +
           emitterAttributes + ">" + emitterChildren + "</EMITTER><PARTICLE geometry=\"sprite\" texture=\"dot\" " +
           particle + "/></MODEL>";
}

// A point source at (100, 100) and particles that live long.
inline const char* kPointSource = R"(<SOURCE type="point" x="100" y="100"/><CREATOR><LIFETIME val="100"/></CREATOR>)";
