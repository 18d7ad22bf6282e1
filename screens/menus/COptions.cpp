/*
 * Lays the settings controls over the dialog's layers and carries each change from the mouse to
 * the profile store. The dialog hands mouse events to its controls; a control that changes calls
 * its answer with "name:value", which SplitAnswer takes apart before a handler of the dialog
 * writes it to the store. In the other direction the store's values set the controls as they are
 * built, and the full-screen box is set from it again at each update. The dialog has to update and
 * draw the sliders and boxes itself.
 */
#include "screens/menus/COptions.h"

#include "animation/CSpriteAnimModel.h"
#include "engine/app/TDisplay.h"
#include "engine/assets/TAssetManager.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TStringTable.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/util/EventLog.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TWindowManager.h"
#include "screens/menus/CCredits.h"
#include "screens/menus/MenuFader.h"

namespace {

// The tick's click box reaches this many half widths right of its centre, over the caption.
constexpr int kCaptionHalfWidths = 15;

// The common sheet the controls' animator files draw from.
TLayeredImage* ButtonSheet() { return AssetManager() ? AssetManager()->FindLayers("buttons/") : nullptr; }

// The caption of a control: the text in a copy of the style, boxed like the text model.
void SetCaption(CAnimator& animator, const std::string& text, const char* style)
{
    auto* caption = SafeCast<CText>(animator.GetModel("text"));
    if (!caption)
        return;
    if (FontManager) {
        // The manager's style may serve other texts, so the box size goes into a copy. The size
        // has to be read from the caption before SetStyle replaces its style.
        TTextStyle copy = *FontManager->GetStyle(style);
        copy.width = caption->style.width;
        copy.height = caption->style.height;
        caption->SetStyle(copy);
    }
    caption->SetText(text);
}

// A path that gives no vector handle is skipped without a message, so an entry absent from the
// effect file leaves that part where it was.
void SetVector(CAnimator& animator, const std::string& path, float x, float y)
{
    if (auto* handle = SafeCast<CVectorHandle>(animator.GetHandle(path)))
        handle->Set(TVec2(x, y));
}

void SetFloat(CAnimator& animator, const std::string& path, float value)
{
    if (auto* handle = SafeCast<CFloatHandle>(animator.GetHandle(path)))
        handle->Set(value);
}

// The desktop holds the whole canvas: full screen and black bars can be chosen.
bool DisplayTestPasses() { return Display.DesktopFitsCanvas(); }

// A layer's centre in integer halves.
TPoint CentreOf(const TRect& r) { return TPoint(r.left + r.Width() / 2, r.top + r.Height() / 2); }

} // namespace

// "volume:0.5" gives "volume" and "0.5"; "a:b:c" gives "a" and "b:c". The name is written before
// the value is cut out, so name must not be the same string as message.
void SplitAnswer(const std::string& message, std::string& name, std::string& value)
{
    const size_t colon = message.find(':');
    name = message.substr(0, colon);
    value = colon == std::string::npos ? std::string() : message.substr(colon + 1);
}

// ---- CSlider ----

CSlider::CSlider(const std::string& sliderName, int x, int y, IActionCallBack* sliderAnswer)
    : name(sliderName), answer(sliderAnswer)
{
    layeredImage = ButtonSheet();
    Load("effects/slider.xml", false);
    // Both knobs are in the file; only this slider's own is shown.
    SetFloat(*this, name + ".trans", 1.0f);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Both knobs start at the slider's centre; SetValue later moves only the one this slider is
    // named after.
    SetVector(*this, "pos.h", fx, fy);
    SetVector(*this, "music.pos", fx, fy);
    SetVector(*this, "volume.pos", fx, fy);
    // Any name other than "volume" gets the music caption.
    SetCaption(*this, GetString(name == "volume" ? "sfxlevel" : "musiclevel"), "buttons_jacob");
    // The qualified call goes past CSlider::Update, which also handles dragging; the zero step
    // lets no time pass.
    CAnimator::Update(0);
}

CSpriteAnimModel* CSlider::Track() { return SafeCast<CSpriteAnimModel>(GetModel("slider_back")); }

