#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/window/TWindow.h"
#include "ui/dialogs/IButton.h"

class TDialogFader;
class TLayeredImage;

// A window whose look comes from a folder of data: "layers.xml" (every layer a
// model of the window's animator, tied by the group handles) and an optional
// "animator.xml" with its animations. Picture buttons drive sprite models and
// send their names to OnCommand; texts go into text models. The base of every
// menu and dialog. Owned by whoever shows it: the window manager or a fader.
class TDialog : public TWindow {
    // No class identity of its own: a dialog answers the class test of TWindow.
    // Hidden so that nobody casts to it by the window's identity by mistake.
public:
    static TClassId ClassId() = delete;

    // An empty dialog with the window's full-canvas rectangle.
    TDialog();
    // Builds the dialog from a folder name ending with '/', e.g. "dialogs/confirm/":
    // sized by its FIRST layer and centred on the canvas.
    explicit TDialog(const std::string& folder);
    // Deletes the buttons in list order, then the window.
    ~TDialog() override;

    void Update(float dt) override;
    // Every press, release and move that reaches a dialog is consumed.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;

    // A button released over itself sends its name here.
    virtual void OnCommand(const std::string& name);
    // The dialog's fader has finished hiding and closed (runs once).
    virtual void OnClosed();
    // True: the fader deletes the dialog with itself; false: it is only detached.
    virtual bool DeleteWithFader();
    // The fader starts hiding the dialog.
    virtual void OnHide();

    // A button on the sprite model (empty: the name) with the pictures of the
    // region texture (empty: the name) from this folder, else from the common
    // sheet "buttons/", and the localised label (empty: the name) as caption
    // when the string table has a text for it. A missing model or picture
    // skips the button with one line on standard error.
    void AddButton(const std::string& name, const std::string& model = std::string(),
                   const std::string& texture = std::string(), const std::string& label = std::string());
    // The localised text of the key (the key itself when the table has none)
    // in the text model; a font restyles the model with the box of the layer of
    // the model's name. bold and italic wrap the text in "<b>", then "<i>".
    void SetText(const std::string& model, const std::string& key, bool bold = false, bool italic = false,
                 const std::string& font = std::string());
    // The same with a literal text.
    void SetPlainText(const std::string& model, const std::string& text, bool bold = false, bool italic = false,
                      const std::string& font = std::string());

    // The folder's picture (owned by the asset manager), null without "layers.xml".
    TLayeredImage* GetLayers() const { return layers; }
    const std::vector<std::unique_ptr<IButton>>& GetButtons() const { return buttons; }
    // The button of that name; null, with one line on standard error, when none.
    IButton* FindButton(const std::string& name) const;
    // Before a command that blocks the main thread (a scene load): the button
    // of that name is shown pressed, and the screen with it at once.
    void ShowPressedNow(const std::string& name) const;

protected:
    TLayeredImage* layers = nullptr;
    std::vector<std::unique_ptr<IButton>> buttons;

private:
    void AddCaption(const std::string& model, const std::string& text, CSpriteAnimModel& sprite);
    void ShowText(const std::string& model, std::string text, bool bold, bool italic, const std::string& font);
};

// A dialog shown inside a TDialogFader, which fades it in and out and owns it
// while it is shown; derived dialogs close themselves through the fader.
class TFadedDialog : public TDialog {
    QM_CLASS(TFadedDialog, TDialog)
public:
    TFadedDialog(TDialogFader* dialogFader, const std::string& folder);
    TDialogFader* GetFader() const { return fader; }

protected:
    TDialogFader* fader;   // not owned: it owns the dialog
};

// A float as dialogs and saved descriptions write it: "%8.5f" in the C locale
// (" 0.50000").
std::string FloatToString(float value);

// Whether the game data hold a description of that name ("dialogs/x/layers.xml"),
// in the description archive or as a loose file; reports nothing.
bool HasDescription(const std::string& name);
