#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "animation/CAnimator.h"
#include "animation/CCommonHandles.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/util/TClassId.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

class TLayeredImage;
class TTexture;

// A button: not a window but a small object of its owner (a dialog, a fader,
// the HUD bar, a button entity) that drives one sprite model of the owner's
// animator and reports a release over it by its name. Points are in the owner
// window's coordinates.
class IButton {
    QM_ROOT_CLASS(IButton)
public:
    explicit IButton(const std::string& buttonName) : name(buttonName) {}
    virtual ~IButton() = default;
    IButton(const IButton&) = delete;
    IButton& operator=(const IButton&) = delete;

    virtual bool OnMouseDown(int x, int y) = 0;
    virtual bool OnMouseMove(int x, int y) = 0;
    virtual bool OnMouseUp(int x, int y) = 0;
    virtual void Render() {}
    virtual void Update(float) {}
    // Update would change nothing and Render draw as last time. Each class
    // answers for itself: by default, never.
    virtual bool IsAtRest() const { return false; }
    virtual void Disable() {}
    virtual void Enable() {}
    // Shows the pressed picture, for a command that keeps the main thread
    // busy for a while: the press stays visible meanwhile.
    virtual void ShowPressed() {}

    std::string GetName() const { return name; }

protected:
    std::string name;
};

// One picture of a button: a region of a sprite sheet.
struct SButtonPicture {
    TSafePointer<TTexture*> texture;
    TRect rect;
    bool found = false;
};

// The four pictures of a button named by a region of a layered image; a
// missing "_down", "_move" or "_gray" region takes the normal picture.
struct SButtonPictures {
    SButtonPicture normal, down, move, gray;

    // False (with one line on standard error) when the image has no region of
    // that name: the button then has no pictures and no box.
    bool Load(TLayeredImage* layers, const std::string& texture);
};

// Shows a picture on the model: its texture, then its rectangle as the source.
void ShowButtonPicture(CSpriteAnimModel* model, const SButtonPicture& picture);
// The event log's line for a button that changed its picture or sent its command.
void LogButton(const std::string& name, const char* what);
// The strict test of a point against a w × h box centred on the model's "pos",
// scaled by its "scale" (rotation ignored); false without a model.
bool ButtonBoxContains(CSpriteAnimModel* model, int width, int height, int x, int y);

// The button of one owner class: four pictures, a hover and pressed state, and a
// callback run with the button's name when the mouse is released over it (also
// when the press began elsewhere). The owner's animator owns the model.
template <class Owner>
class CBaseButton : public IButton {
    QM_CLASS(CBaseButton, IButton)
public:
    // The command sink: called with the button's name.
    using TCallBack = std::function<void(const std::string&)>;

    // An empty texture stands for the name.
    CBaseButton(Owner* buttonOwner, TLayeredImage* layers, const std::string& buttonName, const std::string& texture)
        : IButton(buttonName), owner(buttonOwner)
    {
        hasPictures = pictures.Load(layers, texture.empty() ? buttonName : texture);
        width = pictures.normal.rect.Width();
        height = pictures.normal.rect.Height();
    }

    // Calls the owner's member function with the name.
    void SetCallBack(void (Owner::*member)(const std::string&))
    {
        Owner* o = owner;
        callback = [o, member](const std::string& n) { (o->*member)(n); };
    }
    void SetCallBack(TCallBack cb) { callback = std::move(cb); }
    // Its update and drawing are IButton's: nothing.
    bool IsAtRest() const override { return typeid(*this) == typeid(CBaseButton); }

    // Binds the sprite model (not owned) and shows the normal picture.
    void SetModel(CSpriteAnimModel* m)
    {
        model = m;
        ShowButtonPicture(model, pictures.normal);
    }
    CSpriteAnimModel* GetModel() const { return model; }
    bool HitTest(int x, int y) const { return ButtonBoxContains(model, width, height, x, y); }

    bool OnMouseDown(int x, int y) override
    {
        if (disabled)
            return false;
        if (!HitTest(x, y)) {
            active = false;
            return false;
        }
        Show(pictures.down, "down");
        active = true;
        return true;
    }

