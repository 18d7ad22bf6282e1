#pragma once
#include <string>
#include <vector>

class CAnimator;
class CHandle;

// Models of later folders (scene objects such as fog, particle systems and
// dynamic objects; the video window's model) are made by those folders: each
// installs its maker here at start-up (the scene folder through
// InstallSceneModels). A maker answers null for types it does not make.
using TExternalModelMaker = CHandle* (*)(const std::string& type, const std::string& name, CAnimator& owner);
void AddExternalModelMaker(TExternalModelMaker maker);
void RemoveExternalModelMaker(TExternalModelMaker maker);

// Every model type name, in the order CreateModel tests them.
std::vector<std::string> ModelTypeNames();
