#pragma once
#include <memory>
#include <set>
#include <string>

#include "engine/data/NumberRead.h"
#include "engine/script/TMScript.h"
#include "quest/IPanelTask.h"

class IQuest;
class CStaticPanel;
class TXmlNode;

// A task line of the hidden-object panel's task area: drawn by its own
// animator (its "show" and "hide" animations), built from a copy of its
// description element and, when the element brings a script, judging the
// items collected for it. Owned by the task area (a slot or the reserve).
class IVisualTask : public IPanelTask {
    QM_CLASS(IVisualTask, IPanelTask)
public:
    // A copy of the element is kept; the animator is made by the task kinds.
    explicit IVisualTask(TXmlNode& element);
    ~IVisualTask() override;

    TVec2 GetSize() override { return TVec2(width, height); }
    // The animator's "pos.h" takes the centre of the task's extent.
    void SetPos(int x, int y) override;
    void Update(float dt) override;
    void Draw() override;
    bool HitTest(int x, int y) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // The stored element again; the kinds write their state instead.
    void Save(TXmlNode& node) override;
    bool IsEmpty() override { return false; }
    bool IsAnimating() override;
    void Show() override;
    void Hide() override;
    // Not yet complete.
    bool IsActive() override { return !hidden; }
    bool Matches(const std::string& itemName) override { return names.count(itemName) != 0; }

    // The script's OnCheck with whatever arguments are queued; "true" completes the task.
    void RunOnCheck();

    bool IsHidden() const { return hidden; }
    bool WasShown() const { return shown; }
    TXmlNode* GetDescription() const { return description.get(); }

protected:
    // The quest whose functions the task's script may call (the scene's, else CurrentQuest).
    IQuest* ScriptQuest() const;
    // Makes the script object on the stored script text.
    void CreateScript();
    // The script's answer to OnCheck(arg); "" without a script defining OnCheck.
    std::string CallOnCheck(const std::string* arg);

    CStaticPanel* ownerArea = nullptr;
    bool hidden = false;
    bool shown = false;
    float width = 0;
    float height = 0;
    // Declared before the script: the script's text pointer goes into it.
    std::string scriptText;
    std::unique_ptr<TMScript<IQuest>> script;
    std::set<std::string> names;
    std::unique_ptr<TXmlNode> description;
};

// A whole number from an attribute of a task's element, held within the range
// (ReadWhole, the element's tag naming the line).
int TaskNumber(TXmlNode& element, const char* attribute, SNumberRange range);
