/*
 * Turns SDL events into the game's own messages, delivers them, and puts made-up input into SDL's
 * queue. TranslateSdlEvent appends zero or more messages per event, with keys recoded as PC scan
 * codes, Windows virtual keys and Windows-1252 characters. DeliverAppMessage then acts on one
 * message and drops input while the application is inactive, so the order of the messages matters.
 * The queueing functions at the end build the same SDL events a user would cause, so their input
 * takes the same path.
 */
#include "platform/sdl/SdlInput.h"

#include <cctype>
#include <cstring>

#include "engine/app/TApplication.h"
#include "engine/app/TDisplay.h"
#include "engine/window/TCanvasMapping.h"
#include "engine/window/TWindowManager.h"
#include "platform/sdl/TSdlPointerHold.h"

namespace {
// Links a key's place on the keyboard to its scan code. The bit 0x100 marks the extended keys,
// which share their low byte with another key: left Ctrl is 0x1D and right Ctrl 0x11D.
struct SScan {
    SDL_Scancode sdl;
    int status;
};

// PC scan codes (set 1) of the keys outside the letter and digit rows.
const SScan kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0x11C}, {SDL_SCANCODE_RCTRL, 0x11D}, {SDL_SCANCODE_KP_DIVIDE, 0x135},
    {SDL_SCANCODE_RALT, 0x138}, {SDL_SCANCODE_HOME, 0x147}, {SDL_SCANCODE_UP, 0x148},
    {SDL_SCANCODE_PAGEUP, 0x149}, {SDL_SCANCODE_LEFT, 0x14B}, {SDL_SCANCODE_RIGHT, 0x14D},
    {SDL_SCANCODE_END, 0x14F}, {SDL_SCANCODE_DOWN, 0x150}, {SDL_SCANCODE_PAGEDOWN, 0x151},
    {SDL_SCANCODE_INSERT, 0x152}, {SDL_SCANCODE_DELETE, 0x153},
};

// Links a key's place to its virtual-key code. Several places may share one code, as both Shift
// keys do, so the code alone doesn't tell left from right.
struct SVirtual {
    SDL_Scancode sdl;
    int vk;
};

// Virtual-key codes of the keys that are not letters, digits or function keys.
const SVirtual kVirtualKeys[] = {
    {SDL_SCANCODE_BACKSPACE, kVkBack}, {SDL_SCANCODE_TAB, kVkTab}, {SDL_SCANCODE_RETURN, kVkReturn},
    {SDL_SCANCODE_KP_ENTER, kVkReturn}, {SDL_SCANCODE_LSHIFT, kVkShift}, {SDL_SCANCODE_RSHIFT, kVkShift},
    {SDL_SCANCODE_LCTRL, kVkControl}, {SDL_SCANCODE_RCTRL, kVkControl}, {SDL_SCANCODE_LALT, kVkMenu},
    {SDL_SCANCODE_RALT, kVkMenu}, {SDL_SCANCODE_PAUSE, 0x13}, {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_ESCAPE, kVkEscape}, {SDL_SCANCODE_SPACE, kVkSpace}, {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22}, {SDL_SCANCODE_END, 0x23}, {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25}, {SDL_SCANCODE_UP, 0x26}, {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28}, {SDL_SCANCODE_INSERT, 0x2D}, {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B}, {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 0x91}, {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_COMMA, 0xBC}, {SDL_SCANCODE_MINUS, 0xBD}, {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF}, {SDL_SCANCODE_GRAVE, 0xC0}, {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 0xDC}, {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},
};

