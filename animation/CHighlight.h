#pragma once
#include <memory>
#include <vector>

#include "engine/render/TTexture.h"
#include "engine/util/TSafePointer.h"

class TVertexBuffer;

// One piece of geometry a glow draws: the owner's vertex buffer (not owned) and
// a copy of the owner's texture pointer.
struct THighlightItem {
    THighlightItem(const TSafePointer<TTexture*>& texture, TVertexBuffer* vertexBuffer, int drawMode,
                   int vertexCount);

    TSafePointer<TTexture*> texture;
    TVertexBuffer* vertexBuffer;
    int vertexCount;
    // 0 triangle list, 1 triangle strip.
    int drawMode;
};

// A glow over one or more pictures: their geometry drawn again, additively, at
// a level that fades in, fades out or pulses. Created, updated and deleted by
// its owner (an entity, a mesh object, a puzzle); drawn by the models it is
// attached to, which hold it weakly. Owners that free or replace a vertex
// buffer remove it first with RemoveGeometry (sprite models do so as they die).
class CHighlight {
public:
    CHighlight(float maxLevel, float fadeInTime, float fadeOutTime);
    ~CHighlight();
    CHighlight(const CHighlight&) = delete;
    CHighlight& operator=(const CHighlight&) = delete;

    void AddGeometry(const TSafePointer<TTexture*>& texture, TVertexBuffer* vertexBuffer, int drawMode,
                     int vertexCount);
    // Forgets every item drawn from that buffer.
    void RemoveGeometry(const TVertexBuffer* vertexBuffer);
    void SetLit(bool on);
    void SetPulse(bool on);
    void Update(float dt);
    void Render();

    TSafeRegistry& GetSafeRegistry() { return registry; }

    std::vector<std::unique_ptr<THighlightItem>> items;
    bool visible = false;
    float glowLevel = 0;
    bool fadingOut = false;
    bool fadingIn = false;
    bool pulse = false;
    float fadeInTime;
    float fadeOutTime;
    float maxLevel;
    float speed = 1;
    float minLevel = 0;

private:
    void UpdatePulse(float dt);
    void UpdateOnce(float dt);

    TSafePointerInterface<CHighlight*> registry;
};
