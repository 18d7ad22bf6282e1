/*
 * Holds the one shared SSoundLevels, created with its defaults on first use.
 */
#include "engine/data/SSoundLevels.h"

SSoundLevels& SoundLevels()
{
    static SSoundLevels levels;
    return levels;
}
