#pragma once
#include "engine/audio/CMusicPlayer.h"

// The music player's view of the current player's profile section: the
// current music name and the saved loop sounds live there.
class TMusicProfile : public IMusicProfile {
public:
    void SetString(const std::string& key, const std::string& value) override;
    bool GetBinary(const std::string& key, std::vector<uint8_t>& bytes) override;
    void SetBinary(const std::string& key, const std::vector<uint8_t>& bytes) override;
};