// x and y are the track's centre, not its corner. They are read from the sprite at each call, so
// the box follows the model. On false the outputs stay unwritten, and callers must test the result
// before using them.
bool CSlider::TrackBox(float& x, float& y, float& w, float& h)
{
    CSpriteAnimModel* track = Track();
    if (!track)
        return false;
    const TVec2 pos = track->pos.Get();
    x = pos.x;
    y = pos.y;
    w = static_cast<float>(track->GetWidth());
    h = static_cast<float>(track->GetHeight());
    return true;
}

// With the track's centre at 400 and a width of 200, v = 0.25 puts the knob at 400 - 100 + 50 =
// 350. v is not clamped, so the caller keeps it within 0 to 1. The degree is stored even without a
// track, and GetValue still returns it.
void CSlider::SetValue(float v)
{
    float x, y, w, h;
    SetFloat(*this, "slider.degree", v);
    if (TrackBox(x, y, w, h))
        SetVector(*this, name + ".pos", x - w / 2 + w * v, y);
}

bool CSlider::OnMouseDown(int px, int py)
{
    float x, y, w, h;
    const bool inside = TrackBox(x, y, w, h) && px >= static_cast<int>(x - w / 2) &&
                        px < static_cast<int>(x + w / 2) && py >= static_cast<int>(y - h) &&
                        py < static_cast<int>(y + h);
    // The flag has to be set before OnMouseMove, which ignores the pointer unless a drag is on. A
    // press outside also clears a drag left over from before.
    dragging = inside;
    return inside && OnMouseMove(px, py);
}

// Only the horizontal position counts, so a drag goes on when the pointer strays above or below
// the track. The result is true on every path and does not tell whether the knob moved.
bool CSlider::OnMouseMove(int px, int py)
{
    (void)py;
    float x, y, w, h;
    if (!dragging || !TrackBox(x, y, w, h))
        return true;
    const int left = static_cast<int>(x - w / 2);
    const int right = static_cast<int>(x + w / 2);
    // Edges that fall on the same whole pixel would make the division below one by zero.
    if (right == left)
        return true;
    // With edges at 300 and 500, a pointer at 350 gives 0.25. The press box leaves out the right
    // edge, so a press at 499 gives 0.995 and the full 1 is reached only by dragging to 500.
    const float v = static_cast<float>(px - left) / static_cast<float>(right - left);
    // Past either end the knob stays where it last was inside the track.
    if (v < 0 || v > 1)
        return true;
    SetVector(*this, name + ".pos", static_cast<float>(px), y);
    SetFloat(*this, "slider.degree", v);
    // The knob and the degree are already set here, so a handler that asks GetValue sees the new
    // value.
    if (answer)
        answer->Invoke(name + ":" + FloatToString(v));
    return true;
}

void CSlider::Update(float dt)
{
    // Polling the buttons ends the drag even when the holder was never told of the release.
    // Without a window manager a drag lasts only until the next update.
    if (!WindowManager || (!WindowManager->IsLeftDown() && !WindowManager->IsRightDown()))
        dragging = false;
    UpdateModels(dt);
    UpdateAnimations(dt);
}

// ---- CCheckBox ----

CCheckBox::CCheckBox(const std::string& boxName, int x, int y, IActionCallBack* boxAnswer)
    : name(boxName), answer(boxAnswer)
{
    layeredImage = ButtonSheet();
    Load("effects/checkbox.xml", false);
    SetVector(*this, "pos.h", static_cast<float>(x), static_cast<float>(y));
    const std::string text = GetString(name);
    SetCaption(*this, text.empty() ? name : text, "options");
    CAnimator::Update(0);
}

// Keeps the picture and the flag in step and sends no answer, so a handler may set the box back
// without being called again.
void CCheckBox::ShowTick(bool on)
{
    SetFloat(*this, "check.trans", on ? 1.0f : 0.0f);
    ticked = on;
}

