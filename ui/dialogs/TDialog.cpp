/*
 * Builds a dialog window from the descriptions in one folder and runs its buttons and texts. The
 * constructor loads the animator file, turns the layers into models and centres the window.
 * AddButton comes after that, since it binds a button to a sprite the animator already holds.
 * Mouse events are passed to the buttons, and a release over one ends in the virtual OnCommand.
 * SetText and SetPlainText both end in ShowText, which finds its text model by name.
 */
#include "ui/dialogs/TDialog.h"

#include <cstdio>

#include "animation/TextModelBuilders.h"
#include "engine/app/TApplication.h"
#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TStringTable.h"
#include "engine/data/XmlSource.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "ui/dialogs/CreateLayerModels.h"

namespace {

// The caption every dialog button gets from the string table.
const char* const kCaptionFont = "fonts/mtcorsiva.mvec";
constexpr float kCaptionSize = 20;
constexpr uint32_t kCaptionColor = 0xFFABC089u;   // red 171, green 192, blue 137

bool FileReadable(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

// Pads to at least eight characters with five decimals, so 1.5 becomes " 1.50000" with a leading
// space.
std::string FloatToString(float value) { return Format("%8.5f", static_cast<double>(value)); }

bool HasDescription(const std::string& name)
{
    // Asked of the archive itself: the asset manager's description source
    // answers every name, with an empty tree for a missing one.
    TAssetManager* assets = AssetManager();
    uint32_t size = 0;
    if (assets && assets->Archives().HasXmlArchive() && assets->Archives().XmlData(ToIndexKey(name), size))
        return true;
    // Falls back to loose files: the path itself, then the same path cut at its first ".xml" and
    // given ".xmla", so "a/layers.xml" also matches "a/layers.xmla".
    const std::string path = NativeFilePath(ResolveAssetPath("assets/" + name));
    const size_t xml = path.find(".xml");
    return FileReadable(path) || (xml != std::string::npos && FileReadable(path.substr(0, xml) + ".xmla"));
}

TDialog::TDialog() = default;

// The folder is joined to the file names as it is, so it must end with a slash. It also becomes
// the window's name.
TDialog::TDialog(const std::string& folder)
{
    SetName(folder);
    TAssetManager* assets = AssetManager();
    if (assets && HasDescription(folder + "layers.xml")) {
        layers = assets->GetLayers(folder);
        animator.layeredImage = layers;
    }
    // Loaded before the layer models: a model the file defines under a layer's
    // name is then reused and placed on that layer.
    if (HasDescription(folder + "animator.xml")) {
        animator.Load(folder + "animator.xml", false);
        BindCamera();
    }
    // Without a layered image the dialog keeps whatever the animator file gave it and sets no
    // rectangle here.
    if (!layers)
        return;
    // front() below needs at least one layer.
    if (layers->GetLayers().empty()) {
        LogError("dialog: %slayers.xml lists no layer", folder.c_str());
        return;
    }
    const TRect bounds = CreateLayerModels(animator, *layers);
    // The size is the first layer's, not the union's: the first layer is the frame.
    const TLayerItem& first = layers->GetLayers().front();
    const float width = static_cast<float>(first.right - first.left);
    const float height = static_cast<float>(first.bottom - first.top);
    if (auto* pos = SafeCast<CVectorHandle>(animator.GetHandle("pos.h"))) {
        // CreateLayerModels left the group at the centre in picture coordinates. Dropping the
        // rectangle's left and top makes it relative to the window: bounds from 100 to 500 move
        // pos.x from 300 to 200. The update then carries this to the layers.
        pos->Set(TVec2(static_cast<float>(bounds.Width() / 2), static_cast<float>(bounds.Height() / 2)));
        animator.UpdateModels(0);
    }
    // Centres the frame in an area of 1280 by 768: a frame of 400 by 300 gets left 440 and top
    // 234. A larger frame gets a negative corner and sticks out on both sides.
    const int left = static_cast<int>((1280 - width) * 0.5f);
    const int top = static_cast<int>((768 - height) * 0.5f);
    SetRect(TRect(left, top, left + static_cast<int>(width), top + static_cast<int>(height)));
}

TDialog::~TDialog()
{
    // The buttons hold plain pointers to sprites of the animator. This body runs before the
    // members are destroyed, so the sprites still exist while the buttons go.
    for (auto& button : buttons)
        button.reset();
    buttons.clear();
}

void TDialog::Update(float dt)
{
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    for (auto& button : buttons)
        button->Update(dt);
}

bool TDialog::OnMouseDown(int x, int y)
{
    // The loop does not stop at the button that was hit: a miss clears a button's active state, so
    // the others need the event too. The dialog returns true even when no button was hit.
    for (auto& button : buttons)
        button->OnMouseDown(x, y);
    return true;
}

bool TDialog::OnMouseUp(int x, int y)
{
    // A command may shut the game down or delete this dialog: after each
    // button, stop unless both the window manager and the dialog still exist.
    TSafePointer<TWindow*> self(this);
    // Goes by index because a command may add a button, and growth of the vector would invalidate
    // iterators.
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->OnMouseUp(x, y);
        // Must come before the loop reads buttons.size() again, as that member is gone once the
        // dialog is deleted.
        if (!self.GetRaw() || !WindowManager)
            break;
    }
    return true;
}

bool TDialog::OnMouseMove(int x, int y)
{
    // Each button hears the move, so the one the pointer has left can return to its normal
    // picture.
    for (auto& button : buttons)
        button->OnMouseMove(x, y);
    // A cursor in mode "none" stays as it is; other modes are reset to the default.
    if (CursorManager && CursorManager->GetCursorMode() != "none")
        CursorManager->SetCursorMode("default");
    return true;
}

// Does nothing by default; a concrete dialog overrides it and tells its buttons apart by the name
// it receives.
void TDialog::OnCommand(const std::string&) {}

void TDialog::OnClosed() {}

bool TDialog::DeleteWithFader() { return true; }

void TDialog::OnHide() {}

void TDialog::AddButton(const std::string& name, const std::string& model, const std::string& texture,
                        const std::string& label)
{
    const std::string modelName = model.empty() ? name : model;
    const std::string textureName = texture.empty() ? name : texture;
    // The sprite must be in the animator by now, from the file or from a layer; otherwise the
    // button is not added.
    auto* sprite = SafeCast<CSpriteAnimModel>(animator.GetModel(modelName));
    if (!sprite) {
        LogError("dialog %s: no sprite model \"%s\" for the button \"%s\"", GetName().c_str(), modelName.c_str(),
                 name.c_str());
        return;
    }
    // The dialog's own image wins if it has the region, else the shared "buttons/" image is tried.
    // With neither, loading the pictures fails and the button is dropped below.
    TLayeredImage* source = layers && layers->FindRegion(textureName) ? layers : nullptr;
    if (!source && AssetManager())
        source = AssetManager()->FindLayers("buttons/");
    auto button = std::make_unique<CBaseButton<TDialog>>(this, source, name, textureName);
    if (!button->HasPictures())
        return;
    // Through the virtual slot, so that the concrete dialog's command runs.
    button->SetCallBack([this](const std::string& command) { OnCommand(command); });
    button->SetModel(sprite);
    buttons.push_back(std::move(button));

    // An empty result leaves the button without a caption.
    const std::string text = GetString(label.empty() ? name : label);
    if (!text.empty())
        AddCaption(modelName, text, *sprite);
}

void TDialog::AddCaption(const std::string& model, const std::string& text, CSpriteAnimModel& sprite)
{
    const std::string captionName = model + "_text";
    // The text box is 90 % of the sprite's width and half its height, cut to whole pixels: a
    // sprite of 200 by 60 gives 180 by 30.
    CText* caption = MakeTextModelAuto(&animator, captionName, text, kCaptionFont, kCaptionSize, kCaptionColor,
                                       "center", "center", 0, static_cast<float>(static_cast<int>(sprite.GetWidth() * 0.9)),
                                       static_cast<float>(static_cast<int>(sprite.GetHeight() * 0.5)));
    animator.AddModelBack(caption);
    // The caption follows the button's layer; a model not made from a layer has
    // no position link, and the caption is then placed on the sprite once.
    auto* layerPos = SafeCast<CCommonHandle<CVectorHandle>>(animator.GetModel(model + "_pos"));
    if (!layerPos || !layerPos->AddLink(captionName + ".pos"))
        caption->pos.Set(sprite.pos.Get());
    animator.Update(0);
}

// Returns a borrowed pointer that is valid only while the dialog keeps the button. If two buttons
// share a name, the one added first is found.
IButton* TDialog::FindButton(const std::string& name) const
{
    for (const auto& button : buttons)
        if (button->GetName() == name)
            return button.get();
    LogError("dialog %s: no button \"%s\"", GetName().c_str(), name.c_str());
    return nullptr;
}

void TDialog::ShowPressedNow(const std::string& name) const
{
    if (IButton* button = FindButton(name))
        button->ShowPressed();
    // The frame is shown even when no button has that name. Call this before the slow work starts,
    // or the pressed picture appears too late.
    ShowFrameNow();
}

void TDialog::SetText(const std::string& model, const std::string& key, bool bold, bool italic,
                      const std::string& font)
{
    // A key without text in the string table is shown as it stands.
    std::string text = GetString(key);
    ShowText(model, text.empty() ? key : text, bold, italic, font);
}

void TDialog::SetPlainText(const std::string& model, const std::string& text, bool bold, bool italic,
                           const std::string& font)
{
    ShowText(model, text, bold, italic, font);
}

void TDialog::ShowText(const std::string& model, std::string text, bool bold, bool italic, const std::string& font)
{
    // Looked up before anything else, so a wrong name changes nothing but the log.
    auto* textModel = SafeCast<CText>(animator.GetModel(model));
    if (!textModel) {
        LogError("dialog %s: no text model \"%s\"", GetName().c_str(), model.c_str());
        return;
    }
    if (!font.empty() && FontManager) {
        // A copy, so that the box set below does not alter the font manager's own style.
        TTextStyle style = *FontManager->GetStyle(font);
        // The box of the layer of the model's name, else the model's own box.
        const TLayerItem* layer = layers ? layers->FindLayer(model) : nullptr;
        style.width = static_cast<int16_t>(layer ? layer->right - layer->left : textModel->style.width);
        style.height = static_cast<int16_t>(layer ? layer->bottom - layer->top : textModel->style.height);
        textModel->SetStyle(style);
    }
    // Bold goes inside italic: with both set, "Hi" becomes "<i><b>Hi</b></i>".
    if (bold)
        text = "<b>" + text + "</b>";
    if (italic)
        text = "<i>" + text + "</i>";
    textModel->SetText(text);
}

// The base builds the whole dialog first, so fader is not yet set while the TDialog constructor
// runs.
TFadedDialog::TFadedDialog(TDialogFader* dialogFader, const std::string& folder) : TDialog(folder), fader(dialogFader)
{
}
