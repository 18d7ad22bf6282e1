#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TSafePointer.h"
#include "scene/effects/CScriptEffect.h"

class CBaseEntity;
class IQuest;

// A mesh animation that stands in for scene entities while it plays: the
// entities named in its list are hidden ("draw" "false"), the held item among
// them leaves the hand, and the dynamic-object file plays as the model "anim"
// of the effect's own animator. When the model stops, the entities show
// again, the item goes back into the hand and the script text runs once.
class CEntityAnimation : public CScriptEffect {
public:
    // ids: entity ids separated by ';', read from its second character on.
    CEntityAnimation(IQuest* quest, const std::string& ids, const std::string& file, const std::string& script);
    // Cut short before its end, the effect still gives back what it hid (the
    // script does not run).
    ~CEntityAnimation() override;

    void Update(float dt) override;

    size_t HiddenCount() const { return hidden.size(); }
    bool HoldsHandItem() const { return handItem != nullptr; }

private:
    // Shows the entities again and hands the item back; once.
    void GiveBack();

    IQuest* quest = nullptr;
    std::string script;
    std::vector<TSafePointer<CBaseEntity*>> hidden;
    // The held item, owned here while the hand is empty for the animation.
    std::unique_ptr<CBaseEntity> handItem;
    bool givenBack = false;
};
