#pragma once
#include <string>

class CQuest;

// What the script function SetAnimation(id, animation) does, for code that
// drives a hidden-object scene without a script: nothing in probe mode; the
// entity of a view plays the animation and keeps it as its value "animation";
// a hidden-object item is then marked found.
void SetEntityAnimation(CQuest& quest, const std::string& id, const std::string& animation);
