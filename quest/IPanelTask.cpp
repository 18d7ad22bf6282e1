/*
 * Defines the destructor where CAnimator is complete, as deleting it requires.
 */
#include "quest/IPanelTask.h"

#include "animation/CAnimator.h"

IPanelTask::IPanelTask() = default;

IPanelTask::~IPanelTask() = default;
