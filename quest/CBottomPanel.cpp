#include "quest/CBottomPanel.h"

#include <cmath>

#include "animation/CCommonHandles.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/app/TDisplay.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/CQuestProgress.h"
#include "quest/ICollectPanel.h"
#include "quest/IPanel.h"
#include "quest/Professor.h"
#include "quest/QuestSupport.h"
#include "scene/particles/CParticleSystem.h"
#include "screens/menus/CPunishment.h"
#include "screens/menus/Diary.h"
#include "ui/dialogs/CreateLayerModels.h"
#include "ui/dialogs/TWindowFader.h"
#include "views/CHogView.h"
#include "views/CView.h"
#include "views/effects/CMiniFinish.h"
#include "views/effects/CMiniHint.h"
#include "views/effects/CQuestTalk.h"

namespace {
const char* const kPanelAnimator = "effects/panel.xml";
const char* const kDiaryKey = "diary";
// The small flask of an open puzzle (its click skips the puzzle).
const char* const kSkipFlask = "retort_mini";
// Above this canvas line a press is not the bar's.
constexpr int kBarTop = 555;
constexpr int kMissesForPenalty = 5;
// Bar elements farther than this from the centre follow a wider screen outwards.
constexpr float kWideShift = 128;

IPanel* AsPanel(TWindow* window) { return SafeCast<IPanel>(window); }
} // namespace

CBottomPanel::CBottomPanel(CQuest* owner, const std::string& folder) : scene(owner)
{
    if (TAssetManager* assets = AssetManager())
        picture = assets->GetLayers(folder);
    layeredImage = picture;
    if (picture)
        CreateLayerModels(*this, *picture);
    talk = std::make_unique<CQuestTalk>();
    for (const char* group : {"panel_trans.mult", "light_trans.mult"})
        if (auto* mult = SafeCast<CFloatHandle>(GetHandle(group)))
            mult->Set(0);
    diary = std::make_unique<Diary>(scene);
    RestoreDiary();
    Load(kPanelAnimator, true);
    // Loading moved the shift models to the front: the groups go before them
    // again, so that one update carries a new bar position to every layer.
    for (const char* group : {"trans", "angle", "scale", "pos"})
        PushModelFront(group);
    RunAnimation("light_show");
    PushModelBack("book_open");
    SetMiniGameMode(false);
    penalty = std::make_unique<CPunishment>(scene);
    guide = std::make_unique<Professor>(scene);
    if (auto* fill = SafeCast<CCommonHandle<CVectorHandle>>(GetModel("!!retort_fill_pos")))
        fill->AddLink("hint_stars.src.pos");
    PushModelBack("retort");
    PushModelBack("retort_nice");
    lightShift = GetHandle("light_pos.shift");
    SetFillTime("retort_mini_show", RefillSeconds(false));
}

CBottomPanel::~CBottomPanel()
{
    buttons.clear();
    talk.reset();
    // A window that holds one of them deletes it.
    if (guide && guide->GetParent())
        (void)guide.release();
    if (diary && DiaryHeldByWindow())
        (void)diary.release();
    if (penalty && penalty->GetParent())
        (void)penalty.release();
    if (penalty && WindowManager)
        WindowManager->Hide(penalty.get());
}

bool CBottomPanel::DiaryHeldByWindow() const
{
    if (diary->GetParent())
        return true;
    if (!scene)
        return false;
    for (TWindow* child : scene->GetChildren())
        if (auto* fader = SafeCast<TWindowFader>(child); fader && fader->FindPending(diary->GetName()) == diary.get())
            return true;
    return false;
}

void CBottomPanel::SetPosition(int x, int y)
{
    if (auto* pos = SafeCast<CVectorHandle>(GetHandle("pos.h")))
        pos->Set(TVec2(static_cast<float>(x), static_cast<float>(y)));
    UpdateModels(0);
    UpdateAnimations(0);
}

void CBottomPanel::AddButton(const std::string& name, const std::string& model, const std::string& texture)
{
    const std::string modelName = model.empty() ? name : model;
    const std::string textureName = texture.empty() ? name : texture;
    TLayeredImage* layers = picture && picture->FindRegion(textureName) ? picture : nullptr;
    if (!layers && AssetManager())
        layers = AssetManager()->FindLayers("buttons/");
    auto button = std::make_unique<CBaseButton<CQuest>>(scene, layers, name, textureName);
    if (scene)
        button->SetCallBack(&CQuest::OnPanelCommand);
    button->SetModel(SafeCast<CSpriteAnimModel>(GetModel(modelName)));
    buttons.push_back(std::move(button));
    SetCaption("_$" + name, name, false, false, "buttons");
}

