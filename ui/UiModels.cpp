/*
 * Lets the animator's factory build a video model by type name; for other types the maker returns
 * null.
 */
#include "ui/UiModels.h"

#include "animation/ModelFactory.h"
#include "ui/video/Video.h"

namespace {
CHandle* MakeUiModel(const std::string& type, const std::string& name, CAnimator& owner)
{
    if (type == "video")
        return new Video(&owner, name);
    return nullptr;
}
} // namespace

void InstallUiModels() { AddExternalModelMaker(MakeUiModel); }
