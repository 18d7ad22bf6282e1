// The game scene's close-ups: the view faders among its children.
#include "quest/CQuest.h"
#include "ui/dialogs/TViewFader.h"
#include "views/CView.h"

CView* CQuest::GetPopupView() const { return SafeCast<CView>(FindPopupView(*this)); }