bool CCheckBox::OnMouseDown(int px, int py)
{
    auto* tick = SafeCast<CSpriteAnimModel>(GetModel("check"));
    if (!tick)
        return true;
    const TVec2 pos = tick->pos.Get();
    const float w = static_cast<float>(tick->GetWidth()), h = static_cast<float>(tick->GetHeight());
    // The box is lopsided: for a tick 20 wide centred at 100 it runs from 90 up to, but not
    // including, 100 + 15 * 20 / 2 = 250.
    const bool inside = px >= static_cast<int>(pos.x - w / 2) &&
                        px < static_cast<int>(pos.x + kCaptionHalfWidths * w / 2) &&
                        py >= static_cast<int>(pos.y - h / 2) && py < static_cast<int>(pos.y + h / 2);
    if (!inside)
        return true;
    // Toggling comes before the answer, so that a state the handler sets is not overwritten
    // afterwards.
    ShowTick(!ticked);
    LogEvent("value", "%s = %s", name.c_str(), ticked ? "on" : "off");
    // The answer may reset the box (a refused display change); its result is not used.
    if (answer)
        answer->Invoke(name + (ticked ? ":on" : ":off"));
    return true;
}

void CCheckBox::SetTicked(bool on) { ShowTick(on); }

// ---- COptions ----

COptions::COptions(TDialogFader* fader) : TFadedDialog(fader, "dialogs/options/")
{
    AddButton("ok", "_ok", "def");
    // The button on the "_cancel" sprite opens the credits.
    AddButton("author", "_cancel", "def");
    // "_author_text" is a model no folder makes: this text goes nowhere.
    if (animator.GetModel("_author_text"))
        SetText("_author_text", "_cancel", false, false, "mainmenu");
    SetText("_$caption", "options", false, false, "buttons_jacob");
    // The controls must exist before the fader gets the dialog: drawing, updating and the mouse
    // methods use them without a null check.
    AddSliders();
    AddBoxes();
    if (fader)
        fader->AddPending(this);
}

COptions::~COptions() = default;

void COptions::AddSliders()
{
    TProfileStore* store = ProfileStore();
    const TPoint volumeAt = CentreOf(LayerRectOnDialog(*this, "_slider1"));
    const TPoint musicAt = CentreOf(LayerRectOnDialog(*this, "_slider2"));
    // The slider owns this callback and the dialog owns the slider, so the dialog pointer given to
    // the callback is not used after the dialog is gone.
    volumeSlider = std::make_unique<CSlider>("volume", volumeAt.x, volumeAt.y,
                                             new EnterCallBack<COptions>(this, &COptions::OnSliderChanged));
    musicSlider = std::make_unique<CSlider>("music", musicAt.x, musicAt.y,
                                            new EnterCallBack<COptions>(this, &COptions::OnSliderChanged));
    // SetValue sends no message, so loading the levels does not write them back. Without a store
    // both sliders stand at full.
    volumeSlider->SetValue(store ? store->GetSoundLevel() : 1.0f);
    musicSlider->SetValue(store ? store->GetMusicLevel() : 1.0f);
}

void COptions::AddBoxes()
{
    TProfileStore* store = ProfileStore();
    const TRect first = LayerRectOnDialog(*this, "_check1");
    const TRect second = LayerRectOnDialog(*this, "_check2");
    // Two layers place four boxes, each shifted from its layer's top by dy. With "_check2" at 300,
    // mute lands at 255, black bars at 290 and the hardware cursor at 330. Without a store all
    // four start unticked.
    auto box = [this](const char* boxName, const TRect& layer, int dy, bool on) {
        auto made = std::make_unique<CCheckBox>(boxName, layer.left, layer.top + dy,
                                                new EnterCallBack<COptions>(this, &COptions::OnCheckChanged));
        made->SetTicked(on);
        return made;
    };
    fullscreenBox = box("fullscreen", first, -30, store && store->GetFullscreen());
    muteBox = box("mute", second, -45, store && store->GetMute());
    blackBarsBox = box("blackbars", second, -10, store && store->GetBlackBars());
    hardCursorBox = box("hardcursor", second, 30, store && store->GetHardCursor());
}

void COptions::OnCommand(const std::string& name)
{
    // Any other name closes the dialog, so a further button needs a branch of its own here.
    if (name == "author")
        OpenInMenuFader<CCredits>();
    else if (fader)
        fader->RequestClose();
}