// Windows-1252 bytes 0x80..0x9F and the characters they stand for (0: unused).
const char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The Windows-1252 code of a character, or -1 when it has none.
int Cp1252Of(uint32_t cp)
{
    // In these ranges Windows-1252 and Unicode agree, so the character is its own code. U+0080 to
    // U+009F are left out, since those bytes mean other characters here.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // The place in the table gives the byte: the euro sign U+20AC is at 0 and gives 0x80, the
    // trade mark sign U+2122 is at 25 and gives 0x99.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] && kCp1252High[i] == cp)
            return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 character at s[i], advancing i; U+FFFD for a broken sequence.
uint32_t NextCodePoint(const char* s, size_t& i)
{
    // The lead byte tells how many bytes follow and gives the top bits. For E2 82 AC two follow:
    // 0x02 grows to 0x82 and then to 0x20AC, the euro sign.
    const auto c = static_cast<unsigned char>(s[i++]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? (c & 0x07u) : extra == 2 ? (c & 0x0Fu) : extra == 1 ? (c & 0x1Fu) : c;
    // A continuation byte with no lead byte before it; it has been stepped over, so the caller
    // still gets on.
    if (c >= 0x80 && extra == 0)
        return 0xFFFD;
    for (; extra > 0; --extra) {
        const auto n = static_cast<unsigned char>(s[i]);
        // The byte that doesn't fit is not consumed and starts the next character. The closing
        // zero fails this test too, so a sequence cut short never reads past the end of the text.
        if ((n & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (n & 0x3Fu);
        ++i;
    }
    return cp;
}

// Alt together with Ctrl doesn't count as Alt: Windows reports AltGr as that pair, and AltGr types
// ordinary characters.
bool AltHeld(Uint16 mod) { return (mod & KMOD_ALT) && !(mod & KMOD_CTRL); }

// Builds key and character events alike: the key is a virtual-key code for the one and a character
// for the other, and the flags are computed from it and the status.
TInputEvent KeyEvent(int type, int key, int status)
{
    TInputEvent e;
    e.type = type;
    e.x = 1;  // repeat count
    e.y = status;
    e.key = key;
    e.flags = ComputeKeyFlags(status, key);
    return e;
}

// The character a key gives with Alt held: its own character, else none.
int SystemCharOf(const SDL_Keysym& key)
{
    if (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER)
        return '\r';
    // Keys without a printable ASCII symbol, such as the function keys and arrows, give none.
    // Shift raises letters only: Alt+Shift+A gives 'A', while Alt+Shift+1 still gives '1'.
    if (key.sym >= 0x20 && key.sym < 0x7F) {
        const int c = key.sym;
        return (key.mod & KMOD_SHIFT) ? std::toupper(c) : c;
    }
    return 0;
}

// The control character a key press types (the text event carries the printable ones).
int ControlCharOf(const SDL_Keysym& key)
{
    switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return '\r';
    case SDL_SCANCODE_BACKSPACE: return '\b';
    case SDL_SCANCODE_TAB: return '\t';
    case SDL_SCANCODE_ESCAPE: return 27;
    default: return 0;
    }
}

void TranslateKey(const SDL_KeyboardEvent& k, std::vector<SAppMessage>& out)
{
    // The scan code goes by the key's place, whereas the virtual key below may follow the layout.
    const int scan = ScanStatusOf(k.keysym.scancode);
    const bool alt = AltHeld(k.keysym.mod);
    if (k.type == SDL_KEYUP) {
        // A release with Alt held is a system key message, which the game ignores.
        if (!alt)
            out.push_back({EAppMessage::Input, KeyEvent(kInputKeyUp, VirtualKeyOf(k.keysym),
                                                        scan | kKeyStatusWasDown | kKeyStatusReleased)});
        return;
    }
    // An automatic repeat is told from a first press by the "was down" bit alone.
    const int status = scan | (k.repeat ? kKeyStatusWasDown : 0);
    if (alt) {
        // With Alt held the event carries the character instead of a virtual key: Alt+Enter
        // arrives as '\r' with the Alt bit. A key that has no character, such as F4, sends
        // nothing.
        if (const int c = SystemCharOf(k.keysym))
            out.push_back({EAppMessage::Input, KeyEvent(kInputKeyDown, c, status | kKeyStatusAltDown)});
        return;
    }
    // The key comes first and its character after it, so Backspace gives a key event and then
    // '\b'. A letter gives only the key here; its character comes with SDL's text event.
    out.push_back({EAppMessage::Input, KeyEvent(kInputKeyDown, VirtualKeyOf(k.keysym), status)});
    if (const int c = ControlCharOf(k.keysym)) {
        TInputEvent ch = KeyEvent(kInputChar, c, status);
        // Drops the key flags KeyEvent computed, since this event is a character and not a key.
        ch.flags = 0;
        out.push_back({EAppMessage::Input, ch});
    }
}

void TranslateText(const SDL_TextInputEvent& t, std::vector<SAppMessage>& out)
{
    size_t i = 0;
    while (t.text[i]) {
        const int code = Cp1252Of(NextCodePoint(t.text, i));
        // Characters outside Windows-1252 are left out, and so are broken sequences, since U+FFFD
        // has no code there. The index has already moved on, so the loop still ends.
        if (code < 0)
            continue;
        TInputEvent e;
        e.type = kInputChar;
        e.x = 1;
        e.key = code;
        out.push_back({EAppMessage::Input, e});
    }
}

TInputEvent MouseEvent(int type, int x, int y, int flags = 0)
{
    TInputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.flags = flags;
    return e;
}

// The flags of a mouse move for SDL's button masks.
int HeldButtonFlags(Uint32 buttons)
{
    // Only the left and right buttons are passed on; a held middle button adds no flag.
    return ((buttons & SDL_BUTTON_LMASK) ? kMouseLeftHeld : 0) | ((buttons & SDL_BUTTON_RMASK) ? kMouseRightHeld : 0);
}

// The window moved, changed its size or came back into focus, perhaps under
// a pointer that stood still: the windows hear a move where the pointer is
// now. The window system reports no motion for it, and the motions made
// while the game was inactive were not taken.
void FollowPointer(Uint32 windowId, std::vector<SAppMessage>& out)
{
    TSdlPointerHold* hold = TSdlPointerHold::OfWindow(windowId);
    int x = 0, y = 0;
    Uint32 buttons = 0;
    // A window without a hold object, or a hold that reports no position, adds no message.
    if (hold && hold->FollowPointer(x, y, buttons))
        out.push_back({EAppMessage::Input, MouseEvent(kInputMouseMove, x, y, HeldButtonFlags(buttons))});
}

void TranslateWindowEvent(const SDL_WindowEvent& w, std::vector<SAppMessage>& out)
{
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: out.push_back({EAppMessage::Close, {}}); break;
    // The activation must come before the move: delivery drops input while the application is
    // inactive, and the other way round the move would be lost.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back({EAppMessage::Activate, {}});
        FollowPointer(w.windowID, out);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({EAppMessage::Deactivate, {}}); break;
    case SDL_WINDOWEVENT_MAXIMIZED: out.push_back({EAppMessage::Maximize, {}}); break;
    case SDL_WINDOWEVENT_MOVED: FollowPointer(w.windowID, out); break;
    // The new size first: the move is mapped onto the canvas as it lies now.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push_back({EAppMessage::Resized, {}});
        FollowPointer(w.windowID, out);
        break;
    case SDL_WINDOWEVENT_EXPOSED: out.push_back({EAppMessage::Exposed, {}}); break;
    // The position is a filler; the event only says that the pointer has left the window.
    case SDL_WINDOWEVENT_LEAVE: out.push_back({EAppMessage::Input, MouseEvent(kInputMouseLeave, 0, 0)}); break;
    default: break;
    }
}
} // namespace

int ScanStatusOf(SDL_Scancode code)
{
    // Three letter rows with gaps, so that a letter's index plus 0x10 is its scan code. 'q' at 0
    // gives 0x10, 'a' at 14 gives 0x1E and 'z' at 28 gives 0x2C. The zeros hold the places of the
    // keys in between, which the table above covers; changing their number shifts the rows after
    // them.
    static const char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        const char letter = static_cast<char>('a' + (code - SDL_SCANCODE_A));
        for (int i = 0; i < static_cast<int>(sizeof(kRows)); ++i)
            if (kRows[i] == letter)
                return 0x10 + i;
    }
    // SDL numbers these keys 1 to 9 and then 0, in the order they lie on the keyboard, so 1 gives
    // 0x02 and 0 gives 0x0B.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
        return 0x02 + (code - SDL_SCANCODE_1);
    // F11 and F12 don't continue this run of codes and are found in the table instead.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
        return 0x3B + (code - SDL_SCANCODE_F1);
    for (const SScan& s : kScanCodes)
        if (s.sdl == code)
            return s.status;
    // Zero means that the key has no known scan code.
    return 0;
}

