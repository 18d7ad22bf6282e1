// The game scene's script globals for models, animations and effects, the
// guide, the journal, sounds and the tutorial.
#include "engine/assets/TLayeredImage.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/audio/IPlayList.h"
#include "engine/data/TProfileStore.h"
#include "engine/util/EventLog.h"
#include "quest/CQuest.h"
#include "quest/QuestSupport.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CHogItem.h"
#include "scene/entities/CVisual.h"
#include "views/CMiniGame.h"
#include "views/CView.h"
#include "views/effects/CQuestTalk.h"
#include "views/effects/CSoundEffect.h"

// ---- models and animations ----

void CQuest::SetModel(const std::string& id, const std::string& model)
{
    if (probeMode)
        return;
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    if (!entity || !entity->GetVisual())
        return;
    std::string sheet = model, layer;
    SplitAnimatorPath(sheet, layer);
    TLayeredImage* picture = nullptr;
    if (sheet == "icons")
        picture = FindAsset("icon");
    else if (CView* view = FindLoadedView(sheet))
        picture = view->GetPicture();
    else if (IView* owner = entity->GetOwner())
        picture = owner->GetPicture();
    else
        return;
    BindVisualToLayer(model, layer, picture, entity->GetVisual());
    entity->Update(0);
    if (IView* owner = entity->GetOwner())
        owner->SortEntities();
}

void CQuest::SetModelRender(const std::string& first, const std::string& second, const std::string& target)
{
    NoteUnbuilt("SetModelRender", {first, second, target});
}

void CQuest::SetAnimator(const std::string& id, const std::string& file)
{
    if (probeMode)
        return;
    auto* entity = FindViewEntity(id);
    if (entity && entity->GetVisual())
        entity->GetVisual()->LoadAnimator(file);
}

void CQuest::SetAnimation(const std::string& id, const std::string& animation)
{
    if (probeMode)
        return;
    auto* entity = FindViewEntity(id);
    if (!entity)
        return;
    // Animation entities play their mesh once that kind exists; every entity
    // shows the animation, and a hidden-object item counts as found.
    if (CVisual* visual = entity->GetVisual())
        visual->PlayAnimation(animation);
    entity->SetValue("animation", animation);
    LogEvent("value", "%s.animation = %s", id.c_str(), animation.c_str());
    if (auto* item = SafeCast<CHogItem>(entity))
        item->MarkFound();
}

void CQuest::SetEffect(const std::string& id, const std::string& kind)
{
    if (probeMode)
        return;
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    CVisual* visual = entity ? entity->GetVisual() : nullptr;
    if (!visual || (kind != "shine_point" && kind != "shine_dno" && kind != "shine_leaf"))
        return;
    LogEvent("effect", "%s on %s", kind.c_str(), id.c_str());
    // Copied: the picture stays the "entity" texture of the animator loaded below.
    const TTextureRef* held = visual->GetTextureAttribute("entity");
    const TTextureRef picture = held ? *held : TTextureRef();
    if (kind == "shine_point" && !held) {
        const TRect bounds = visual->GetBounds();
        visual->LoadAnimator("effects/shine_area" + entity->GetValue("color") + ".xml");
        visual->SetVector("part.src.top_left", static_cast<float>(bounds.left), static_cast<float>(bounds.top));
        visual->SetVector("part.src.bot_right", static_cast<float>(bounds.right), static_cast<float>(bounds.bottom));
        return;
    }
    visual->LoadAnimator(kind == "shine_point" ? "effects/shine.xml" : "effects/" + kind + ".xml");
    visual->SetTexture("part.src", picture);
    if (kind == "shine_point" && entity->GetValue("trans") == "0")
        visual->SetFloat("entity.trans", 0);
    if (kind != "shine_leaf")
        return;
    for (const char* part : {"part2.src", "part3.src", "part4.src"})
        visual->SetTexture(part, picture);
    if (entity->GetValue("pick") != "false")
        SetAnimation(id, "start");
}

void CQuest::ShowAnimItem(const std::string& id, const std::string& object, const std::string& flag)
{
    NoteUnbuilt("ShowAnimItem", {id, object, flag});
}

void CQuest::CloseAnimation(const std::string& id)
{
    // Acts in probe mode too.
    LogUnbuiltGlobal("CloseAnimation", {id});
}

