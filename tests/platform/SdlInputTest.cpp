/*
 * Feeds hand-built SDL events to TranslateSdlEvent and checks the messages it appends: key codes
 * with Win32-style status words, characters, mouse input and window changes. Small builders fill
 * just the event fields the tests need, and Translate gathers one event's messages into a fresh
 * list. The later tests open a hidden window and attach a TSdlPointerHold to it. From then on the
 * result also depends on state kept between calls, so the order of motions, holds and placements
 * matters there. The last test checks PlaceQueuedMouseEvents, which rewrites events still waiting
 * in SDL's own queue.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sdl/SdlInput.h"
#include "platform/sdl/TSdlPointerHold.h"

namespace {
// The zeroed event leaves key.state at 0, which is SDL_RELEASED, even for a press, so the type
// alone tells a press from a release here.
SDL_Event Key(Uint32 type, SDL_Scancode scan, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scan;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// The place and the distance are set independently, so a caller has to keep them consistent: a
// move from (100, 50) to (130, 43) needs dx 30 and dy -7. The buttons are an SDL mask such as
// SDL_BUTTON_LMASK, not a button number.
SDL_Event Motion(Uint32 windowId, int x, int y, int dx, int dy, Uint32 buttons)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.state = buttons;
    return e;
}

SDL_Event LeftRelease(Uint32 windowId, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The list starts empty on each call, so its size is the number of messages that this one event
// produced. Pointer state set by earlier calls still carries over, because it does not live in the
// list.
std::vector<SAppMessage> Translate(const SDL_Event& e)
{
    std::vector<SAppMessage> out;
    TranslateSdlEvent(e, out);
    return out;
}
} // namespace

// Each row pairs an SDL key event with the first message expected from it. Further messages, such
// as the character that follows Backspace, are left to the next test.
TEST(SdlInput, KeysCarryVirtualCodesStatusWordsAndFlags)
{
    struct Case {
        SDL_Event event;
        // The status is laid out like the high word of a Win32 key message's lParam: the scan code
        // in the low byte, 0x0100 for an extended key, 0x2000 for Alt held, 0x4000 for a key that
        // was already down and 0x8000 for a release. Left Shift released is 0x8000 + 0x4000 + 0x2A
        // = 0xC02A, and a repeated Alt+Enter is 0x4000 + 0x2000 + 0x1C = 0x601C, without the
        // kKeyAltEnter flag of the first press.
        int type, key, status, flags;
        const char* what;
    };
    const Case cases[] = {
        {Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), kInputKeyDown, 13, 0x201C, kKeyAltEnter, "Alt+Enter"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, 1), kInputKeyDown, 13, 0x601C, 0, "Alt+Enter repeat"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL), kInputKeyDown, kVkControl, 0x011D, kKeyRightCtrl, "right Ctrl"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), kInputKeyDown, kVkShift, 0x002A, kKeyShift, "left Shift"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT), kInputKeyDown, kVkShift, 0x0036, kKeyShift, "right Shift"},
        {Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), kInputKeyUp, kVkShift, 0xC02A, kKeyShift, "Shift released"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q), kInputKeyDown, 'Q', 0x0010, 0, "a letter"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1), kInputKeyDown, 0x70, 0x003B, 0, "F1"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT), kInputKeyDown, 0x25, 0x014B, 0, "left arrow"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LALT), kInputKeyDown, ' ', 0x2039, 0, "Alt+Space"},
        // The codes the game's handlers test: Backspace 8, Enter 13, Escape 27 and F11 122.
        {Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), kInputKeyDown, 8, 0x000E, 0, "Backspace"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), kInputKeyDown, 13, 0x001C, 0, "Enter"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), kInputKeyDown, 13, 0x011C, 0, "keypad Enter"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), kInputKeyDown, 27, 0x0001, 0, "Escape"},
        {Key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11), kInputKeyDown, 122, 0x0057, 0, "F11"},
    };
    for (const Case& c : cases) {
        std::vector<SAppMessage> out = Translate(c.event);
        ASSERT_FALSE(out.empty()) << c.what;
        const TInputEvent& e = out[0].event;
        EXPECT_EQ(e.type, c.type) << c.what;
        EXPECT_EQ(e.key, c.key) << c.what;
        EXPECT_EQ(e.y, c.status) << c.what;
        EXPECT_EQ(e.flags, c.flags) << c.what;
        // The count stays 1 for the auto-repeat row too; only the status word marks a repeat.
        EXPECT_EQ(e.x, 1) << c.what;
    }
    // A release with Alt held is a system message: nothing.
    EXPECT_TRUE(Translate(Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)).empty());
}

TEST(SdlInput, ControlKeysAndTextBecomeCharacters)
{
    std::vector<SAppMessage> out = Translate(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
    // The key message comes first and the character second.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].event.type, kInputChar);
    EXPECT_EQ(out[1].event.key, 8);

    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // The text is UTF-8 and the codes expected are those of Windows-1252: é is U+00E9 and stays
    // 0xE9, while € is U+20AC and becomes 0x80. The last character has no code there and is
    // dropped, so four characters give three messages.
    std::strcpy(t.text.text, "a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD");  // a, é, €, and a character with no code
    out = Translate(t);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].event.key, 'a');
    EXPECT_EQ(out[1].event.key, 0xE9);
    EXPECT_EQ(out[2].event.key, 0x80);
    for (const SAppMessage& m : out)
        EXPECT_EQ(m.event.type, kInputChar);
}

TEST(SdlInput, MouseAndWindowEventsBecomeMessages)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 20;
    e.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    std::vector<SAppMessage> out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].event.type, kInputMouseMove);
    EXPECT_EQ(out[0].event.flags, kMouseLeftHeld | kMouseRightHeld);
    EXPECT_EQ(out[0].event.x, 10);
    EXPECT_EQ(out[0].event.y, 20);

    e = SDL_Event{};
    // Releasing the right button yields no message, while pressing it does; the same event serves
    // for both, with only its type changed.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    EXPECT_TRUE(Translate(e).empty());
    e.type = SDL_MOUSEBUTTONDOWN;
    EXPECT_EQ(Translate(e).at(0).event.type, kInputRightDown);

    struct Case {
        Uint8 window;
        EAppMessage kind;
    };
    for (Case c : {Case{SDL_WINDOWEVENT_CLOSE, EAppMessage::Close}, Case{SDL_WINDOWEVENT_FOCUS_LOST, EAppMessage::Deactivate},
                   Case{SDL_WINDOWEVENT_FOCUS_GAINED, EAppMessage::Activate},
                   Case{SDL_WINDOWEVENT_MAXIMIZED, EAppMessage::Maximize},
                   Case{SDL_WINDOWEVENT_SIZE_CHANGED, EAppMessage::Resized},
                   Case{SDL_WINDOWEVENT_EXPOSED, EAppMessage::Exposed}}) {
        e = SDL_Event{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.window;
        ASSERT_EQ(Translate(e).size(), 1u);
        EXPECT_EQ(Translate(e)[0].kind, c.kind);
    }
    // The event keeps the type SDL_WINDOWEVENT from the loop's last round. Leaving the window
    // arrives as an input event, unlike the cases above, which are told apart by the message's
    // kind.
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    EXPECT_EQ(Translate(e).at(0).event.type, kInputMouseLeave);
}

TEST(SdlInput, AHeldPointerReportsDistancesAndPressesWhereItIsHeld)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("hold", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        // The inner block ends the hold's life before the window it is attached to is destroyed.
        TSdlPointerHold hold;
        hold.Attach(window);
        const Uint32 id = SDL_GetWindowID(window);
        // This motion sets the place, (100, 50), at which the pointer is held next.
        std::vector<SAppMessage> out = Translate(Motion(id, 100, 50, 0, 0, 0));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].event.type, kInputMouseMove);
        hold.HoldPointer(true);
        EXPECT_TRUE(hold.IsPointerHeld());
        // Whether SDL's relative mode or the put-back stands in: the distance from where it is held.
        out = Translate(Motion(id, 130, 43, 30, -7, SDL_BUTTON_LMASK));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].event.type, kInputMouseHeld);
        EXPECT_EQ(out[0].event.x, 30);
        EXPECT_EQ(out[0].event.y, -7);
        EXPECT_EQ(out[0].event.flags, kMouseLeftHeld);
        // A motion back at the held place with no distance gives no message, even with a button
        // down.
        EXPECT_TRUE(Translate(Motion(id, 100, 50, 0, 0, SDL_BUTTON_LMASK)).empty());
        // A display switch moved the picture under the held pointer: it is held
        // (and released) at the place that shows the same point now.
        hold.MovePlace(180, 90);
        // The release is stamped (300, 190) but must report the moved place, (180, 90).
        out = Translate(LeftRelease(id, 300, 190));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].event.type, kInputLeftUp);
        EXPECT_EQ(out[0].event.x, 180);
        EXPECT_EQ(out[0].event.y, 90);
        hold.HoldPointer(false);
        // Once let go, motions report window places again instead of distances.
        out = Translate(Motion(id, 140, 60, 40, 10, 0));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].event.type, kInputMouseMove);
        EXPECT_EQ(out[0].event.x, 140);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A free pointer put at a place of the window without a motion (a display
// switch puts it back over its point, the window moved under it): SDL
// stamps a press with the place of the last motion it saw, yet the press
// happens where the pointer is, until a motion tells the place again.
TEST(SdlInput, APointerPlacedWithoutAMotionPressesThereUntilItMoves)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("place", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        TSdlPointerHold hold;
        hold.Attach(window);
        const Uint32 id = SDL_GetWindowID(window);
        // Called for its effect alone: it makes (100, 50) the last place told by a motion.
        Translate(Motion(id, 100, 50, 0, 0, 0));
        hold.MovePlace(300, 150);
        std::vector<SAppMessage> out = Translate(LeftRelease(id, 100, 50));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].event.x, 300);
        EXPECT_EQ(out[0].event.y, 150);
        // The distances fit the placed point, not the earlier motion: 300 - 180 = 120 and 150 - 90
        // = 60. After this motion the release's own place counts again.
        Translate(Motion(id, 120, 60, -180, -90, 0));
        out = Translate(LeftRelease(id, 120, 60));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].event.x, 120);
        EXPECT_EQ(out[0].event.y, 60);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SdlInput, QueuedMouseEventsOfTheWindowGoWhereThePointerIsPlaced)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("place", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const Uint32 id = SDL_GetWindowID(window);
    // Creating the window may queue events of its own; pumping and then flushing clears them
    // before the test's four go in.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // A click made on the old picture, a key between, and a motion of another window.
    SDL_Event release = LeftRelease(id, 754, 590);
    SDL_Event key = Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    SDL_Event motion = Motion(id, 750, 580, -4, 0, 0);
    // An ID other than this window's, so the rewrite has to pass it by.
    SDL_Event elsewhere = Motion(id + 1000, 750, 580, -4, 0, 0);
    for (SDL_Event* e : {&release, &key, &motion, &elsewhere})
        ASSERT_EQ(SDL_PushEvent(e), 1) << SDL_GetError();
    PlaceQueuedMouseEvents(id, 434, 434);
    std::vector<SDL_Event> got;
    SDL_Event e;
    // Takes events out in queue order without pumping for new ones. Other types are skipped, so
    // that stray window events do not upset the count.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        if (e.type == SDL_MOUSEBUTTONUP || e.type == SDL_KEYDOWN || e.type == SDL_MOUSEMOTION)
            got.push_back(e);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].type, SDL_MOUSEBUTTONUP);
    EXPECT_EQ(got[0].button.x, 434);
    EXPECT_EQ(got[0].button.y, 434);
    EXPECT_EQ(got[1].type, SDL_KEYDOWN);
    EXPECT_EQ(got[2].motion.x, 434);
    // Only the place is rewritten; the distance moved stays as it was queued.
    EXPECT_EQ(got[2].motion.xrel, -4);
    EXPECT_EQ(got[3].motion.x, 750);  // another window's motion keeps its place
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
