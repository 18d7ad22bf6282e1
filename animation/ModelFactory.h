#pragma once
#include <string>
#include <vector>

class CAnimator;
class CHandle;

// Models of later folders (scene objects such as fog, particle systems and
// dynamic objects; the video window's model) are made by those folders: each
// installs its maker here at start-up (the scene folder through
// InstallSceneModels, the user interface through InstallUiModels). A maker
// answers null for types it does not make.
using TExternalModelMaker = CHandle* (*)(const std::string& type, const std::string& name, CAnimator& owner);
void AddExternalModelMaker(TExternalModelMaker maker);
void RemoveExternalModelMaker(TExternalModelMaker maker);

// Every model type name, in the order CreateModel tests them.
std::vector<std::string> ModelTypeNames();

// Makers of the model families that live in files of their own. Each answers
// null for a type name it does not make.
CHandle* MakeCommonHandleModel(const std::string& type, const std::string& name, CAnimator& owner); // CCommonHandles.cpp
CHandle* MakeSkyModel(const std::string& type, const std::string& name, CAnimator& owner);          // CSkyModels.cpp
CHandle* MakeInsectModel(const std::string& type, const std::string& name, CAnimator& owner);       // CInsect.cpp
CHandle* MakeCellGridModel(const std::string& type, const std::string& name, CAnimator& owner);     // CCellGridModels.cpp
CHandle* MakeSpriteProgressModel(const std::string& type, const std::string& name, CAnimator& owner); // CSpriteProgress.cpp
