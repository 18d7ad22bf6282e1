// Placeholder maker: the models of this family are not built yet.
#include "animation/ModelFactory.h"

CHandle* MakeCellGridModel(const std::string&, const std::string&, CAnimator&)
{
    return nullptr;
}
