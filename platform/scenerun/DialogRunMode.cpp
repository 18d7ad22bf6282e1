// The scene runner's "dialog" mode: a dialog folder in a dialog fader, as a
// menu or a confirmation opens, with the buttons and texts the arguments name.
#include <string>
#include <vector>

#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TInputEvent.h"
#include "platform/scenerun/SceneRunModes.h"
#include "ui/dialogs/TDialog.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

// A dialog that logs its commands and closes its fader on any command and on Escape.
class TRunDialog : public TFadedDialog {
public:
    TRunDialog(TDialogFader* f, const std::string& folder) : TFadedDialog(f, folder) {}

    void OnCommand(const std::string& name) override
    {
        LogEvent("dialog", "command %s", name.c_str());
        GetFader()->RequestClose();
    }
    bool OnKey(int key) override
    {
        if (key != kVkEscape)
            return false;
        LogEvent("dialog", "escape %s", GetName().c_str());
        GetFader()->RequestClose();
        return true;
    }
    // Numbered, so that a script can tell a second call from the first.
    void OnClosed() override { LogEvent("dialog", "OnClosed %s #%d", GetName().c_str(), ++closedCount); }

private:
    int closedCount = 0;
};

// The text style of a MODEL=KEY argument without "@STYLE".
const char* const kDefaultTextStyle = "questtalk";

// "NAME:PICTURE" -> a button NAME with the picture region PICTURE; "NAME" alone
// takes the picture of its own name; "MODEL=KEY[@STYLE]" shows the text of KEY
// in MODEL with that text style, in the box of the model's layer.
void ApplyArgument(TRunDialog& dialog, const std::string& arg)
{
    if (size_t eq = arg.find('='); eq != std::string::npos) {
        std::string key = arg.substr(eq + 1), style = kDefaultTextStyle;
        if (size_t at = key.find('@'); at != std::string::npos) {
            style = key.substr(at + 1);
            key.resize(at);
        }
        dialog.SetText(arg.substr(0, eq), key, false, false, style);
        return;
    }
    size_t colon = arg.find(':');
    if (colon == std::string::npos)
        dialog.AddButton(arg);
    else
        dialog.AddButton(arg.substr(0, colon), "", arg.substr(colon + 1));
}

} // namespace

bool OpenDialogMode(const std::vector<std::string>& args)
{
    if (args.empty()) {
        LogError("scenerun: dialog: expected FOLDER/ [NAME[:PICTURE] | MODEL=KEY[@STYLE]]...");
        return false;
    }
    std::string folder = args[0];
    if (folder.back() != '/')
        folder += '/';
    if (!HasDescription(folder + "layers.xml")) {
        LogError("scenerun: dialog: %s has no layers.xml", folder.c_str());
        return false;
    }
    auto* fader = new TDialogFader("effects/window_menu.xml", nullptr);
    auto* dialog = new TRunDialog(fader, folder);
    for (size_t i = 1; i < args.size(); ++i)
        ApplyArgument(*dialog, args[i]);
    fader->AddPending(dialog);
    fader->Show();
    return true;
}