// On a French layout the key in the place of Q types 'a' and gives 'A' here, though its scan code
// stays that of Q. Returns 0 for a key that has no code.
int VirtualKeyOf(const SDL_Keysym& key)
{
    // Letters and digits follow the keyboard layout; the rest the key's place.
    if (key.sym >= 'a' && key.sym <= 'z')
        return key.sym - 'a' + 'A';
    // Keypad digits are kept apart by their place, since they have codes of their own.
    if (key.sym >= '0' && key.sym <= '9' && !(key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_0))
        return key.sym;
    // SDL puts keypad 0 after keypad 9, while its virtual key comes before that of 1, so it is
    // handled on its own. Keypad 5 gives 0x65.
    if (key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_9)
        return 0x61 + (key.scancode - SDL_SCANCODE_KP_1);
    if (key.scancode == SDL_SCANCODE_KP_0)
        return 0x60;
    // All twelve function keys run on without a gap here, unlike their scan codes: F1 gives 0x70
    // and F12 gives 0x7B.
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12)
        return 0x70 + (key.scancode - SDL_SCANCODE_F1);
    for (const SVirtual& v : kVirtualKeys)
        if (v.sdl == key.scancode)
            return v.vk;
    return 0;
}

// Appends to the list and never clears it; the caller empties it between events. Events of other
// kinds add nothing.
void TranslateSdlEvent(const SDL_Event& e, std::vector<SAppMessage>& out)
{
    switch (e.type) {
    case SDL_QUIT: out.push_back({EAppMessage::Close, {}}); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window, out); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key, out); break;
    case SDL_TEXTINPUT:
        // With Alt held the key press itself was the character.
        if (!AltHeld(static_cast<Uint16>(SDL_GetModState())))
            TranslateText(e.text, out);
        break;
    case SDL_MOUSEMOTION: {
        const int flags = HeldButtonFlags(e.motion.state);
        // A held pointer reports the distance it was moved, not where it is.
        if (TSdlPointerHold* hold = TSdlPointerHold::OfWindow(e.motion.windowID)) {
            // Read before the motion is translated, so the choice below rests on the state in
            // which the motion arrived.
            const bool held = hold->IsPointerHeld();
            TInputEvent moved;
            if (hold->TranslateMotion(e.motion, flags, moved))
                out.push_back({EAppMessage::Input, moved});
            // While held, the plain position is never sent, even when the hold made no event from
            // this motion.
            if (held)
                break;
        }
        out.push_back({EAppMessage::Input, MouseEvent(kInputMouseMove, e.motion.x, e.motion.y, flags)});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // A right release produces no event: the game never needed one.
        int type = 0;
        if (e.button.button == SDL_BUTTON_LEFT)
            type = down ? kInputLeftDown : kInputLeftUp;
        else if (e.button.button == SDL_BUTTON_RIGHT && down)
            type = kInputRightDown;
        int x = e.button.x, y = e.button.y;
        // The hold is told of every button event in its window, including those that produce no
        // message.
        if (TSdlPointerHold* hold = TSdlPointerHold::OfWindow(e.button.windowID))
            hold->PlaceButton(x, y);
        // Zero stands for no event: a right release, or any button other than left and right.
        if (type)
            out.push_back({EAppMessage::Input, MouseEvent(type, x, y)});
        break;
    }
    default: break;
    }
}

