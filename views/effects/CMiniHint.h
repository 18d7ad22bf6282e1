#pragma once
#include <string>

#include "views/effects/CBaseEffect.h"

// The rules panel of a puzzle view, shown across the HUD bar's content area
// while the puzzle is open. At most one exists, CurrentMiniHint. So far the
// effect only holds its text: its picture, fades and layout come with the
// puzzle-view base, which grows this class.
class CMiniHint : public CBaseEffect {
public:
    // Becomes CurrentMiniHint.
    explicit CMiniHint(const std::string& text);
    // CurrentMiniHint is cleared when it is this one.
    ~CMiniHint() override;

    void Update(float) override {}
    const char* GetLogName() const override { return "CMiniHint"; }
    const std::string& GetText() const { return shownText; }

private:
    std::string shownText;
};

// The puzzle hint panel while one is shown, else null. Inventory places show
// no name bubbles while it is set.
extern CMiniHint* CurrentMiniHint;
