/*
 * Checks the flags that ComputeKeyFlags derives from a key's status word and key code. As the
 * labelled rows show, Alt+Enter and right Ctrl count on the first press only, while Shift is
 * marked on repeats and releases too.
 */
#include <gtest/gtest.h>

#include "engine/window/TInputEvent.h"

TEST(TInputEvent, KeyFlagsFollowTheStatusWordAndShiftCodes)
{
    struct Case {
        int32_t status, key, flags;
        const char* what;
    };
    const Case cases[] = {
        {0x201C, kVkReturn, kKeyAltEnter, "Alt+Enter, first press"},
        {0x601C, kVkReturn, 0, "Alt+Enter held: a repeat toggles nothing"},
        {0xE01C, kVkReturn, 0, "release of Enter with Alt"},
        {0x001C, kVkReturn, 0, "plain Enter"},
        {0x011D, kVkControl, kKeyRightCtrl, "right Ctrl"},
        {0x001D, kVkControl, 0, "left Ctrl"},
        {0x411D, kVkControl, 0, "right Ctrl repeat"},
        {0x002A, 'A', kKeyShift, "left Shift scan code"},
        {0x0036, kVkShift, kKeyShift, "right Shift by its key code"},
        {0x402A, kVkShift, kKeyShift, "Shift repeat still marks Shift"},
        {0xC02A, kVkShift, kKeyShift, "Shift release marks Shift"},
        {0x0036, kVkRShift, kKeyShift, "VK_RSHIFT"},
        {0x0010, 'Q', 0, "a letter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeKeyFlags(c.status, c.key), c.flags) << c.what;
}
