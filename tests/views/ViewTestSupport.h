#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/window/TCursorManager.h"
#include "scene/entities/CBaseEntity.h"
#include "tests/scene/SceneTestSupport.h"

// One element parsed from XML text, kept with its document.
struct TElement {
    explicit TElement(const std::string& xml)
    {
        ParseXml(xml, root);
        root.NextChild(&node);
    }
    TXmlNode& operator*() { return *node; }
    TXmlNode root{"file"};
    TXmlNode* node = nullptr;
};

// A string table of the given rows for the test's duration.
struct TTestStrings {
    TTestStrings(std::initializer_list<std::pair<const char*, const char*>> rows) : before(StringTable())
    {
        for (const auto& [key, text] : rows)
            table.Insert(key, text);
        SetStringTable(&table);
    }
    ~TTestStrings() { SetStringTable(before); }
    TStringTable table;
    TStringTable* before;
};

// A cursor manager knowing the modes a view chooses (animators without
// pictures: only the modes matter here).
struct TTestCursors {
    explicit TTestCursors(TSceneRig& rig)
    {
        rig.WriteAsset("cursors/plain.xml", R"(<ANIMATOR><ANIMATION name="default"/></ANIMATOR>)");
        CreateCursorManager();
        for (const char* mode : {"default", "apply", "hand", "lupa", "away", "six", "arrow_down"})
            CursorManager->RegisterCursor("cursors/plain.xml", mode);
        CursorManager->SetCursorMode("default");
    }
    ~TTestCursors() { DestroyCursorManager(); }
    std::string Mode() const { return CursorManager->GetCursorMode(); }
};

// A scene object for order tests: a level, a sub-level and a shared log of
// what happened to it ("draw a", "update a").
class TLogEntity : public CBaseEntity {
public:
    TLogEntity(const std::string& entityId, int level, std::vector<std::string>& log, int subLevel = 0)
        : level(level), subLevel(subLevel), log(log)
    {
        id = entityId;
    }
    bool OnClick(int, int) override { return false; }
    void Update(float) override { log.push_back("update " + id); }
    void Draw() override { log.push_back("draw " + id); }
    int GetLevel() override { return level; }
    int GetSubLevel() override { return subLevel; }

    int level, subLevel;
    std::vector<std::string>& log;
};

// The lines of the rig's event log that start with a prefix ("talk ", "cursor ").
inline std::vector<std::string> LinesOf(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}