CBaseButton<CQuest>* CBottomPanel::FindButton(const std::string& name) const
{
    for (const auto& button : buttons)
        if (button->GetName() == name)
            return button.get();
    return nullptr;
}

void CBottomPanel::SetCaption(const std::string& model, const std::string& key, bool bold, bool italic,
                              const std::string& style)
{
    std::string text = GetString(key);
    auto* caption = SafeCast<CText>(GetModel(model));
    if (!caption)
        return;
    if (!style.empty() && FontManager)
        if (TTextStyle* base = FontManager->GetStyle(style)) {
            TTextStyle boxed = *base;
            if (const TLayerItem* layer = picture ? picture->FindLayer(model) : nullptr) {
                boxed.width = static_cast<int16_t>(static_cast<int>((layer->right - layer->left) * 0.7));
                boxed.height = static_cast<int16_t>(static_cast<int>((layer->bottom - layer->top) * 0.7));
            }
            caption->SetStyle(boxed);
        }
    if (bold)
        text = "<b>" + text + "</b>";
    if (italic)
        text = "<i>" + text + "</i>";
    caption->SetText(text);
}

void CBottomPanel::SetModelVisible(const std::string& model, bool visible)
{
    if (auto* m = SafeCast<CSpriteTransformModel>(GetModel(model)))
        m->visible = visible;
}

void CBottomPanel::SetMiniGameMode(bool on)
{
    SetModelVisible("!!" + std::string(on ? "retort" : "retort_mini") + "_fill", false);
    if (on) {
        flask = "retort_mini";
        SetAnimation("retort_mini_show");
        SetCaption("_$hint", "skip", false, false, "buttons");
    } else {
        flask = "retort";
        if (!IsFlaskFull())
            SetAnimation("retort_fill");
        SetCaption("_$hint", "hint", false, false, "buttons");
    }
    SetModelVisible("!!" + flask + "_fill", true);
    // The look belongs to the flask now in use: the small one starts empty,
    // the big one may be filling or full. Left as the other flask had it, it
    // would promise a hint or a skip the click does not give.
    ShowFlaskNow();
}

bool CBottomPanel::IsFlaskFull()
{
    if (flaskPaths != flask) {
        flaskPaths = flask;
        fillPath = "!!" + flask + "_fill.degree";
        transPath = "!!" + flask + "_fill_trans.mult";
    }
    auto* degree = SafeCast<CFloatHandle>(fillHandle.Find(*this, fillPath));
    auto* trans = SafeCast<CFloatHandle>(transHandle.Find(*this, transPath));
    // Exactly 1: a flask still rising by a hair is not full.
    return degree && trans && degree->Get() == 1.0f && trans->Get() == 1.0f;
}

bool CBottomPanel::IsReady()
{
    // Right after a hint the emptying flask still reads full for a moment.
    if (!IsFlaskFull() || GetCurrentAnimationName() == flask + "_hide")
        return false;
    // A click on the flask goes to the guide while it talks, and to a dialog
    // over the scene (the journal, an item received), which closes: the
    // flask then promises nothing.
    if (GuideShown() || (scene && scene->HasOpenFader(true)))
        return false;
    return flask != kSkipFlask || !CurrentMiniFinish;
}

std::string CBottomPanel::FillAnimation() const { return flask == kSkipFlask ? "retort_mini_show" : "retort_fill"; }

void CBottomPanel::ShowReadyLook()
{
    const bool ready = IsReady();
    if (auto* glow = SafeCast<CFloatHandle>(glowHandle.Find(*this, "retort_nice_trans.mult")))
        glow->Set(ready ? 1.0f : 0.0f);
    // The stars burst as the flask in use fills (its fill animation's events
    // start and stop them). A burst cut short by a hint, a change of flask or
    // a puzzle's finish, or one set off by the fill of the flask not in use,
    // stops here at once: left to itself it would pour on around a flask that
    // gives nothing until some later fill stopped it.
    if (!ready || GetCurrentAnimationName() != FillAnimation()) {
        auto* emission = SafeCast<CFloatHandle>(starsHandle.Find(*this, "hint_stars.emission"));
        auto* stars = SafeCast<CParticleSystem>(GetModel("hint_stars"));
        if ((emission && emission->Get() != 0) || (stars && !stars->IsEmpty()))
            LogEvent("hud", "stars stop around %s", flask.c_str());
        if (emission)
            emission->Set(0);
        if (stars)
            stars->RetireAll();
    }
    lookReady = ready;
}

void CBottomPanel::ShowFlaskNow()
{
    UpdateAnimations(0);
    ShowReadyLook();
    UpdateModels(0);
}