// Messages must come in the order they were translated, because each one may change the active
// state that the next is judged by.
void DeliverAppMessage(const SAppMessage& message)
{
    // Without a window manager nothing could take the message, so it is dropped.
    if (!WindowManager)
        return;
    // The state before this message; only maximizing and input depend on it, the other kinds are
    // always acted on.
    const bool inactive = IsAppInactive();
    switch (message.kind) {
    case EAppMessage::Activate: SetAppActive(true); break;
    case EAppMessage::Deactivate: SetAppActive(false); break;
    case EAppMessage::Close: OnCloseRequest(); break;
    case EAppMessage::Maximize:
        if (!inactive)
            SwitchToFullscreen();
        break;
    // Followed even while inactive: what is drawn next must fit the new size.
    case EAppMessage::Resized: OnScreenResized(); break;
    case EAppMessage::Exposed: OnScreenExposed(); break;
    case EAppMessage::Input:
        if (!inactive)
            HandleInputEvent(message.event);
        break;
    }
}

// Rewrites the position of every mouse event still waiting for this window, so that input made
// before the pointer was placed at (x, y) counts as made there. Events of other windows and other
// kinds go back unchanged.
void PlaceQueuedMouseEvents(Uint32 windowId, int x, int y)
{
    // Brings in what the system has ready first, so that those events are rewritten too.
    SDL_PumpEvents();
    std::vector<SDL_Event> queued;
    SDL_Event batch[64];
    int n = 0;
    // Empties the whole queue in batches: 150 events come as 64, 64 and 22, and the next call
    // returns 0. Taking out the mouse events alone would put them behind the others when they are
    // added back.
    while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        queued.insert(queued.end(), batch, batch + n);
    for (SDL_Event& e : queued) {
        if (e.type == SDL_MOUSEMOTION && e.motion.windowID == windowId) {
            e.motion.x = x;
            e.motion.y = y;
        } else if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.windowID == windowId) {
            e.button.x = x;
            e.button.y = y;
        }
    }
    // Put back in their old order.
    if (!queued.empty())
        SDL_PeepEvents(queued.data(), static_cast<int>(queued.size()), SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Takes canvas coordinates and queues them as window coordinates, as SDL reports them. The button
// mask stays zero, so the move never counts as a drag.
void QueuePointerMove(SDL_Window* window, int canvasX, int canvasY)
{
    const TPoint screen = CanvasToScreen(Display.GetMapping(), canvasX, canvasY);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = screen.x;
    e.motion.y = screen.y;
    SDL_PushEvent(&e);
}

// Queues a move, a press and a release at one point, so the target hears of the pointer before the
// click. Nothing is handled until the queue is next read.
void QueueClick(SDL_Window* window, int canvasX, int canvasY)
{
    QueuePointerMove(window, canvasX, canvasY);
    const TPoint screen = CanvasToScreen(Display.GetMapping(), canvasX, canvasY);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = screen.x;
        e.button.y = screen.y;
        SDL_PushEvent(&e);
    }
}

// Queues a press, the text if there is one, and the release, in the order a real key gives them. A
// null text means that the key types nothing.
void QueueKeyPress(SDL_Window* window, int scancode, int keycode, bool alt, const char* text)
{
    const Uint32 id = SDL_GetWindowID(window);
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        e.key.keysym.sym = keycode;
        // Alt is carried by the key events themselves, which is where the key translation looks
        // for it.
        e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
        SDL_PushEvent(&e);
        if (type == SDL_KEYDOWN && text) {
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            t.text.windowID = id;
            // Copies at most 31 bytes; the event was zeroed, so a longer text is cut but still
            // ends with a zero.
            std::strncpy(t.text.text, text, sizeof(t.text.text) - 1);
            SDL_PushEvent(&t);
        }
    }
}
