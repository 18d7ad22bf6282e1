/*
 * Helpers for menu dialogs: they build the fader, let Enter and Escape through only while that
 * fader is topmost, and map a layer's rectangle to where its model is drawn.
 */
#include "screens/menus/MenuFader.h"

#include "engine/assets/TLayeredImage.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"
#include "ui/dialogs/CreateLayerModels.h"
#include "ui/dialogs/TDialog.h"

TDialogFader* NewMenuFader() { return new TDialogFader("effects/window_menu.xml", nullptr); }

bool IsOwnFaderOnTop(const TFadedDialog& dialog)
{
    return WindowManager && dialog.GetFader() && WindowManager->GetTopFader() == dialog.GetFader();
}

void OkOrCloseOnKey(TFadedDialog& dialog, int key)
{
    // This also covers a dialog without a fader, so the Escape branch can dereference GetFader().
    if (!IsOwnFaderOnTop(dialog))
        return;
    if (key == kVkReturn)
        dialog.OnCommand("ok");
    else if (key == kVkEscape)
        dialog.GetFader()->RequestClose();
}

TRect LayerRectOnDialog(TDialog& dialog, const std::string& layer)
{
    TLayeredImage* layers = dialog.GetLayers();
    const TLayerItem* item = layers ? layers->FindLayer(layer) : nullptr;
    if (!item)
        return TRect();
    // CreateLayerModels places each layer at "pos.h" plus its offset from the
    // centre of the layers' bounds (integer halves).
    const TRect bounds = GetLayerBounds(layers->GetLayers(), nullptr);
    const TVec2 pos = dialog.animator.GetVector("pos.h");
    // Both casts drop fractions: with left 100, width 201 and pos.x 640, half the width becomes
    // 100 and dx is 640 - 200 = 440.
    const int dx = static_cast<int>(pos.x) - (bounds.left + static_cast<int>(bounds.Width() * 0.5));
    const int dy = static_cast<int>(pos.y) - (bounds.top + static_cast<int>(bounds.Height() * 0.5));
    return AddPointToRect(item->GetRect(), TPoint(dx, dy));
}