bool CBottomPanel::IsDeveloperPlayer()
{
    TProfileStore* store = ProfileStore();
    return store && store->GetCurrentUser() == store->GetString(kDeveloperNameKey, kDeveloperNameDefault, "default");
}

float CBottomPanel::RefillSeconds(bool quick)
{
    if (quick || IsDeveloperPlayer())
        return 1;
    TProfileStore* store = ProfileStore();
    const std::string mode = store ? store->GetString("game_mode_" + store->GetCurrentUser(), "", "default") : "";
    return mode == "relax" ? 60 : 120;
}

void CBottomPanel::SetFillTime(const std::string& animation, float seconds)
{
    CAnim* anim = GetAnimation(animation);
    if (!anim)
        return;
    if (auto* fill = SafeCast<CAnimFunction1D>(anim->FindFunction("fill")); fill && fill->spline.keys.size() >= 2)
        fill->spline.keys[1].t = seconds;
    if (CAnimEvent* full = anim->FindEvent("1"))
        full->time = seconds;
    if (CAnimEvent* after = anim->FindEvent("2"))
        after->time = seconds + 0.5f;
    anim->SortEvents();
}

void CBottomPanel::StartRefill(bool quick)
{
    if (scene) {
        // The sound is heard even when a probe asked for the hint.
        const bool probing = scene->probeMode;
        scene->probeMode = false;
        scene->PlaySound("hint");
        scene->probeMode = probing;
    }
    const float seconds = RefillSeconds(quick);
    SetFillTime("retort_fill", seconds);
    SetAnimation(flask + "_hide");
    ShowFlaskNow();
    LogEvent("hud", "flask empties, refills in %g s", static_cast<double>(seconds));
}

TVec2 CBottomPanel::GetFlaskPoint()
{
    auto* retort = SafeCast<CSpriteAnimModel>(GetModel("retort"));
    if (!retort)
        return TVec2(0, 0);
    const TVec2 p = retort->pos.Get();
    return TVec2(p.x - static_cast<float>(retort->GetWidth()) * 0.5f + 38,
                 p.y - static_cast<float>(retort->GetHeight()) * 0.5f);
}

TVec2 CBottomPanel::GetLightPos() { return GetVector("light_pos.h"); }

void CBottomPanel::ShowProfessor(const std::string& text1, const std::string& text2, const std::string& text3)
{
    if (!guide || !scene)
        return;
    guide->Show(text1, text2, text3);
    if (guide->GetParent() != scene)
        scene->AddChild(guide.get());
    guide->BringToFront();
    if (TWindow* panel = scene->GetCurrentPanel())
        panel->BringToFront();
}

void CBottomPanel::AddProfPhrase(const std::string& text)
{
    if (guide)
        guide->AddPhrase(text);
}

bool CBottomPanel::Say(const std::string& text) { return talk && talk->Say(text); }

// ---- mouse ----

bool CBottomPanel::GuideShown() const { return guide && !guide->IsDone(); }

bool CBottomPanel::StripRange(int& left, int& right) const
{
    left = 0;
    right = kCanvasWidth;
    IPanel* inventory = scene ? AsPanel(scene->GetInventoryPanel()) : nullptr;
    TWindow* current = scene ? scene->GetCurrentPanel() : nullptr;
    if (!inventory || !inventory->GetCollectPanel() || !current)
        return false;
    const TRect& area = inventory->GetCollectPanel()->GetRect();
    left = area.left + current->GetAbsRect().left;
    right = area.right + current->GetAbsRect().left;
    return true;
}

bool CBottomPanel::OpenArrow(int x, int y)
{
    const TRect& r = arrowRect;
    if (!scene || x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return false;
    int left = 0, right = 0;
    StripRange(left, right);
    if (scene->HasOpenFader(false) || CurrentMiniFinish || x < left || x > right)
        return false;
    CView* view = scene->GetCurrentView();
    const std::string arrow = view ? view->GetValue("arrow") : std::string();
    if (arrow.empty())
        return false;
    LogEvent("hud", "arrow to %s", arrow.c_str());
    scene->OpenView(arrow, "");
    return true;
}

bool CBottomPanel::OnMouseDown(int x, int y)
{
    if (GuideShown()) {
        guide->OnMouseDown(x, y);
        return true;
    }
    if (y < kBarTop)
        return false;
    bool taken = false;
    for (const auto& button : buttons)
        taken = button->OnMouseDown(x, y) || taken;
    // The arrow's place is looked at even when a button took the press.
    const bool arrow = OpenArrow(x, y);
    if (taken || arrow)
        return true;
    CSpriteAnimModel* hit = nullptr;
    for (int i = 0; i < GetModelCount() && !hit; ++i)
        if (auto* sprite = SafeCast<CSpriteAnimModel>(GetModelAt(i)); sprite && sprite->HitTest(TPoint(x, y), false))
            hit = sprite;
    if (!hit)
        return false;
    if (hit->GetName() == "panel")
        return true;
    // The display's middle, in canvas units: the mapping decides where it lands.
    const TVec2 display = Display.GetDisplaySize();
    const int middle = ScreenToCanvas(Display.GetMapping(), static_cast<int>(display.x / 2), 0).x;
    if (x > middle && scene)
        scene->OnPanelCommand("hint");
    return true;
}

bool CBottomPanel::OnMouseUp(int x, int y)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->OnMouseUp(x, y))
            break;
    return true;
}

