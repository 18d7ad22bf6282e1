#pragma once
#include <memory>
#include <string>

#include "animation/CAnimator.h"
#include "ui/dialogs/IActionCallBack.h"
#include "ui/dialogs/TDialog.h"

class CSpriteAnimModel;

// A horizontal value slider of a settings dialog: a track, one knob picture
// per slider name and a caption, loaded from "effects/slider.xml" over the
// common sheet "buttons/". Its holder draws it, updates it and feeds it the
// mouse in the holder's coordinates; a drag sends name + ":" + value to the answer.
class CSlider : public CAnimator {
public:
    // name "volume" or "music": the knob shown, the caption and the message prefix.
    // Takes ownership of the answer.
    CSlider(const std::string& name, int x, int y, IActionCallBack* answer);

    // Places the knob at the value (0 to 1); no message.
    void SetValue(float v);
    // Inside the track box (twice the track's height): grabs the knob and moves it there.
    bool OnMouseDown(int x, int y);
    // While dragging, a point over the track moves the knob and sends the value;
    // a point past either end changes nothing.
    bool OnMouseMove(int x, int y);
    // Lets go of the knob once no mouse button is held, then animates.
    void Update(float dt);
    void StopDragging() { dragging = false; }

    bool IsDragging() const { return dragging; }
    const std::string& GetName() const { return name; }
    float GetValue() { return GetFloat("slider.degree"); }

private:
    // The track's sprite; its width, height and position bound the knob.
    CSpriteAnimModel* Track();
    bool TrackBox(float& x, float& y, float& w, float& h);

    std::string name;
    std::unique_ptr<IActionCallBack> answer;
    bool dragging = false;
};

// A tick box with a caption, loaded from "effects/checkbox.xml" over the
// common sheet "buttons/"; a click on the tick or its caption toggles it and
// sends name + ":on" or name + ":off" to the answer. Drawn, updated and fed by
// its holder.
class CCheckBox : public CAnimator {
public:
    // The caption is the localised text of the name (the name itself when the
    // table has none). Takes ownership of the answer (may be null).
    CCheckBox(const std::string& name, int x, int y, IActionCallBack* answer);

    // Toggles when the point is in the click box (reaching over the caption);
    // always true.
    bool OnMouseDown(int x, int y);
    // Shows the state without an answer.
    void SetTicked(bool on);

    bool IsTicked() const { return ticked; }
    const std::string& GetName() const { return name; }

private:
    void ShowTick(bool on);

    std::string name;
    std::unique_ptr<IActionCallBack> answer;
    bool ticked = false;
};

// The options dialog of the main menu and the in-game menu: sound and music
// volumes as sliders, full screen, mute, black bars and the hardware cursor as
// tick boxes, each change handed to the profile store at once (there is no
// cancel), "ok" and a button that opens the credits. Shown in a menu fader,
// which owns it.
class COptions : public TFadedDialog {
    QM_CLASS(COptions, TFadedDialog)
public:
    explicit COptions(TDialogFader* fader);
    ~COptions() override;

    void Draw() override;
    void Update(float dt) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // Enter is "ok" and Escape closes, while the options' fader is on top.
    bool OnKey(int key) override;
    // "author" opens the credits; anything else ("ok") closes the options.
    void OnCommand(const std::string& name) override;

    // The answers of the controls: "music:<value>" and "volume:<value>";
    // "<box>:on" and "<box>:off".
    bool OnSliderChanged(const std::string& message);
    bool OnCheckChanged(const std::string& message);

    CSlider& GetMusicSlider() { return *musicSlider; }
    CSlider& GetVolumeSlider() { return *volumeSlider; }
    CCheckBox& GetFullscreenBox() { return *fullscreenBox; }
    CCheckBox& GetMuteBox() { return *muteBox; }
    CCheckBox& GetBlackBarsBox() { return *blackBarsBox; }
    CCheckBox& GetHardCursorBox() { return *hardCursorBox; }

private:
    void AddSliders();
    void AddBoxes();

    std::unique_ptr<CSlider> musicSlider;
    std::unique_ptr<CSlider> volumeSlider;
    std::unique_ptr<CCheckBox> fullscreenBox;
    std::unique_ptr<CCheckBox> muteBox;
    std::unique_ptr<CCheckBox> blackBarsBox;
    std::unique_ptr<CCheckBox> hardCursorBox;
};

// Opens the options in a new menu fader (the main menu's and the in-game menu's "options").
COptions* OpenOptions();

// Splits an answer "name:value" at its first ':' (value empty without one).
void SplitAnswer(const std::string& message, std::string& name, std::string& value);
