// Feeds XML text to the particle system's description reader and runs what
// was read: every MODEL element becomes a particle system (whatever its type)
// and ANIMATOR elements load as animators, so light sources find their sprite
// models and animations move the systems' handles. The systems are updated
// with ordinary, long, zero and negative steps, cleared, stopped and drawn on
// a headless device. The working folder holds pictures and grid files under
// the names the seeds use ("dot", "spark", "lamp"; grids/points.bin,
// grids/flow.bin, grids/bytes.bin and a damaged grids/short.bin).
#include <lodepng.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "scene/particles/CParticleSystem.h"
#include "scene/particles/GridMapFormat.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"

namespace {
std::filesystem::path gWorkDir;
THeadlessDevice* gDevice = nullptr;

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

void WriteGrid(const std::string& name, const std::string& description)
{
    SGridMapData grid;
    std::string error;
    if (ParseGridDescription(description, grid, error))
        WriteFile(gWorkDir / "grids" / name, WriteGridMap(grid));
}

void MakeFiles()
{
    gWorkDir = EnterFuzzWorkFolder("particles");
    // A soft dot, a spark with a transparent half and a lamp with a hole.
    const char* names[] = {"dot", "spark", "lamp"};
    for (int k = 0; k < 3; ++k) {
        const int size = 8 << k;
        std::vector<unsigned char> rgba(static_cast<size_t>(size * size * 4), 255);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                rgba[static_cast<size_t>((y * size + x) * 4 + 3)] =
                    static_cast<unsigned char>(k == 1 && x < size / 2 ? 0 : k == 2 && x == y ? 5 : (x * 40 + y) & 255);
        lodepng::encode((gWorkDir / "assets" / (std::string(names[k]) + ".png")).string(), rgba, size, size);
    }
    WriteGrid("points.bin", "kind points\nrect 0 640 0 384\nsize 16 8\ncell 3 2 255\ncell 9 5 12\nrow 7 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n");
    WriteGrid("flow.bin", "kind vectors\nrect 0 1280 0 768\nsize 8 6\nfill 4 3\ncell 0 0 7 5\n");
    WriteGrid("bytes.bin", "kind bytes\nrect -50 50 -50 50\nsize 2 2\nrow 0 0 255\n");
    WriteFile(gWorkDir / "grids" / "short.bin", {40, 0, 0, 0, 0, 0, 100, 0, 0, 0});
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeFiles();
    gDevice = StartHeadlessEngine();
}

void Step(CAnimator& animator, float dt, int times)
{
    for (int i = 0; i < times; ++i) {
        animator.Update(dt);
        animator.Render();
    }
}

// Every particle system of the animator, in list order.
std::vector<CParticleSystem*> Systems(CAnimator& animator)
{
    std::vector<CParticleSystem*> out;
    for (int i = 0; i < animator.GetModelCount(); ++i)
        if (auto* system = SafeCast<CParticleSystem>(animator.GetModelAt(i)))
            out.push_back(system);
    return out;
}

void Run(CAnimator& animator)
{
    Step(animator, 0.05f, 4);
    Step(animator, 0, 1);
    Step(animator, -0.2f, 1);
    Step(animator, 2.5f, 2);
    for (const auto& entry : animator.GetAnimations()) {
        animator.SetAnimation(entry.first);
        Step(animator, 0.3f, 3);
    }
    for (CParticleSystem* system : Systems(animator)) {
        system->lifetime.Set(0.2f);
        system->trans.Set(1.7f);
    }
    Step(animator, 0.1f, 2);
    for (CParticleSystem* system : Systems(animator)) {
        system->clear.Set(1);
        system->StopEmission();
    }
    Step(animator, 0.1f, 2);
}

void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadFuzzXml(data, size, root))
        return;
    CAnimator animator;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child)) {
        if (child->IsName("ANIMATOR")) {
            animator.LoadXml(*child, true);
        } else if (child->IsName("MODEL")) {
            auto* system = new CParticleSystem(&animator, child->GetAttribute("id"));
            animator.AddModelBack(system);
            system->LoadXml(*child);
        }
    }
    FuzzReached(static_cast<size_t>(animator.GetModelCount()));
    Run(animator);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    RunInput(data, size);
    EndFuzzInput(gDevice);
    return 0;
}
