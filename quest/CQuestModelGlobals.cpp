// The game scene's script globals for models, animations and effects, the
// guide, the journal, sounds and the tutorial.
#include <algorithm>
#include <cstdint>

#include "animation/CAnimator.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/assets/TTextureRef.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/audio/IPlayList.h"
#include "engine/data/TProfileStore.h"
#include "engine/render/IRenderDevice.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "quest/CBottomPanel.h"
#include "quest/CController.h"
#include "quest/CQuest.h"
#include "quest/QuestSupport.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/entities/CComplexAnimEntity.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CHogItem.h"
#include "scene/entities/CLightEntity.h"
#include "scene/entities/CVisual.h"
#include "screens/menus/CConfirmMenu.h"
#include "screens/menus/Diary.h"
#include "screens/menus/MenuFader.h"
#include "ui/dialogs/IActionCallBack.h"
#include "views/CMiniGame.h"
#include "views/CView.h"
#include "views/effects/CQuestTalk.h"
#include "views/effects/CSoundEffect.h"

namespace {
// The shared render target of composed pictures and snapshots.
constexpr int kBufferWidth = 1024, kBufferHeight = 768;
// ShowProf over a covered scene: the HUD bar's updates run at once.
constexpr int kCoveredHudSteps = 100;
// With the 100 steps above this asks the bar for 100 x 0.1 = 10 time units in a single call.
constexpr float kCoveredHudStep = 0.1f;

// The tutorial question's answer for the scene, while the scene lives.
class TSceneAnswer : public IActionCallBack {
public:
    explicit TSceneAnswer(CQuest* scene) : scene(scene) {}
    // Once the scene is gone the answer is swallowed and reported as true, the same result
    // OnTutorAnswer gives.
    bool Invoke(const std::string& answer) override { return !scene || scene->OnTutorAnswer(answer); }

private:
    // Empties itself when the scene is destroyed, which is what the test in Invoke relies on; a
    // plain pointer would dangle while the question is still open.
    TSafePointer<CQuest*> scene;
};
} // namespace

// ---- models and animations ----

void CQuest::SetModel(const std::string& id, const std::string& model)
{
    // The hint search runs scripts with probeMode set, so nothing in the scene may change past
    // this point. Most of the globals below open with the same guard, and a new one that alters
    // the scene needs it too.
    if (probeMode)
        return;
    auto* entity = SafeCast<CEntity>(FindEntity(id));
    if (!entity || !entity->GetVisual())
        return;
    // The split works on a copy because BindVisualToLayer needs the whole model string as well.
    // The sheet then picks the picture: "icons" means the shared icon asset, a loaded view's name
    // that view's picture, and anything else the picture of the entity's own view.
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
    // The glow draws the sprite's picture: it takes the new one.
    if (auto* light = SafeCast<CLightEntity>(entity))
        light->AttachHighlight();
    // A zero step lets the entity take up the new picture without moving its animation on; the
    // owner's entities are sorted after that.
    entity->Update(0);
    if (IView* owner = entity->GetOwner())
        owner->SortEntities();
}

