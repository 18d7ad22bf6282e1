#pragma once

// The current player's sound settings as the profile store caches them: every
// volume that reaches the device is scaled by them. The profile store writes
// them; the sounds read them.
struct SSoundLevels {
    bool mute = false;
    float sound = 1.0f;  // effects, ambient loops
    float music = 1.0f;  // music tracks and loop sounds
};
SSoundLevels& SoundLevels();
