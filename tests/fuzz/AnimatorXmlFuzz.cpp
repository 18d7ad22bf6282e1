// Feeds XML text to the animator's description reader with every model maker
// installed, then runs each animation that was read for a few updates and
// draws the models on a headless device: damaged or odd descriptions of any
// model kind must load, animate and draw without a crash. Elements the
// factory has no name for are built by code here: CLEANER, LAYERED_CLEANER,
// PLANT, SHINE and BORDER elements make those models (cleaners also read
// the element's attributes as a saved value map and take strokes at "bx",
// "by"), and INSECTS elements make an insect visual of their "kind".
#include <lodepng.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "animation/CBorder.h"
#include "animation/CCleaner.h"
#include "animation/CLayeredCleaner.h"
#include "animation/CPlant.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/render/TRender.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "platform/headless/THeadlessDevice.h"
#include "scene/entities/CInsectVisual.h"
#include "scene/SceneModels.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"

namespace {
THeadlessDevice* gDevice = nullptr;

// A working folder of its own whose assets hold small pictures under the names
// the seed descriptions use, so that models get real textures and grids.
void MakePictures()
{
    const std::filesystem::path workDir = EnterFuzzWorkFolder("animator");
    const char* names[] = {"pic", "tree", "leaf", "bar", "cloud", "layer", "lamp", "butt1", "butt1_idle"};
    int size = 8;
    for (const char* name : names) {
        std::vector<unsigned char> rgba(static_cast<size_t>(size * size * 4));
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = static_cast<unsigned char>(i * 37 + size);
        lodepng::encode((workDir / "assets" / (std::string(name) + ".png")).string(), rgba, size, size);
        size += 8;
    }
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakePictures();
    gDevice = StartHeadlessEngine();
}

std::map<std::string, std::string> Attributes(TXmlNode& element)
{
    std::map<std::string, std::string> values;
    std::string n, v;
    element.ResetAttributes();
    while (element.NextAttribute(n, v))
        values[n] = v;
    return values;
}

void Clean(CCleaner& cleaner, TXmlNode& element)
{
    auto values = Attributes(element);
    cleaner.LoadFromValues(values);
    // Stroke points far off the canvas, but with room for the offsets below.
    int x = std::clamp(StringToInt(element.GetAttribute("bx")), -100000, 100000);
    int y = std::clamp(StringToInt(element.GetAttribute("by")), -100000, 100000);
    for (int kind = RubTask; kind <= MarkOnly; ++kind)
        cleaner.Brush(static_cast<BrushKind>(kind), x + kind * 7, y - kind * 5);
    float progress = 0;
    cleaner.IsDone(progress);
    cleaner.IsMarkDone(progress);
    std::map<std::string, std::string> saved;
    cleaner.SaveToValues(saved);
}

// Builds the models that only code creates; true when the element was one.
bool BuildByCode(TXmlNode& element, CAnimator& animator)
{
    const std::string id = element.GetAttribute("id");
    CHandle* model = nullptr;
    if (element.IsName("CLEANER") || element.IsName("LAYERED_CLEANER")) {
        CCleaner* cleaner = element.IsName("CLEANER") ? new CCleaner(&animator, id) : new CLayeredCleaner(&animator, id);
        cleaner->LoadXml(element);
        Clean(*cleaner, element);
        model = cleaner;
    } else if (element.IsName("PLANT") || element.IsName("SHINE")) {
        CPlant* plant = element.IsName("PLANT") ? new CPlant(&animator, id) : new CShineRay(&animator, id);
        plant->LoadXml(element);
        model = plant;
    } else if (element.IsName("BORDER")) {
        auto* border = new CBorder(&animator, id);
        border->LoadXml(element);
        model = border;
    }
    if (!model)
        return false;
    animator.AddModelBack(model);
    return true;
}

void RunInsects(TXmlNode& element)
{
    CInsectVisual visual(element, element.GetAttribute("kind"), 0, 0, 1280, 768);
    visual.AddRestArea(600, 500, 640, 520);
    for (int i = 0; i < 40; ++i) {
        visual.Update(0.5f);
        visual.Render();
        visual.Click(640, 384);
    }
}

void Step(CAnimator& animator)
{
    for (int i = 0; i < 3; ++i) {
        animator.Update(0.35f);
        animator.Render();
    }
}
void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadFuzzXml(data, size, root))
        return;
    CAnimator animator;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child)) {
        if (child->IsName("ANIMATOR"))
            animator.LoadXml(*child, true);
        else if (child->IsName("INSECTS"))
            RunInsects(*child);
        else
            BuildByCode(*child, animator);
    }
    FuzzReached(static_cast<size_t>(animator.GetModelCount()) + animator.GetAnimations().size());
    Step(animator);
    std::vector<std::string> names;
    for (const auto& entry : animator.GetAnimations())
        names.push_back(entry.first);
    for (const std::string& name : names) {
        animator.SetAnimation(name);
        Step(animator);
    }
    animator.FastForward();
    animator.StopAnimation();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    RunInput(data, size);
    EndFuzzInput(gDevice);
    return 0;
}