// Draws two entities into one off-screen picture and makes the target show it, centred on the area
// the two cover. The sources are left as they are, so a script that wants only the composite has
// to hide them itself.
void CQuest::SetModelRender(const std::string& first, const std::string& second, const std::string& target)
{
    if (probeMode)
        return;
    auto* a = SafeCast<CEntity>(FindEntity(first));
    auto* b = SafeCast<CEntity>(FindEntity(second));
    auto* c = SafeCast<CEntity>(FindEntity(target));
    // The target's picture is keyed by its view's name: without one nothing is composed.
    if (!a || !b || !c || !a->GetVisual() || !b->GetVisual() || !c->GetVisual() || !c->GetOwner())
        return;
    const TRect ra = a->GetVisual()->GetBounds(), rb = b->GetVisual()->GetBounds();
    // The smallest rectangle around both: 100,50 to 300,200 joined with 250,100 to 400,260 gives
    // 100,50 to 400,260, so 300 wide and 210 high.
    const TRect u(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                  std::max(ra.bottom, rb.bottom));
    // Subtracted in 64 bits, since the distance between two far-apart int coordinates can exceed
    // an int; the check below then makes the narrowing casts further down lossless.
    const int64_t width = int64_t{u.right} - u.left, height = int64_t{u.bottom} - u.top;
    if (width > INT32_MAX || height > INT32_MAX) {
        LogError("SetModelRender: %s and %s span too far to be composed; %s keeps its picture", first.c_str(),
                 second.c_str(), target.c_str());
        return;
    }
    // Shared by every call: a second composite repaints the first one's target too.
    TSafePointer<TTexture*> buffer =
        AssetManager() ? AssetManager()->CreateTexture(kBufferWidth, kBufferHeight, kTextureTarget, "buffer")
                       : TSafePointer<TTexture*>();
    if (RenderContext && RenderContext->PushRenderTarget(buffer)) {
        TMatrix4 move;
        // Moves the corner of the joined rectangle to the buffer's origin: in the example the
        // scene point 100,50 lands on 0,0, where the region starts.
        move.Translate(-static_cast<float>(u.left), -static_cast<float>(u.top));
        // Only the transform at index 2 gets the shift; the other two are handed back as they were
        // read.
        RenderContext->SetTransforms(move * RenderContext->GetTransform(2), RenderContext->GetTransform(0),
                                     RenderContext->GetTransform(1));
        // The order matters where the two overlap: the second entity is painted over the first.
        a->Draw();
        b->Draw();
        RenderContext->PopRenderTarget();
    }
    LogEvent("quest", "SetModelRender %s %s %s", first.c_str(), second.c_str(), target.c_str());
    TTextureRegion region;
    region.texture = buffer;
    region.right = static_cast<int>(width);
    region.bottom = static_cast<int>(height);
    region.name = region.id = "render";
    // The key joins view and target, such as "kitchen!lamp" for the target lamp in the view
    // kitchen.
    c->GetVisual()->SetTextureRegion(&region, c->GetOwner()->GetName() + "!" + target, "entity");
    // The position is the middle of the joined rectangle, so the composite covers the place of its
    // sources: 100 + 300 / 2 = 250 and 50 + 210 / 2 = 155. An odd size loses its half pixel.
    c->GetVisual()->SetPos(static_cast<int>(u.left + width / 2), static_cast<int>(u.top + height / 2));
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
    // An animation entity plays and starts by itself and leaves here, so its "animation" value is
    // not written and no value event is logged.
    if (auto* anim = SafeCast<CAnimEntity>(entity)) {
        anim->PlayAnimation(animation);
        anim->BeginAnimation();
        return;
    }
    // Every other entity shows the animation, and a hidden-object item counts as found.
    if (CVisual* visual = entity->GetVisual())
        visual->PlayAnimation(animation);
    // Written even when the entity has no visual, so scripts can still read which animation was
    // asked for.
    entity->SetValue("animation", animation);
    LogEvent("value", "%s.animation = %s", id.c_str(), animation.c_str());
    if (auto* item = SafeCast<CHogItem>(entity))
        item->MarkFound();
}

// Replaces the entity's animator by one of three shine effects and feeds it the picture the entity
// showed before. Any other kind is ignored without a log entry.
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
    // The copy has to be made before LoadAnimator, because the held pointer leads into the
    // animator that the load replaces.
    const TTextureRef picture = held ? *held : TTextureRef();
    // Without a picture to shine on, the effect fills the entity's bounds instead. The colour
    // value becomes part of the file name: "red" loads effects/shine_areared.xml, and an empty one
    // effects/shine_area.xml.
    if (kind == "shine_point" && !held) {
        const TRect bounds = visual->GetBounds();
        visual->LoadAnimator("effects/shine_area" + entity->GetValue("color") + ".xml");
        visual->SetVector("part.src.top_left", static_cast<float>(bounds.left), static_cast<float>(bounds.top));
        visual->SetVector("part.src.bot_right", static_cast<float>(bounds.right), static_cast<float>(bounds.bottom));
        return;
    }
    // The other two kinds name their file directly: "shine_dno" loads effects/shine_dno.xml.
    visual->LoadAnimator(kind == "shine_point" ? "effects/shine.xml" : "effects/" + kind + ".xml");
    visual->SetTexture("part.src", picture);
    if (kind == "shine_point" && entity->GetValue("trans") == "0")
        visual->SetFloat("entity.trans", 0);
    if (kind != "shine_leaf")
        return;
    // The leaf effect has four sources, and each needs the picture; "part.src" got it above.
    for (const char* part : {"part2.src", "part3.src", "part4.src"})
        visual->SetTexture(part, picture);
    // An unset "pick" value starts the effect too; only "false" holds it back. Going through
    // SetAnimation brings its side effects along: the "animation" value becomes "start", and a
    // hidden-object item is marked found.
    if (entity->GetValue("pick") != "false")
        SetAnimation(id, "start");
}

