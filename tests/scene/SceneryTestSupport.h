#pragma once
#include <memory>
#include <string>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "scene/SceneModels.h"
#include "tests/scene/SceneTestSupport.h"

// A game scene with one view "garden" over a picture folder "garden" whose
// layers place the scenery kinds:
//   back         64 x 48 at (0, 0)
//   fogarea      400 x 200 at (100, 50)       a FOG layer
//   rain         100 x 200 at (600, 100)      a DROP layer
//   leafarea     200 x 100 at (200, 300)      a LEAFS layer (bands 20 high)
//   flyzone      600 x 300 at (100, 400)      a BUTTERFLY layer, rest areas flyzone1 and flyzone2
//   _@bug_ant_1  10 x 10 at (0, 0)            the bug's level; its path ant_1_0 .. ant_1_2
//   plant        100 x 100 at (500, 500)      a plant whose left half is transparent
//   label, scroll                              text layers
// Pictures the scenery animators use are written under assets/.
struct TGardenRig : TSceneRig {
    TGardenRig()
    {
        InstallSceneModels();
        garden = WritePictureFolder(
            "garden", {{"back", 0, 0, 64, 48},
                       {"fogarea", 100, 50, 400, 200},
                       {"rain", 600, 100, 100, 200},
                       {"leafarea", 200, 300, 200, 100},
                       {"flyzone", 100, 400, 600, 300},
                       {"flyzone1", 150, 450, 20, 20},
                       {"flyzone2", 300, 500, 20, 20},
                       {"_@bug_ant_1", 0, 0, 10, 10},
                       {"ant_1_0", 100, 600, 20, 20},
                       {"ant_1_1", 300, 600, 20, 20},
                       {"ant_1_2", 300, 700, 20, 40},
                       {"plant", 500, 500, 100, 100, [](int x, int) { return uint8_t(x < 50 ? 0 : 255); }},
                       {"label", 700, 100, 200, 50},
                       {"scroll", 700, 200, 200, 100}});
        render.WritePng("fog.png", 16, 16, [](int, int) { return 0xFFFFFF80u; });
        render.WritePng("ant.png", 10, 20, [](int, int) { return 0x202020FFu; });
        quest = std::make_unique<CQuest>();
        quest->AddAsset("garden", garden);
        SetEventLogSink([this](const std::string& line) { log.push_back(line); });
    }
    ~TGardenRig()
    {
        SetEventLogSink(nullptr);
        quest.reset();
    }

    // The view "garden", the quest's current view held as its child window.
    CView* LoadGarden()
    {
        TXmlNode root("file");
        ParseXml("<VIEW name=\"garden\" type=\"base\"/>", root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        auto* view = new CView(*element, quest.get());
        quest->AddLoadedView(view);
        quest->SetCurrentView(view);
        quest->AddChild(view);
        return view;
    }

    const TLayerItem& Layer(const std::string& name) const { return *garden->FindLayer(name); }

    TLayeredImage* garden = nullptr;
    std::unique_ptr<CQuest> quest;
    std::vector<std::string> log;
};

// One element parsed from XML text; it lives as long as the object.
struct TParsed {
    explicit TParsed(const std::string& xml)
    {
        ParseXml(xml, root);
        root.NextChild(&element);
    }
    TXmlNode root{"file"};
    TXmlNode* element = nullptr;
};
