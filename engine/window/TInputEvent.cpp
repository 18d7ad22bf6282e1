/*
 * Picks one key flag by exact status word, then lets Shift key codes override it.
 */
#include "engine/window/TInputEvent.h"

int32_t ComputeKeyFlags(int32_t status, int32_t keyCode)
{
    int32_t flags = 0;
    // The whole word must match: 0x201C does, its repeat 0x601C does not.
    if (status == (kKeyStatusAltDown | 0x1C))
        flags = kKeyAltEnter;
    else if (status == (kKeyStatusExtended | 0x1D))
        flags = kKeyRightCtrl;
    else if (status == 0x2A)
        flags = kKeyShift;
    if (keyCode == kVkShift || keyCode == kVkLShift || keyCode == kVkRShift)
        flags = kKeyShift;
    return flags;
}
