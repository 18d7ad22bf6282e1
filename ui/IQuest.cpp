/*
 * Defines the one shared CurrentQuest pointer, which starts out null.
 */
#include "ui/IQuest.h"

IQuest* CurrentQuest = nullptr;
