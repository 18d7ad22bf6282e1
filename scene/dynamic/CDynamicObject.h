#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimModel.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

class CDynEffect;
class CDynEvent;
class CDynMaterial;
class CDynMeshObject;
class CHighlight;
class ICallBack;
class TTexture;
struct SDynFile;

// One named frame range of a dynamic object (end included).
struct CDynAnimation {
    int32_t start = 0, end = 0;
    // The animation that StartAnimation with an empty name moves on to.
    std::string next;
    std::string name;
    bool loop = false;
    // Lets a looping animation run out at its end (StopLoop).
    bool stopLoop = false;
};

// A keyframed, textured 2D mesh animation as an animator model
// ("dynamic_object", binary model code 3): named mesh objects whose vertices
// move from frame to frame, named frame ranges, materials with per-frame
// transparency, frame events that drive particle and sound effects. Loaded from
// a ".dyn" file or its DYNAMIC twin; owned by its animator.
class CDynamicObject : public CSpriteTransformModel {
    QM_CLASS(CDynamicObject, CSpriteTransformModel)
public:
    CDynamicObject(CAnimator* owner, const std::string& name);
    ~CDynamicObject() override;

    // The model record of a binary animator file (it reads exactly its bytes).
    void LoadBinary(SBinary& in) override;
    // The model attributes of an animator description.
    void LoadXml(TXmlNode& node) override;
    void Render() override;
    void Update(float dt) override;

    // Loading. False, with one line on standard error, when the file is
    // missing or damaged; the object is then left empty.
    bool LoadDyn(const std::string& path);
    bool LoadDynXml(const std::string& name);
    // The same from bytes already read (a ".dyn" body; the path names the
    // special files) and from a description tree already loaded.
    bool LoadDynData(const uint8_t* data, uint32_t size, const std::string& path);
    bool LoadDynTree(TXmlNode& root, const std::string& name);

    // Playback. Names the object does not have are reported once and ignored
    // (PlayAnimation then answers false).
    bool PlayAnimation(const std::string& name);
    void StartAnimation(const std::string& name, bool hold);
    void FinishAnimation();
    bool IsAtEnd() const;
    bool CheckPlaying();
    void StopLoop();
    void SetReverse(bool flag);
    void SetAnimSpeed(int ms);
    void FadeOut(float speed, float target);
    void FadeIn(float speed, float target);

    // Mesh objects and effects.
    void HideObject(const std::string& objectName);
    void ShowObject(const std::string& objectName);
    // The first of that name in drawing order, or null.
    CDynMeshObject* FindObject(const std::string& objectName) const;
    // The first of that name in the file's order (while loading), or null.
    CDynMeshObject* FindObjectInFileOrder(const std::string& objectName) const;
    CDynEffect* GetEffect(const std::string& effectName) const;
    CDynMaterial* FindMaterial(int32_t id) const;
    const CDynAnimation* FindAnimation(const std::string& animName) const;
    // Called after each mesh object is drawn, with that object; owned from now on.
    void SetController(ICallBack* callback);

    // Drawing and geometry.
    void RenderObject(const std::string& objectName);
    // Draws the object (or the mesh objects of one name) into the shared
    // render texture "buffer", moved so its bounds start at (0, 0).
    void RenderToBuffer(TSafePointer<TTexture*>& out, TRect& rect, TVec2& centre, const std::string& objectName);
    // Bounds of the drawn vertices of the mesh objects of that name (all for
    // ""); (0, 0, 0, 0) when no vertex counts.
    TRect GetBounds(const std::string& objectName, bool skipTransparent) const;
    void GetVisibleCenter(TVec2& out) const;
    bool HitTest(const TPoint& point);
    // Attaches a glow once (not owned); it draws every mesh object again.
    void AttachHighlight(CHighlight* h);
    void FadeOutSounds();

    const std::vector<std::unique_ptr<CDynMeshObject>>& GetMeshObjects() const { return meshObjects; }
    const CDynAnimation* GetCurrentAnimation() const { return currentAnimation; }
    // Start of the current animation plus the frame counter.
    int64_t GetCurrentFrame() const;

    int32_t firstFrame = 0, lastFrame = 0;
    int32_t ticksPerFrame = 160;
    float centerX = 0, centerY = 0;
    bool eventsEnabled = true;
    float frameTimer = 0;
    std::vector<std::unique_ptr<CDynEvent>> events;
    std::map<std::string, std::unique_ptr<CDynEffect>> effects;
    std::map<std::string, CDynAnimation> animations;
    std::map<int32_t, std::unique_ptr<CDynMaterial>> materials;
    // In drawing order (ascending z, file order among equals).
    std::vector<std::unique_ptr<CDynMeshObject>> meshObjects;
    bool interpolate = false;
    // Milliseconds per frame ("anim_speed").
    int32_t frameTime = 33;
    bool reverse = false;
    TSafePointer<CHighlight*> highlight;
    // The material flip of one special file: ids 0, 1, 2 in turn every 0.1 s.
    float flipTimer = 0;
    bool flipMode = false;
    int32_t flipIndex = 0;
    bool fadingOut = false, fadingIn = false;
    float fadeTarget = 0;
    float fadeSpeed = 1.0f;
    std::unique_ptr<ICallBack> controller;
    // Frames played since the animation started (down when reversed); wider
    // than a frame number so that no range of numbers can overflow it.
    int64_t frameCounter = 0;
    int64_t frameSpan = 0;
    CDynAnimation* currentAnimation = nullptr;

private:
    // Builds the object from a parsed file; binary files bring the "#" hiding,
    // their initial animation, effects and events.
    void Install(SDynFile& file, bool binary, bool allLoop);
    void InstallRecords(SDynFile& file);
    void ClearContent();
    void LoadScript(const std::string& script);
    void RebuildTransforms();
    // The frame time in seconds; at least a millisecond, so a step always
    // uses up time.
    float StepSeconds() const;
    void UpdateFlip(float dt);
    void UpdateFade(float dt);
    void TrackTransform();
    void AdvanceFrames(float dt);
    void FireEvents();

    // Mesh objects in file order, for effects that name one while loading.
    std::vector<CDynMeshObject*> fileOrder;
};
