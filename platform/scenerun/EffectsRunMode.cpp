// The scene runner's "effects" mode: a view of a description file in a game
// scene whose keys play the effects a content maker tries out over it, each
// in the scene's effect list: M the quest marker at the mouse, S a shine
// shaped like the picture of the entity under the mouse and A one over its
// bounds (both shine while the magnifier cursor is shown, as the game shows
// it over an entity with that cursor), T the mesh-animation player over the
// view with the folder and animation given by anim=FOLDER/!ANIMATION.
#include <string>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CQuest.h"
#include "scene/entities/CEntity.h"
#include "views/CView.h"
#include "views/effects/CAnimTest.h"
#include "views/effects/CQuestHintEffect.h"
#include "views/effects/CShineEffect.h"

namespace {
class TEffectsBench : public CQuest {
public:
    TEffectsBench(const std::string& animFolder, const std::string& animName)
        : animFolder(animFolder), animName(animName)
    {
        SetName("effects");
    }

    bool OnKey(int key) override
    {
        if (key == 'M') {
            AddEffect(new CQuestHintEffect(static_cast<float>(MousePos.x), static_cast<float>(MousePos.y)));
        } else if (key == 'S' || key == 'A') {
            if (CBaseEntity* entity = EntityUnderMouse())
                AddEffect(new CShineEffect(key == 'A', entity));
            else
                LogEvent("effect", "no entity under the mouse for a shine");
        } else if (key == 'T' && !animFolder.empty()) {
            auto* player = new CAnimTest(animFolder);
            player->Play(animName);
            AddEffect(player);
        } else {
            return CQuest::OnKey(key);
        }
        return true;
    }

private:
    // The topmost entity of the current view under the mouse (the entities are
    // kept in drawing order; the view lies at the canvas origin).
    CBaseEntity* EntityUnderMouse() const
    {
        CView* view = GetCurrentView();
        if (!view)
            return nullptr;
        const auto& entities = view->GetEntities();
        for (auto it = entities.rbegin(); it != entities.rend(); ++it)
            if (auto* hit = SafeCast<CEntity>(it->get()); hit && hit->HitTest(MousePos))
                return hit;
        return nullptr;
    }

    std::string animFolder;
    std::string animName;
};
} // namespace

bool OpenEffectsMode(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    std::string animFolder, animName;
    for (const std::string& arg : args) {
        if (arg.rfind("anim=", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        const std::string value = arg.substr(5);
        const size_t bang = value.find('!');
        animFolder = value.substr(0, bang);
        animName = bang == std::string::npos ? std::string() : value.substr(bang + 1);
    }
    if (positional.size() < 2 || positional.size() > 3 || (!animFolder.empty() && animName.empty())) {
        LogError("scenerun: effects: expected DESCRIPTION NAME [PICTURES/] [anim=FOLDER/!ANIMATION]");
        return false;
    }
    if (!animFolder.empty() && animFolder.back() != '/')
        animFolder += '/';
    if (!ProfileStore())
        CreateProfileStore();
    auto* quest = new TEffectsBench(animFolder, animName);
    WindowManager->Show(quest);
    return OpenDescribedView(*quest, "effects", positional[0], positional[1], ViewPictureFolder(positional)) != nullptr;
}