void CQuest::SetViewEffect(const std::string& view, const std::string& first, const std::string& second)
{
    if (FindLoadedView(view))
        NoteUnbuilt("SetViewEffect", {view, first, second});
}

void CQuest::AttachController(const std::string& id)
{
    NoteUnbuilt("AttachController", {id});
}

void CQuest::Animate(const std::string& id)
{
    NoteUnbuilt("Animate", {id});
}

void CQuest::Revert(const std::string& id, const std::string& animation)
{
    NoteUnbuilt("Revert", {id, animation});
}

void CQuest::Terminate(const std::string& id, const std::string& flag)
{
    NoteUnbuilt("Terminate", {id, flag});
}

void CQuest::NextAnim(const std::string& id)
{
    NoteUnbuilt("NextAnim", {id});
}

void CQuest::LinkToAnim(const std::string& animId, const std::string& id)
{
    NoteUnbuilt("LinkToAnim", {animId, id});
}

void CQuest::ScrollText(const std::string& id)
{
    NoteUnbuilt("ScrollText", {id});
}

void CQuest::AddTextFrase(const std::string& id, const std::string& text)
{
    NoteUnbuilt("AddTextFrase", {id, text});
}

void CQuest::HogReplace(const std::string& id)
{
    NoteUnbuilt("HogReplace", {id});
}

void CQuest::OnMiniFinish(const std::string& view) { FinishMiniGameView(*this, view); }

// ---- sounds and music ----

void CQuest::PlaySound(const std::string& name)
{
    if (probeMode || !IsTopWindow(this))
        return;
    std::string sound = name;
    if (sound == "pick_hog" && currentView && currentView->GetName() == "hog") {
        std::string task = currentView->GetValue("curTask");
        if (task == "hog1")
            sound = "bug";
        if (task == "hog2")
            sound = "leaf";
    }
    LogEvent("sound", "%s", sound.c_str());
    AddEffect(new CSoundEffect(sound));
}

void CQuest::SetMusic(const std::string& list)
{
    if (probeMode)
        return;
    LogEvent("sound", "music %s", list.c_str());
    if (MusicPlayer())
        MusicPlayer()->PlayMusic(list);
}

void CQuest::AddLoopSound(const std::string& list, const std::string& sound, const std::string& play,
                          const std::string& fade)
{
    if (probeMode)
        return;
    IPlayList* back = MusicPlayer() ? MusicPlayer()->FindBackList(list) : nullptr;
    if (!back)
        return;
    LogEvent("sound", "loop %s in %s", sound.c_str(), list.c_str());
    back->AddLoopSound(sound, play != "false", fade == "true");
}

void CQuest::StopLoopSound(const std::string& list, const std::string& sound)
{
    if (probeMode)
        return;
    if (IPlayList* back = MusicPlayer() ? MusicPlayer()->FindBackList(list) : nullptr) {
        LogEvent("sound", "stop loop %s in %s", sound.c_str(), list.c_str());
        back->StopLoopSound(sound);
    }
}

// ---- the guide, the journal and the tutorial ----

void CQuest::ShowProf(const std::string& phrase, const std::string& item, const std::string& text)
{
    NoteUnbuilt("ShowProf", {phrase, item, text});
}

void CQuest::AddProfFrase(const std::string& phrase)
{
    NoteUnbuilt("AddProfFrase", {phrase});
}

void CQuest::AddPage(const std::string& page, const std::string& open)
{
    NoteUnbuilt("AddPage", {page, open});
}

void CQuest::ShowDiary()
{
    if (IsTopWindow(this))
        NoteUnbuilt("ShowDiary", {});
}

void CQuest::ClearDiary()
{
    NoteUnbuilt("ClearDiary", {});
}

void CQuest::ShowTutorConfirm()
{
    NoteUnbuilt("ShowTutorConfirm", {});
}

bool CQuest::OnTutorAnswer(const std::string& answer)
{
    LogEvent("dialog", "tutorial answer %s", answer.c_str());
    if (answer != "yes") {
        if (ProfileStore())
            ProfileStore()->SetString("disable_tutor", "true", ProfileStore()->GetCurrentUser());
    } else {
        RunGlobal("OnTutorStart", "", "");
    }
    return true;
}
