// The factories of animator files: models by type name or binary code, and
// keyframe functions by type name or code.
#include "animation/ModelFactory.h"

#include <algorithm>

#include "animation/AnimatorFormat.h"
#include "animation/CAnimFunction.h"
#include "animation/CAnimModel.h"
#include "animation/CAnimator.h"
#include "animation/CCamera.h"
#include "animation/CCellSpriteModel.h"
#include "animation/CHogSpriteModel.h"
#include "animation/CSoundModel.h"
#include "animation/CSpriteAnimModel.h"
#include "animation/CTalkBubble.h"
#include "engine/text/CText.h"
#include "engine/util/Log.h"

namespace {
using TModelMaker = CHandle* (*)(const std::string& name, CAnimator& owner);

// The makers installed by later folders; the named global of this seam.
std::vector<TExternalModelMaker>& ExternalMakers()
{
    // Constructed on the first call, so a maker can be added even while the globals of other files
    // are still being initialised.
    static std::vector<TExternalModelMaker> makers;
    return makers;
}

// Asks the makers in the order they were added and takes the first model that is not null, so of
// two makers for one type the earlier one wins. The loop walks the shared list itself: a maker
// must not add or remove makers while it is being asked.
CHandle* MakeExternal(const std::string& type, const std::string& name, CAnimator& owner)
{
    for (TExternalModelMaker maker : ExternalMakers())
        if (CHandle* model = maker(type, name, owner))
            return model;
    LogErrorOnce("animator: no maker is installed for models of type \"%s\"", type.c_str());
    return nullptr;
}

CHandle* MakeSprite(const std::string& name, CAnimator& owner) { return new CSpriteAnimModel(&owner, name, true, false); }

CHandle* MakeAloner(const std::string& name, CAnimator& owner) { return new CSpriteAloner(&owner, name, true); }

template <class T>
CHandle* MakeOwned(const std::string& name, CAnimator& owner)
{
    return new T(&owner, name);
}

// The owner parameter is unnamed because these classes are constructed from the name alone; it
// stays in the signature so that the function fits TModelMaker.
template <class T>
CHandle* MakeNamed(const std::string& name, CAnimator&)
{
    return new T(name);
}

// One row of the type table. CreateModel looks at make, then family, then external, and stops at
// the first that is set, so a row should fill just one of them: "fog" sets external, "sky_cloud"
// sets family.
struct SModelType {
    const char* name;
    // Null: not made here (see external).
    TModelMaker make;
    // Made by a later folder through the external makers.
    bool external = false;
    // Made by a family maker of this folder that reads the type name.
    TExternalModelMaker family = nullptr;
};

// The order is the order of the tests; the first exact match decides.
const SModelType kModelTypes[] = {
    {"fog", nullptr, true},
    {"video", nullptr, true},
    {"insect_strekoza", nullptr, false, MakeInsectModel},
    {"aloner", MakeAloner},
    {"part_system", nullptr, true},
    {"sprite", MakeSprite},
    {"hog_sprite", MakeOwned<CHogSpriteModel>},
    {"sky_cloud", nullptr, false, MakeSkyModel},
    {"sky_layer", nullptr, false, MakeSkyModel},
    {"flash_light", nullptr, false, MakeSkyModel},
    {"sprite_line", MakeOwned<CLineSprite>},
    {"3dsprite", MakeSprite},
    {"cell_tree", nullptr, false, MakeCellGridModel},
    {"cell_sprite", MakeOwned<CCellSpriteModel>},
    {"flex_sprite", nullptr, false, MakeCellGridModel},
    {"sprite_fader", nullptr, false, MakeCellGridModel},
    {"back_sprite", MakeOwned<CBackSpriteAnimModel>},
    {"camera", MakeNamed<CCamera>},
    {"leaf", nullptr, false, MakeCellGridModel},
    {"sound", MakeOwned<CSoundModel>},
    {"dynamic_object", nullptr, true},
    {"talk_bubble", MakeOwned<CTalkBubble>},
    {"sprite_progress", nullptr, false, MakeSpriteProgressModel},
    {"text", MakeOwned<CText>},
    {"input_text", nullptr},
    {"f_comm_handle", nullptr, false, MakeCommonHandleModel},
    {"v2_comm_handle", nullptr, false, MakeCommonHandleModel},
    {"v2_sh_comm_handle", nullptr, false, MakeCommonHandleModel},
    {"v2_sh_mul_comm_handle", nullptr, false, MakeCommonHandleModel},
    {"v2_trans_comm_handle", nullptr, false, MakeCommonHandleModel},
    {"f_sh_comm_handle", nullptr, false, MakeCommonHandleModel},
    {"f_mul_comm_handle", nullptr, false, MakeCommonHandleModel},
    {"v2_mul_comm_handle", nullptr, false, MakeCommonHandleModel},
    {"vector", MakeNamed<CVectorAnimModel>},
    {"float", MakeNamed<CFloatAnimModel>},
};
} // namespace

