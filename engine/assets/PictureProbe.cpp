/*
 * Looks on disk first and then in the archives' index; without an asset manager only loose files
 * count.
 */
#include "engine/assets/PictureProbe.h"

#include <sys/stat.h>

#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetManager.h"

bool PictureExists(const std::string& path)
{
    struct stat info {};
    // A folder of that name is no picture.
    if (stat(ResolveAssetPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return true;
    TAssetManager* manager = AssetManager();
    return manager && manager->Archives().FindEntry(ToIndexKey(path)) != nullptr;
}
