/*
 * Writes the entity through SaveWithoutVisual and then flushes its element.
 */
#include "scene/entities/CMiniGameEntity.h"

#include "engine/data/TXmlNode.h"

void CMiniGameEntity::Save(TXmlNode& element)
{
    SaveWithoutVisual(element);
    element.Flush();
}
