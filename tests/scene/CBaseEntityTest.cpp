/*
 * Checks what every entity inherits from the base: searching its script text, calling script hooks
 * and deciding whether it is persistent. TBareEntity fills in only the required overrides, so the
 * answers come from the base.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/script/TMScript.h"
#include "scene/entities/CBaseEntity.h"
#include "tests/support/TNullQuest.h"

namespace {

// The smallest kind: the base's own script call and values.
class TBareEntity : public CBaseEntity {
public:
    explicit TBareEntity(const std::string& text = "")
    {
        id = "bare";
        if (!text.empty()) {
            scriptText = std::make_unique<std::string>(text);
            // The script is built on a pointer into the stored text, so the text has to exist
            // first.
            script = std::make_unique<TMScript<IQuest>>(CurrentQuest, scriptText->c_str(), 1);
        }
    }
    ~TBareEntity() override
    {
        // Released in the reverse order, so the script never outlives the text it points into.
        script.reset();
        scriptText.reset();
    }
    bool OnClick(int, int) override { return false; }
    void Update(float) override {}
    int GetLevel() override { return 1000; }
    int GetSubLevel() override { return 0; }
};

}  // namespace

TEST(CBaseEntity, FindInScriptAnswersForMissingEmptyAndPresentTexts)
{
    TBareEntity none;
    // An empty search tells the two cases apart: 1 without a script, -1 with one.
    EXPECT_EQ(none.FindInScript(""), 1);
    EXPECT_EQ(none.FindInScript("Pick"), -1);
    TBareEntity some("function Pick() return 'true' end");
    EXPECT_EQ(some.FindInScript(""), -1);
    // Positions count from 0, and "function " takes up the first nine characters.
    EXPECT_EQ(some.FindInScript("Pick"), 9);
    EXPECT_EQ(some.FindInScript("Apply"), -1);
    EXPECT_TRUE(some.IsKindOf(CBaseEntity::ClassId()));
}

TEST(CBaseEntity, BaseCallClearsTheFirstTwoProbeRecordsAndRunsOnlyDefinedHooks)
{
    TNullQuest quest;
    TBareEntity e("function Pick(a, b) return (a or '') .. (b or '') end function Apply(x) return 'true' end");
    quest.probeLocation = quest.probePopup = quest.probeTaken = quest.probeCaught = "set";
    // The hook is not defined, so the call fails, yet the two records are cleared all the same.
    EXPECT_FALSE(e.CallScript("OnComplete", "", ""));
    EXPECT_EQ(quest.probeLocation, "");
    EXPECT_EQ(quest.probePopup, "");
    EXPECT_EQ(quest.probeTaken, "set");
    EXPECT_EQ(quest.probeCaught, "set");
    // An empty first argument with a non-empty second passes the second alone: "b".."" is not "true".
    EXPECT_FALSE(e.CallScript("Pick", "", "tr"));
    // The hook joins its arguments to "true", which shows that both arrive in order and that this
    // text means success.
    EXPECT_TRUE(e.CallScript("Pick", "tr", "ue"));
    LastApplyTarget.clear();
    EXPECT_TRUE(e.CallScript("Apply", "key", ""));
    EXPECT_EQ(LastApplyTarget, "bare");
    EXPECT_FALSE(quest.scriptEntity);  // only CEntity's call names the current script entity
}

TEST(CBaseEntity, TransientModeAtConstructionDecidesPersistence)
{
    TransientEntityMode = true;
    TBareEntity passing;
    // The switch is global, so it is turned off again before the next entity. The first entity
    // keeps what it read when it was constructed.
    TransientEntityMode = false;
    TBareEntity kept;
    EXPECT_FALSE(passing.persistent);
    EXPECT_TRUE(kept.persistent);
}
