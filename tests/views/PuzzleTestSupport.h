#pragma once
#include <string>

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "scene/SceneModels.h"
#include "tests/support/TestSupport.h"
#include "tests/views/GameRigs.h"
#include "tests/views/ViewTestSupport.h"
#include "views/CMiniGame.h"
#include "views/effects/CMiniFinish.h"
#include "views/effects/CMiniHint.h"


// The room rig with the game's own effect files and hint panel copied into
// its sandbox, and a profile store on the sandbox's profile folder.
struct TPuzzleRig : TRoomRig {
    TPuzzleRig()
    {
        InstallSceneModels();
        quest = std::make_unique<CQuest>();
        quest->AddAsset("room", room);
        for (const char* file :
             {"effects/mini_finish.xml", "effects/star_hint.xml", "effects/shine.xml", "effects/fps.xml",
              "effects/closeup_shine.xml", "effects/shine_tex.xml", "effects/shine_area.xml",
              "effects/quest_hint.xml", "effects/anim_test.xml", "demo/animated/door.dyn", "demo/animated/door.png",
              "particles/spark.png",
              "dialogs/hint_mini_back/animator.xml", "dialogs/hint_mini_back/layers.xml",
              "dialogs/hint_mini_back/batch.xml", "dialogs/hint_mini_back/sheet0.png"})
            CopyAsset(file);
        CreateProfileStore();
    }
    ~TPuzzleRig()
    {
        // The scene saves the profiles as it goes: before the store.
        quest.reset();
        DestroyProfileStore();
    }

    void CopyAsset(const std::string& relative)
    {
        render.sandbox.Dir().Write("assets/" + relative, ReadFileBytes(SourceDir() / "data/assets" / relative));
    }

    // A puzzle "room" of the given kind made by the quest's view factory.
    CMiniGame* MakePuzzle(const std::string& children, const std::string& attributes = "",
                          const std::string& tag = "MINI")
    {
        TXmlNode root("file");
        ParseXml("<" + tag + " name=\"room\" type=\"child\" " + attributes + ">" + children + "</" + tag + ">", root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        return SafeCast<CMiniGame>(quest->CreateView(*element));
    }

    // The view saved and made again from the save by the factory.
    template <class T>
    T* Rebuild(CMiniGame& game)
    {
        TXmlNode saved(game.GetKind());
        game.Save(saved);
        saved.Flush();
        saved.RestartChildren();
        return SafeCast<T>(quest->CreateView(saved));
    }

    // How many log lines are exactly the line.
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : log)
            n += l == line;
        return n;
    }

    // Updates the view in steps of dt until its burst is gone or the time runs out; the time taken.
    float RunBurst(CMiniGame& game, float dt = 0.05f, float limit = 10)
    {
        float t = 0;
        while (CurrentMiniFinish && t < limit) {
            game.Update(dt);
            t += dt;
        }
        return t;
    }

    static std::string Recorded(const std::string& view)
    {
        TProfileStore* store = ProfileStore();
        return store->GetString(CMiniGame::FinishKey(view), "", store->GetCurrentUser());
    }
};

// A view script that answers every puzzle hook.
inline const char* const kPuzzleScript = R"(<SCRIPT><![CDATA[function OnReady() return 'true' end
function OnClose() return 'true' end
function OnInit() return 'true' end
function OnSkip() return 'true' end]]></SCRIPT>)";

// Updates an effect in steps of dt until the time has passed.
inline void Advance(CBaseEffect& effect, float seconds, float dt = 0.05f)
{
    for (float t = 0; t < seconds - 1e-4f; t += dt)
        effect.Update(dt);
}