bool CBottomPanel::OnMouseMove(int x, int y)
{
    for (const auto& button : buttons)
        button->OnMouseMove(x, y);
    if (!CursorManager || !scene)
        return false;
    int left = 0, right = 0;
    StripRange(left, right);
    const TRect& r = arrowRect;
    const bool overArrow = x >= r.left && x < r.right && y >= r.top && y < r.bottom && x >= left && x <= right;
    const std::string mode = CursorManager->GetCursorMode();
    if (!overArrow) {
        if (mode == "arrow_down")
            CursorManager->SetCursorMode("default");
        return false;
    }
    CView* view = scene->GetCurrentView();
    if (view && !scene->GetHandItem() && !scene->HasOpenFader(false) && !view->GetValue("arrow").empty() &&
        mode != "arrow_down")
        CursorManager->SetCursorMode("arrow_down");
    return false;
}

// ---- frame ----

int CBottomPanel::AvailableWidth()
{
    // In canvas units, those of the bar's positions: the width of the canvas
    // that the display shows. A display as wide as the canvas's place on it
    // or wider shows all of it, whatever its pixels (a window that scales the
    // canvas, a full screen with margins); a narrower one crops the canvas.
    const TCanvasMapping& mapping = Display.GetMapping();
    const float display = Display.GetDisplaySize().x;
    if (display >= static_cast<float>(mapping.viewport.Width()) || mapping.scaleX <= 0)
        return kCanvasWidth;
    return static_cast<int>(std::lround(display / mapping.scaleX));
}

void CBottomPanel::LayOutWidth()
{
    const int width = AvailableWidth();
    if (width == storedWidth)
        return;
    const float step = storedWidth < width ? kWideShift : -kWideShift;
    for (int i = 0; i < GetModelCount(); ++i) {
        auto* shift = SafeCast<CCommonShiftModel<TVec2, CVectorHandle>>(GetModelAt(i));
        if (!shift)
            continue;
        TVec2 v = shift->shift.Get();
        if (std::fabs(v.x) > kWideShift) {
            v.x = std::copysign(std::fabs(v.x) + step, v.x);
            shift->shift.Set(v);
        }
    }
    LogEvent("hud", "laid out for width %d (was %d)", width, storedWidth);
    storedWidth = width;
}

void CBottomPanel::UpdateArrowRect() { arrowRect = ArrowRect(); }

TRect CBottomPanel::ArrowRect() const
{
    IPanel* panel = scene ? AsPanel(scene->GetCurrentPanel()) : nullptr;
    if (!panel)
        return TRect();
    const TRect& s = panel->GetShownRect();
    return panel->IsShown() ? TRect(s.left + 50, s.top - 10, s.right - 50, s.top + 25)
                            : TRect(s.left + 50, s.top, s.right - 50, s.bottom - 45);
}

bool CBottomPanel::LightShift(TVec2& shift) const
{
    IPanel* panel = scene ? AsPanel(scene->GetCurrentPanel()) : nullptr;
    if (!panel)
        return false;
    shift = TVec2(static_cast<float>(panel->GetAbsRect().left - panel->GetShownRect().left),
                  static_cast<float>(panel->GetAbsRect().top - panel->GetShownRect().top));
    return true;
}

void CBottomPanel::UpdateGuide(float dt, bool runningAhead)
{
    if (GuideShown() && (!runningAhead || guide->IsComingIn()))
        guide->Advance(dt);
    // The window tree's own update of the guide may be the one that ended the
    // appearance: either way the guide leaves the scene, or it would keep
    // taking every click and report an interrupted talk when the scene ends.
    if (guide && guide->IsDone() && scene && guide->GetParent() == scene)
        scene->RemoveChild(guide.get());
}

