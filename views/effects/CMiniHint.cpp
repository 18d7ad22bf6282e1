#include "views/effects/CMiniHint.h"

CMiniHint* CurrentMiniHint = nullptr;

CMiniHint::CMiniHint(const std::string& text) : shownText(text) { CurrentMiniHint = this; }

CMiniHint::~CMiniHint()
{
    if (CurrentMiniHint == this)
        CurrentMiniHint = nullptr;
}
