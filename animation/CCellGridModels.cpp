// The maker of the cell-grid model family: trees, leaves, faders and flex strips.
#include "animation/CCellTree.h"
#include "animation/CFlexSprite.h"
#include "animation/CSpriteFader.h"
#include "animation/CSpriteLeaf.h"
#include "animation/ModelFactory.h"

CHandle* MakeCellGridModel(const std::string& type, const std::string& name, CAnimator& owner)
{
    if (type == "cell_tree")
        return new CCellTree(&owner, name);
    if (type == "flex_sprite")
        return new CFlexSprite(&owner, name);
    if (type == "sprite_fader")
        return new CSpriteFader(&owner, name);
    if (type == "leaf")
        return new CSpriteLeaf(&owner, name);
    return nullptr;
}