void CBottomPanel::Update(float dt) { Advance(dt, false); }

void CBottomPanel::RunAhead(int steps, float dt)
{
    for (int i = 0; i < steps; ++i)
        Advance(dt, true);
}

void CBottomPanel::Advance(float dt, bool runningAhead)
{
    TVec2 shift;
    if (auto* light = SafeCast<CVectorHandle>(lightShift); light && LightShift(shift))
        light->Set(shift);
    // Animations first, then the ready look, then the models: the frame shows
    // the flask as the next click finds it.
    UpdateAnimations(dt);
    const bool full = IsFlaskFull();
    if (full && !flaskWasFull)
        LogEvent("hud", "flask %s full", flask.c_str());
    flaskWasFull = full;
    ShowReadyLook();
    UpdateModels(dt);
    for (const auto& button : buttons)
        button->Update(dt);
    LayOutWidth();
    if (talk) {
        talk->FollowPopupView();
        talk->Update(dt);
    }
    UpdateGuide(dt, runningAhead);
    // A guide that has just gone gives the flask its clicks back in this frame.
    if (IsReady() != lookReady)
        ShowFlaskNow();
    UpdateArrowRect();
}

bool CBottomPanel::IsAtRest() const
{
    if (!CAnimator::IsAtRest())
        return false;
    TVec2 shift;
    if (auto* light = SafeCast<CVectorHandle>(lightShift); light && LightShift(shift)) {
        const TVec2 now = light->Get();
        if (now.x != shift.x || now.y != shift.y)
            return false;
    }
    // The flask's lookups are kept between calls: asking changes nothing else.
    auto* self = const_cast<CBottomPanel*>(this);
    if (self->IsFlaskFull() != flaskWasFull || self->IsReady() != lookReady)
        return false;
    for (const auto& button : buttons)
        if (!button->IsAtRest())
            return false;
    if (AvailableWidth() != storedWidth)
        return false;
    if (talk && !talk->IsAtRest())
        return false;
    if (GuideShown() || (guide && guide->IsDone() && scene && guide->GetParent() == scene))
        return false;
    const TRect arrow = ArrowRect();
    return arrow.left == arrowRect.left && arrow.top == arrowRect.top && arrow.right == arrowRect.right &&
           arrow.bottom == arrowRect.bottom;
}

void CBottomPanel::Draw()
{
    Render();
    for (const auto& button : buttons)
        button->Render();
    if (talk)
        talk->Draw();
}

// ---- journal and penalty ----

void CBottomPanel::RestoreDiary()
{
    TProfileStore* store = ProfileStore();
    SBinary* saved = store ? store->FindBinary(kDiaryKey, store->GetCurrentUser()) : nullptr;
    if (!saved || saved->GetSize() == 0)
        return;
    std::vector<std::string> pages;
    if (!ReadDiaryBlock(saved->GetData(), saved->GetSize(), pages)) {
        LogError("hud: the saved diary of %s is damaged: it starts empty", store->GetCurrentUser().c_str());
        return;
    }
    for (const std::string& page : pages)
        diary->AddPage(page);
}

void CBottomPanel::SaveDiary()
{
    TProfileStore* store = ProfileStore();
    if (!store || !diary)
        return;
    TXmlNode node("DIARY");
    diary->Save(node);
    node.Flush();
    const std::vector<uint8_t> image = node.GetImage();
    store->SetBinary(kDiaryKey, image.data(), static_cast<uint32_t>(image.size()), store->GetCurrentUser());
}

bool CBottomPanel::AddDiaryPage(const std::string& name, bool open)
{
    if (!diary || !diary->AddPage(name))
        return false;
    if (open)
        OpenDiary();
    else if (GetFloat("emission.h") == 0)
        RunAnimation("diary_show");
    return true;
}

void CBottomPanel::OpenDiary()
{
    if (!scene || !diary || scene->FindChild("diary") || !IsTopWindow(scene) || scene->switching)
        return;
    if (DiaryHeldByWindow())
        return;
    if (GetFloat("emission.h") > 0)
        RunAnimation("diary_hide");
    auto* fader = new TDialogFader("effects/mini_view.xml", scene);
    fader->SetName("diary");
    fader->AddPending(diary.get());
    fader->Show();
}

void CBottomPanel::CountMiss()
{
    if (++missCount < kMissesForPenalty)
        return;
    LogEvent("hud", "penalty after %d misses", kMissesForPenalty);
    StartPenalty();
}

void CBottomPanel::StartPenalty()
{
    missCount = 0;
    if (!penalty)
        return;
    penalty->Start();
    if (WindowManager)
        WindowManager->Show(penalty.get());
}
