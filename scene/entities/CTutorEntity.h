#pragma once
#include <string>

// The tutorial's invisible entity. Until the tutorial exists only the question
// every clickable entity asks is here.
class CTutorEntity {
public:
    // True while a tutorial window is open and its tutor entity's value for id
    // is "blocked". No tutorial window can be open yet: always false.
    static bool IsBlocked(const std::string& id);
};
