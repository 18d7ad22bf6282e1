#include "ui/Logo.h"

#include "engine/window/TWindowManager.h"

Logo::Logo()
{
    SetName("logo");
    if (WindowManager)
        WindowManager->Show(this);
}