// Adding a maker that is already listed changes nothing: it keeps its earlier place in the order,
// and a single removal is enough to take it out.
void AddExternalModelMaker(TExternalModelMaker maker)
{
    auto& makers = ExternalMakers();
    if (std::find(makers.begin(), makers.end(), maker) == makers.end())
        makers.push_back(maker);
}

// Removing a maker that was not added leaves the list as it was.
void RemoveExternalModelMaker(TExternalModelMaker maker)
{
    auto& makers = ExternalMakers();
    makers.erase(std::remove(makers.begin(), makers.end(), maker), makers.end());
}

// Being listed does not mean that a model can be made: "input_text" is included, and so are the
// types that depend on an installed external maker.
std::vector<std::string> ModelTypeNames()
{
    std::vector<std::string> names;
    for (const SModelType& t : kModelTypes)
        names.push_back(t.name);
    return names;
}

// Finds the row of the type and hands over to the maker it names. Null is an ordinary result that
// callers must handle: the type may be skipped on purpose, unknown, or declined by its maker.
CHandle* CAnimator::CreateModel(const std::string& type, const std::string& name, CAnimator& owner)
{
    // "input_text" names a model that is never made: its elements are skipped.
    if (type == "input_text")
        return nullptr;
    for (const SModelType& t : kModelTypes) {
        // type is a std::string, so this compares characters and not pointers; case counts, and
        // "Sprite" does not match "sprite".
        if (type != t.name)
            continue;
        if (t.make)
            return t.make(name, owner);
        // A family maker receives the type name as well, because several rows share it:
        // "sky_cloud", "sky_layer" and "flash_light" all arrive at MakeSkyModel.
        if (t.family) {
            if (CHandle* model = t.family(type, name, owner))
                return model;
            LogErrorOnce("animator: models of type \"%s\" are not available in this build", type.c_str());
            return nullptr;
        }
        if (t.external)
            return MakeExternal(type, name, owner);
        LogErrorOnce("animator: models of type \"%s\" are not available in this build", type.c_str());
        return nullptr;
    }
    // Reached only when no row matched, since a matching row returns from inside the loop.
    LogError("animator: unknown model type \"%s\" (model \"%s\") skipped", type.c_str(), name.c_str());
    return nullptr;
}

// Translates the code into a type name and goes through CreateModel, so both routes build the same
// class. A dynamic object therefore still needs its external maker installed.
CHandle* CAnimator::CreateBinaryModel(int code, const std::string& name, CAnimator& owner)
{
    switch (code) {
    case ban::kModelSprite:
        return CreateModel("sprite", name, owner);
    case ban::kModelText:
        return CreateModel("text", name, owner);
    case ban::kModelDynamicObject:
        return CreateModel("dynamic_object", name, owner);
    // An unknown code gives null without a log line, unlike an unknown type name.
    default:
        return nullptr;
    }
}

CAnimFunction* CAnimator::CreateFunction(const std::string& type, const std::string& name, CAnimator& owner)
{
    if (type == "1d")
        return new CAnimFunction1D(&owner, name);
    if (type == "2d")
        return new CAnimFunction2D(&owner, name);
    return nullptr;
}

// Codes 1 and 2 stand for the "1d" and "2d" of the overload above; a new function class has to be
// added to both.
CAnimFunction* CAnimator::CreateFunction(int code, const std::string& name, CAnimator& owner)
{
    if (code == 1)
        return new CAnimFunction1D(&owner, name);
    if (code == 2)
        return new CAnimFunction2D(&owner, name);
    return nullptr;
}
