/*
 * Reports a departed piece through the once-only error log, naming view and id.
 */
#include "views/TPiece.h"

#include "engine/util/Log.h"

void SayPieceGone(const IView& view, const std::string& id)
{
    LogErrorOnce("puzzle %s: piece %s has left the view and is passed over", view.GetName().c_str(), id.c_str());
}