bool COptions::OnKey(int key)
{
    OkOrCloseOnKey(*this, key);
    return true;
}

bool COptions::OnSliderChanged(const std::string& message)
{
    std::string name, value;
    SplitAnswer(message, name, value);
    TProfileStore* store = ProfileStore();
    if (!store)
        return true;
    std::string key;
    // The slider's share of its track, as its message gives it.
    auto level = [&] { return static_cast<float>(ReadNumber("options", name, "slider", value, kUnitRange)); };
    if (name == "music") {
        store->SetMusicLevel(level());
        key = "musiclevel_";
    } else if (name == "volume") {
        store->SetSoundLevel(level());
        key = "sfxlevel_";
    } else {
        return true;
    }
    // What the store holds now, under its own key.
    key += store->GetCurrentUser();
    // The value is read back from the store instead of taken from the message, so the log shows
    // what was really kept. The fallback of -1 lies outside the slider's range and cannot pass for
    // a level.
    LogEvent("value", "%s = %s", key.c_str(), FloatToString(store->GetFloat(key, -1)).c_str());
    return true;
}

bool COptions::OnCheckChanged(const std::string& message)
{
    std::string name, value;
    SplitAnswer(message, name, value);
    // Anything but "on" counts as off.
    const bool on = value == "on";
    TProfileStore* store = ProfileStore();
    if (!store)
        return true;
    // Mute and the cursor go straight to the store. The other two need a desktop that holds the
    // canvas; otherwise the store is left alone and only the box is changed, the full-screen one
    // until Update next shows the store's value.
    if (name == "mute") {
        store->SetMute(on);
    } else if (name == "hardcursor") {
        store->SetHardCursor(on);
    } else if (name == "blackbars") {
        if (DisplayTestPasses())
            store->SetBlackBars(on);
        else
            blackBarsBox->SetTicked(false);
    } else if (name == "fullscreen") {
        // The store switches the display mode and keeps the setting.
        if (DisplayTestPasses())
            store->SetFullscreen(on);
        else
            fullscreenBox->SetTicked(true);
    }
    return true;
}

bool COptions::OnMouseDown(int x, int y)
{
    // Each control gets the press and tests its own box; the results are ignored, and the dialog's
    // buttons still get it afterwards.
    musicSlider->OnMouseDown(x, y);
    volumeSlider->OnMouseDown(x, y);
    muteBox->OnMouseDown(x, y);
    fullscreenBox->OnMouseDown(x, y);
    blackBarsBox->OnMouseDown(x, y);
    hardCursorBox->OnMouseDown(x, y);
    return TDialog::OnMouseDown(x, y);
}

bool COptions::OnMouseUp(int x, int y)
{
    // Both sliders let go wherever the pointer is, since a drag may end far from its track.
    musicSlider->StopDragging();
    volumeSlider->StopDragging();
    return TDialog::OnMouseUp(x, y);
}

bool COptions::OnMouseMove(int x, int y)
{
    musicSlider->OnMouseMove(x, y);
    volumeSlider->OnMouseMove(x, y);
    return TDialog::OnMouseMove(x, y);
}

void COptions::Update(float dt)
{
    TDialog::Update(dt);
    musicSlider->Update(dt);
    volumeSlider->Update(dt);
    for (CCheckBox* box : {fullscreenBox.get(), muteBox.get(), blackBarsBox.get(), hardCursorBox.get()}) {
        box->UpdateModels(dt);
        box->UpdateAnimations(dt);
    }
    // Alt+Enter, or a switch the display refused, shows at once.
    if (ProfileStore())
        fullscreenBox->SetTicked(ProfileStore()->GetFullscreen());
}

void COptions::Draw()
{
    // The dialog goes first, so that the controls lie on top of its picture.
    TDialog::Draw();
    musicSlider->Render();
    volumeSlider->Render();
    fullscreenBox->Render();
    muteBox->Render();
    blackBarsBox->Render();
    hardCursorBox->Render();
}

COptions* OpenOptions() { return OpenInMenuFader<COptions>(); }
