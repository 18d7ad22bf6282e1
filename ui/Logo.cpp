/*
 * Loads the logo's animation, then shows the window if a manager exists.
 */
#include "ui/Logo.h"

#include "engine/window/TWindowManager.h"

Logo::Logo()
{
    SetName("logo");
    LoadAnimator("effects/logo.xml", nullptr);
    if (WindowManager)
        WindowManager->Show(this);
}