    // A pressed button keeps its down picture while the pointer stays on it.
    bool OnMouseMove(int x, int y) override
    {
        if (disabled)
            return false;
        if (HitTest(x, y)) {
            if (!active) {
                Show(pictures.move, "hover");
                active = true;
            }
            return true;
        }
        if (active) {
            Show(pictures.normal, "normal");
            active = false;
        }
        return false;
    }

    // The callback may close the owner or quit the game: nothing of the button
    // is touched after it.
    bool OnMouseUp(int x, int y) override
    {
        if (disabled)
            return false;
        ShowButtonPicture(model, pictures.normal);
        if (active)
            LogButton(name, "normal");
        active = false;
        if (!HitTest(x, y))
            return false;
        LogButton(name, "command");
        if (callback) {
            // Copies: the callback may delete this button while it runs.
            TCallBack run = callback;
            const std::string command = name;
            run(command);
        }
        return true;
    }

    void Disable() override
    {
        disabled = true;
        Show(pictures.gray, "gray");
    }
    void Enable() override
    {
        disabled = false;
        Show(pictures.normal, "normal");
    }
    void ShowPressed() override { Show(pictures.down, "down"); }

    bool IsDisabled() const { return disabled; }
    bool IsActive() const { return active; }
    bool HasPictures() const { return hasPictures; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    const SButtonPictures& GetPictures() const { return pictures; }

protected:
    void Show(const SButtonPicture& picture, const char* state)
    {
        ShowButtonPicture(model, picture);
        LogButton(name, state);
    }

    bool disabled = false;
    Owner* owner = nullptr;
    TCallBack callback;
    SButtonPictures pictures;
    bool hasPictures = false;
    bool active = false;
    CSpriteAnimModel* model = nullptr;
    int width = 0, height = 0;
};

// The label machinery of CButton that does not depend on the owner class: the
// animator with the sprite "button", the shift model "pos" and the text "text".
class CButtonLabel {
public:
    explicit CButtonLabel(TLayeredImage* layers);
    CButtonLabel(const CButtonLabel&) = delete;
    CButtonLabel& operator=(const CButtonLabel&) = delete;

    // Replaces the text of "text", or makes "text" (box from the sprite's size
    // times scale: 90 % wide, 80 % high) and ties its position to "pos".
    void SetLabel(const std::string& text, const std::string& font, float scale, float size, uint32_t color);
    void SetPosition(int x, int y, int width, int height);

    CAnimator animator;
    CSpriteAnimModel* sprite = nullptr;
    CCommonVectorShiftModel* pos = nullptr;
    bool linked = false;
};

// A button that carries its own models (player labels): its label animator
// holds the sprite "button", the common shift model "pos" that moves the sprite
// and the label together, and the label text "text". Drawn and updated by its
// owner through Render and Update.
template <class Owner>
class CButton : public CBaseButton<Owner> {
    QM_CLASS(CButton, CBaseButton<Owner>)
public:
    CButton(Owner* buttonOwner, TLayeredImage* layers, const std::string& buttonName, const std::string& texture)
        : CBaseButton<Owner>(buttonOwner, layers, buttonName, texture), labels(layers)
    {
        this->SetModel(labels.sprite);
        labels.animator.Update(0);
    }

    // colour: 0xAARRGGBB (the alpha is not used).
    void SetLabel(const std::string& text, const std::string& font, float scale, float size, uint32_t colour)
    {
        labels.SetLabel(text, font, scale, size, colour);
        label = text;
    }
    // The button's top-left corner on its owner.
    void SetPosition(int px, int py)
    {
        x = static_cast<float>(px);
        y = static_cast<float>(py);
        labels.SetPosition(px, py, this->width, this->height);
    }

    void Render() override { labels.animator.Render(); }
    void Update(float dt) override { labels.animator.Update(dt); }
    bool IsAtRest() const override { return typeid(*this) == typeid(CButton) && labels.animator.IsAtRest(); }

    const std::string& GetLabel() const { return label; }
    CAnimator& GetLabelAnimator() { return labels.animator; }

protected:
    CButtonLabel labels;
    float x = 0, y = 0;
    std::string label;
};
