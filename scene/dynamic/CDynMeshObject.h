#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/IRenderDevice.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/dynamic/DynFormat.h"
#include "scene/dynamic/TDynFrameCursor.h"

class CDynamicObject;
class TTexture;
class TVertexBuffer;

// One named mesh of a dynamic object: textured triangles whose vertices move
// from frame to frame. It keeps the drawn vertices (three per face, already
// placed on the canvas by its transform) in a vertex buffer. Owned by its
// dynamic object.
class CDynMeshObject {
public:
    // Takes the object's stored data (vertices, faces, frames).
    CDynMeshObject(CDynamicObject* owner, SDynObjectData&& data);
    ~CDynMeshObject();
    CDynMeshObject(const CDynMeshObject&) = delete;
    CDynMeshObject& operator=(const CDynMeshObject&) = delete;

    std::string GetName() const { return name; }

    // Takes angle, scale and transparency from the owner's handles, builds the
    // transform and the vertex buffer from the base vertices (opaque white)
    // and stands on the first frame.
    void Build();
    // The transform from the angle and scale copies and the given position.
    void RebuildTransform(const TVec2& pos);

    // Playback: the animation's frame range; one step (the current frame is
    // written first unless interpolating); drawn vertices between the
    // current and the next frame at fraction f (nothing when they are one).
    void Play(int32_t first, int32_t last);
    void Step(bool loop);
    void Interpolate(float f);

    void Render();
    // The first face (in id order) whose drawn triangle holds the point, mapped
    // to the texture: hit when the texel there is opaque and the triangle's
    // first vertex is not fully transparent.
    bool HitTest(const TPoint& point);
    // A hit point inside the drawn bounding box, (−1, −1) after 50 misses.
    TVec2 RandomPoint();
    // The drawn vertices (faces × 3 of them) and the texture.
    void GetGeometry(const SVertex*& vertices, int& count, TSafePointer<TTexture*>& tex) const;
    int GetFaceCount() const { return static_cast<int>(faces.size()); }
    // Alpha of the first drawn vertex (0 without faces).
    int FirstAlpha() const;
    TVertexBuffer* GetVertexBuffer() const { return vertexBuffer.get(); }
    const SVertex* GetDrawn() const;

    int32_t materialId;
    std::string name;
    float x, y, z;
    CDynamicObject* owner;
    TSafePointer<TTexture*> texture;
    CDynFrame baseFrame;
    std::vector<CDynFace> faces;
    std::vector<CDynFrame> frames;
    std::vector<int32_t> frameNumbers;
    TMatrix4 transform;
    TDynFrameCursor cursor;
    float angle = 0, scale = 1, transparency = 1;
    float lastTransparency = 1.0f;
    bool interpolate = false;
    bool visible = true;
    bool reverse = false;

private:
    // Corner position of a vertex: transform × (vertex − centre).
    TVec2 Place(const CDynVertex& v) const;
    void WriteFrame(const CDynFrame& frame);
    void ApplyTransparency();
    void TakeMaterialTexture();

    std::unique_ptr<TVertexBuffer> vertexBuffer;
};
