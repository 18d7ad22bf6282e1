/*
 * Treats no window as a popup: both functions ignore their argument.
 */
#include "quest/QuestPopups.h"

CView* PopupViewOf(TWindow*) { return nullptr; }

void ClosePopup(TWindow*) {}
