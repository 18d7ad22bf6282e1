#include "animation/CAnimFunction.h"
#include "animation/CAnimator.h"

CAnimFunction* CAnimator::CreateFunction(const std::string& type, const std::string& name, CAnimator& owner)
{
    if (type == "1d")
        return new CAnimFunction1D(&owner, name);
    if (type == "2d")
        return new CAnimFunction2D(&owner, name);
    return nullptr;
}

CAnimFunction* CAnimator::CreateFunction(int code, const std::string& name, CAnimator& owner)
{
    if (code == 1)
        return new CAnimFunction1D(&owner, name);
    if (code == 2)
        return new CAnimFunction2D(&owner, name);
    return nullptr;
}
