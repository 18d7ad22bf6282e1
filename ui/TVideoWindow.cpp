/*
 * Holds the shared pointer to the open video window, null at start.
 */
#include "ui/TVideoWindow.h"

TVideoWindow* CurrentVideoWindow = nullptr;
