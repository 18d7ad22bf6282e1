#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TClassId.h"
#include "engine/util/TMath.h"

class CAnimator;
class SBinary;
class TXmlNode;

// A timed event of an animation: at its time (and every cycle time after it,
// when it cycles) it executes its items in order against the firing animator.
// Owned by its animation; it owns its items.
class CAnimEvent {
public:
    // One action of an event.
    class CEventItem {
        QM_ROOT_CLASS(CEventItem)
    public:
        explicit CEventItem(const std::string& id) : name(id) {}
        virtual ~CEventItem() = default;
        virtual void Execute(CAnimator& animator) = 0;

        std::string name;
    };

    // Sets a float handle to a number, or to another handle's value at firing time.
    class CSetValue : public CEventItem {
        QM_CLASS(CSetValue, CEventItem)
    public:
        using CEventItem::CEventItem;
        void Execute(CAnimator& animator) override;
        void SetValue(float v) { value = v; }
        void SetSourcePath(const std::string& path) { sourcePath = path; }

        float value = 0;
        std::string handlePath;
        std::string sourcePath;
    };

    // Sets a vector handle to (x, y), or to another vector handle's value.
    class CSetValue2d : public CEventItem {
        QM_CLASS(CSetValue2d, CEventItem)
    public:
        using CEventItem::CEventItem;
        void Execute(CAnimator& animator) override;
        void SetValue(const TVec2& v) { x = v.x; y = v.y; }
        void SetSourcePath(const std::string& path) { sourcePath = path; }

        float x = 0, y = 0;
        std::string handlePath;
        std::string sourcePath;
    };

    // Starts an animation (made current unless noSet).
    class CSetAnimation : public CEventItem {
        QM_CLASS(CSetAnimation, CEventItem)
    public:
        using CEventItem::CEventItem;
        void Execute(CAnimator& animator) override;

        std::string animationName;
        bool noSet = false;
    };

    // Releases a handle from every function and link that drives it.
    class CUnhandle : public CEventItem {
    public:
        using CEventItem::CEventItem;
        void Execute(CAnimator& animator) override;

        std::string handlePath;
    };

    // Ends the current animation's playing state; it stays current.
    class CDeactivate_Anim : public CEventItem {
    public:
        using CEventItem::CEventItem;
        void Execute(CAnimator& animator) override;
    };

    // Moves a model to the front or the back of the drawing order.
    class CPushFrontBackModel : public CEventItem {
        QM_CLASS(CPushFrontBackModel, CEventItem)
    public:
        using CEventItem::CEventItem;
        void Execute(CAnimator& animator) override;

        std::string modelName;
        bool front = false;
    };

    CAnimEvent() = default;
    virtual ~CAnimEvent() = default;
    CAnimEvent(const CAnimEvent&) = delete;
    CAnimEvent& operator=(const CAnimEvent&) = delete;

    void LoadXml(TXmlNode& node);
    // False when the record runs past the end of the buffer (what was read stays).
    bool LoadBinary(SBinary& in);

    void Execute(CAnimator& animator);
    std::string GetName() const { return name; }

    CSetValue* AddSetValue(const std::string& handlePath, float value, const std::string& id);
    CSetValue* AddSetValueFrom(const std::string& handlePath, const std::string& sourcePath, const std::string& id);
    CSetValue2d* AddSetValue2d(const std::string& handlePath, const std::string& id, float x, float y);
    CSetValue2d* AddSetValue2dFrom(const std::string& handlePath, const std::string& sourcePath, const std::string& id);
    CSetAnimation* AddSetAnimation(const std::string& animationName, bool noSet, const std::string& id);
    CUnhandle* AddUnhandle(const std::string& handlePath);
    CDeactivate_Anim* AddDeactivate();
    CPushFrontBackModel* AddPushModel(const std::string& modelName, bool front, const std::string& id);

    CEventItem* FindItem(const std::string& id);
    CSetValue* FindSetValue(const std::string& id) { return SafeCast<CSetValue>(FindItem(id)); }
    CSetValue2d* FindSetValue2d(const std::string& id) { return SafeCast<CSetValue2d>(FindItem(id)); }
    CSetAnimation* FindSetAnimation(const std::string& id) { return SafeCast<CSetAnimation>(FindItem(id)); }

    // A cycling event moves on by its cycle time when it fires. A cycle time of 0
    // or less would fire without end, so such an event fires once like any other.
    bool Repeats() const { return cycle && cycleTime > 0; }

    float time = 0;
    float cycleTime = 0;
    bool cycle = false;
    std::vector<std::unique_ptr<CEventItem>> items;
    std::string name;
    bool done = false;

private:
    template <class T>
    T* Append(std::unique_ptr<T> item)
    {
        T* raw = item.get();
        items.push_back(std::move(item));
        return raw;
    }
};
