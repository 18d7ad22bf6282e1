#pragma once
// A lift for tests: a picture "lift" with three floors, each 200 high, all
// in the cabin's window (100, 300)-(300, 500), a door, a box and a coin; the view "lift" made from children given, and the button panel
// view "lift_knopki" with its four floor buttons.
#include <memory>
#include <string>

#include "engine/assets/TAssetManager.h"
#include "scene/entities/CStageContainer.h"
#include "tests/scene/AnimTestSupport.h"

template <class Scene>
struct TLiftRigOf : TAnimRigOf<Scene> {
    TLiftRigOf()
    {
        lift = this->WritePictureFolder("lift", {{"back", 0, 0, 64, 48},
                                           {"floor1", 100, 300, 200, 200},
                                           {"floor2", 100, 300, 200, 200},
                                           {"floor3", 100, 300, 200, 200},
                                           {"door", 500, 300, 60, 100},
                                           {"box", 120, 320, 20, 20},
                                           {"coin", 240, 320, 20, 20}});
        this->quest->AddAsset("lift", lift);
        this->quest->AddAsset("lift_knopki", this->room);
    }

    // The STAGES element with the scripts given to the container and to the floor entities.
    static std::string Stages(const std::string& attributes = "", const std::string& pickScript = "return 'true'")
    {
        const std::string pick = R"(<SCRIPT content="function Pick() )" + pickScript + R"( end"/>)";
        return R"(<STAGES id="stages" defModel="floor1" cur_stage="1" )" + attributes + ">" +
               R"(<SCRIPT content="function OnComplete(s) return 'true' end"/>)"
               R"(<STAGE id="1" back="floor1"><ENTITY id="lamp" defModel="box">)" + pick + "</ENTITY></STAGE>" +
               R"(<STAGE id="2" back="floor2"><ENTITY id="crate" defModel="box" pick="false"/></STAGE>)" +
               R"(<STAGE id="3" back="floor3"><ENTITY id="coin" defModel="coin">)" + pick + "</ENTITY></STAGE>" +
               "</STAGES>";
    }

    // Builds a view of that tag and name and holds it among the loaded views.
    CView* MakeView(const std::string& tag, const std::string& name, const std::string& children)
    {
        TXmlNode root("file");
        ParseXml("<" + tag + " name=\"" + name + "\" type=\"base\">" + children + "</" + tag + ">", root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        CView* view = this->quest->CreateView(*element);
        return view;
    }

    CStageContainer* Container(CView* view) { return SafeCast<CStageContainer>(view->FindEntity("stages")); }

    TLayeredImage* lift = nullptr;
};