void CQuest::ShowAnimItem(const std::string& id, const std::string& object, const std::string& flag)
{
    if (probeMode)
        return;
    if (auto* anim = SafeCast<CComplexAnimEntity>(FindEntity(id)))
        anim->SetObjectVisible(object, flag);
}

void CQuest::CloseAnimation(const std::string& id)
{
    // Acts in probe mode too.
    if (auto* anim = SafeCast<CComplexAnimEntity>(FindEntity(id)))
        anim->ResetFade();
}

void CQuest::SetViewEffect(const std::string& view, const std::string&, const std::string&)
{
    // The further arguments do not change the effect.
    if (probeMode)
        return;
    // A view that is not loaded is skipped, and the effect is not kept for later.
    if (CView* loaded = FindLoadedView(view)) {
        LogEvent("effect", "dizzy %s", view.c_str());
        loaded->StartDizzy();
    }
}

void CQuest::AttachController(const std::string& id)
{
    if (probeMode)
        return;
    auto* anim = SafeCast<CAnimEntity>(FindViewEntity(id));
    CVisual* visual = anim ? anim->GetVisual() : nullptr;
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    // The model is reached through the animator's "anim" handle, so the entity's animator must be
    // loaded before this call. The controller is created only once the model is known, so a break
    // in the chain allocates nothing.
    auto* model = animator ? SafeCast<CDynamicObject>(animator->GetHandle("anim")) : nullptr;
    // The model owns the controller and replaces an earlier one.
    if (model)
        model->SetController(new CController(this));
}

// There is no probe check here, unlike in most of the globals around it.
void CQuest::OnMiniFinish(const std::string& view) { FinishMiniGameView(*this, view); }

// ---- sounds and music ----

void CQuest::PlaySound(const std::string& name)
{
    // A sound asked for while another window covers the scene is dropped, not played later.
    if (probeMode || !IsTopWindow(this))
        return;
    std::string sound = name;
    // In the view "hog" the current task chooses the pick sound: "hog1" plays "bug", "hog2" plays
    // "leaf", and any other task keeps "pick_hog".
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
    // Unlike PlaySound this does not ask for the top window, so the music also changes while the
    // scene is covered.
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
    // The two flags have opposite defaults: an empty argument means playing, but not fading.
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
    if (probeMode || !hudBar)
        return;
    hudBar->ShowProfessor(phrase, item, text);
    // Covered by another window the scene gets no updates: the bar's
    // animations and the guide's entrance are run ahead now (its phrase is
    // said once the scene is back on top).
    if (!IsTopWindow(this))
        hudBar->RunAhead(kCoveredHudSteps, kCoveredHudStep);
}

void CQuest::AddProfFrase(const std::string& phrase)
{
    if (!probeMode && hudBar)
        hudBar->AddProfPhrase(phrase);
}

void CQuest::AddPage(const std::string& page, const std::string& open)
{
    // Only the exact text "true" asks for opening; an empty argument just adds the page.
    if (!probeMode && hudBar)
        hudBar->AddDiaryPage(page, open == "true");
}

void CQuest::ShowDiary()
{
    if (!probeMode && hudBar && IsTopWindow(this))
        hudBar->OpenDiary();
}

void CQuest::ClearDiary()
{
    if (!probeMode && hudBar && hudBar->GetDiary())
        hudBar->GetDiary()->Clear();
}

void CQuest::ShowTutorConfirm()
{
    if (probeMode || !WindowManager)
        return;
    // Every way out of the question answers, so that a closed question also
    // switches the tutorial off; the answer is dropped when the scene is gone.
    auto* question = OpenInMenuFader<CConfirmMenu>(std::string("show_tutor"), new TSceneAnswer(this));
    // Set on the question after it is opened, so that closing it also reaches OnTutorAnswer, where
    // whatever is not "yes" counts as a refusal.
    question->answerOnClose = true;
    LogEvent("dialog", "tutorial question");
}

bool CQuest::OnTutorAnswer(const std::string& answer)
{
    LogEvent("dialog", "tutorial answer %s", answer.c_str());
    if (answer != "yes") {
        // The refusal is stored under the current player, so other players' profiles keep their
        // own setting.
        if (ProfileStore())
            ProfileStore()->SetString("disable_tutor", "true", ProfileStore()->GetCurrentUser());
    } else {
        // Accepting stores nothing; it hands over to the script's OnTutorStart.
        RunGlobal("OnTutorStart", "", "");
    }
    return true;
}
