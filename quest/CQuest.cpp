#include "quest/CQuest.h"

CQuest* CurrentQuest = nullptr;
