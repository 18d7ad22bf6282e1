#pragma once
#include <string>
#include <utility>

#include "engine/util/TMath.h"
#include "ui/dialogs/TWindowFader.h"

class TDialog;
class TFadedDialog;

// The menu fader every title-screen dialog opens in: a TDialogFader moving its
// picture with "effects/window_menu.xml", with no parent scene, shown by the
// window manager.
TDialogFader* NewMenuFader();

// Makes the dialog T(fader, args...) in a new menu fader and shows it; the
// dialog's constructor hands itself to the fader. The fader owns the dialog.
template <class T, class... Args>
T* OpenInMenuFader(Args&&... args)
{
    TDialogFader* fader = NewMenuFader();
    T* dialog = new T(fader, std::forward<Args>(args)...);
    fader->Show();
    return dialog;
}

// True when the dialog's own fader is the topmost shown window: Enter and
// Escape of a dialog act only then, so that keys pressed while another fader
// opens over it (its dialog not yet live) do not answer the covered one.
bool IsOwnFaderOnTop(const TFadedDialog& dialog);

// The keys of a dialog: Enter runs its command "ok" (nothing where it has
// none), Escape asks its fader to close; only while its fader is on top.
void OkOrCloseOnKey(TFadedDialog& dialog, int key);

// The rectangle of a layer of the dialog's folder in the dialog's own
// coordinates: where the layer's model is drawn, the layer's place moved as
// the group handle "pos.h" moves every layer. Empty when there is no such layer.
TRect LayerRectOnDialog(TDialog& dialog, const std::string& layer);
