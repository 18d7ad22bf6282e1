#pragma once
#include "scene/entities/CEntity.h"

// The entity most puzzle pieces derive from: a CEntity whose save leaves the
// visual out (the puzzle places its pieces itself). It answers the class test
// as CEntity.
class CMiniGameEntity : public CEntity {
public:
    using CEntity::CEntity;

    // The id, every value and the script; no VISUAL.
    void Save(TXmlNode& element) override;
};
