#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

class CAnimator;
class TTextureRef;

// The system pointer as the cursor manager drives it; the machine layer
// provides it (SDL colour cursors from the data's pictures).
class ISystemCursor {
public:
    enum EShape { kArrow, kLupa, kHand, kSix, kAway, kAwayDown, kApp };
    virtual ~ISystemCursor() = default;
    virtual void SetCursor(EShape shape) = 0;
    virtual EShape GetCursor() const = 0;
    virtual void ShowCursor(bool show) = 0;
};

// Installed by the program; null in tests that only watch the manager's state.
extern ISystemCursor* SystemCursor;

// The held item's picture for the "apply" cursor, supplied by the game scene.
struct SHeldItemPicture {
    int width = 0, height = 0;            // the picture's cached size
    const TTextureRef* picture = nullptr; // texture and source rectangle
    bool noCursor = false;                // the item's value "cursor" is "none"
};

// The mouse pointer: the system cursor chosen by mode and the "hardcursor"
// setting, and the animated software cursors drawn by the window manager as
// the last thing of every frame. One instance, global CursorManager.
class TCursorManager {
public:
    TCursorManager();
    // Deletes every registered animator and empties the map.
    ~TCursorManager();

    // Loads the animator file and registers it under the name (the first
    // registration of a name stays). A file that does not load still gives
    // an animator, which draws nothing.
    void RegisterCursor(const std::string& file, const std::string& name);
    void SetCursorMode(const std::string& mode);
    std::string GetCursorMode() const;
    // GetCursorMode() == mode, without making a string (views ask it every frame).
    bool IsCursorMode(const char* mode) const;
    // Canvas coordinates; kept 4 pixels short of the right and bottom edges.
    void MoveCursor(int x, int y);
    // Once per frame after the frame is shown: a needed change of the system
    // cursor's visibility is made by the second call that finds it needed.
    void SyncHardwareCursor();
    void HideCursor();
    void UnhideCursor();
    void UpdateCursor(float dt);
    // Draws the software cursor when it is on.
    void RenderCursor();

    bool IsHardwareCursorShown() const { return hardwareCursorShown; }
    // The game scene's held item, asked when the mode becomes "apply"; false: no item.
    std::function<bool(SHeldItemPicture&)> heldItemSource;

private:
    void SelectSystemCursor(const std::string& mode);
    void ApplyHeldItem();

    bool hardwareCursorShown = true;
    bool cursorSyncPending = false;
};

extern TCursorManager* CursorManager;
extern std::map<std::string, std::unique_ptr<CAnimator>> CursorAnimators;
extern std::string CursorMode;
extern CAnimator* CursorAnimator;
extern bool SoftwareCursorVisible;
extern bool CursorHidden;

void CreateCursorManager();
void DestroyCursorManager();
bool IsCursorHidden();
// The largest scale at most 1 that fits a w x h picture into 65 x 65.
float ItemCursorScale(int width, int height);
