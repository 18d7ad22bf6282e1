#pragma once
#include "engine/app/IFrameRenderer.h"

// The frame renderer over the render context: its device presents and clears,
// a lost device is reset in the current mode, and a display change hands the
// new canvas mapping and screen size to the context.
class TContextFrameRenderer : public IFrameRenderer {
public:
    bool Present() override;
    void RecoverDevice() override;
    void ClearFrame() override;
    void OnDisplayChanged() override;
    void OnScreenLost() override;
};
