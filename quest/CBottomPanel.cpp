#include "quest/CBottomPanel.h"

bool CBottomPanel::OnMouseDown(int, int) { return false; }

bool CBottomPanel::OnMouseUp(int, int) { return false; }

bool CBottomPanel::OnMouseMove(int, int) { return false; }
