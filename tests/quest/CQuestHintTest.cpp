// The hint button's search on the game's own data: the order of its tries
// and what each leaves on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "quest/CBottomPanel.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/screens/MenuTestEnv.h"
#include "views/CMiniGame.h"
#include "views/CView.h"
#include "views/effects/CHintEffect.h"
#include "views/effects/CMiniFinish.h"

namespace {

struct THintRig {
    THintRig()
    {
        ProfileStore()->AddUser("ann");
        ProfileStore()->SetCurrentUser("ann");
        quest = std::make_unique<CQuest>();
    }
    ~THintRig() { quest.reset(); }

    // Defines the views of the text; the first becomes the current view, built
    // by the view factory like the quest's own.
    CView* Load(const std::string& text)
    {
        TXmlNode root("file");
        ParseXml(text, root);
        TXmlNode* element = nullptr;
        TXmlNode* first = nullptr;
        while (root.NextChild(&element)) {
            quest->AddViewDef(element->GetAttribute("name"), *element);
            if (!first)
                first = quest->FindViewDef(element->GetAttribute("name"));
        }
        CView* view = quest->CreateView(*first);
        quest->SetCurrentView(view);
        return view;
    }
    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(env.log.begin(), env.log.end(), line));
    }
    // The searches ran: something got a sparkle, or the way to work was looked for.
    bool Searched()
    {
        for (const std::string& line : env.log)
            if (line.rfind("hint next place: ", 0) == 0)
                return true;
        return !Sparkles().empty();
    }
    std::vector<CHintEffect*> Sparkles()
    {
        std::vector<CHintEffect*> found;
        TEffectList& effects = quest->GetEffects();
        for (int i = 0; i < effects.Count(); ++i)
            if (auto* hint = SafeCast<CHintEffect>(effects.At(i)))
                found.push_back(hint);
        return found;
    }

    TMenuTestEnv env;
    std::unique_ptr<CQuest> quest;
};

const char* const kPickable = R"(<ENTITY id="flower"><SCRIPT><![CDATA[function Pick() return 'true' end]]></SCRIPT></ENTITY>)";

} // namespace

TEST(CQuestHint, AStartedPuzzleIsSkippedAndFinishedWhileNoCompletionPlays)
{
    THintRig rig;
    auto* puzzle = SafeCast<CMiniGame>(rig.Load(std::string(R"(<MINI name="box" type="child">)") + kPickable + "</MINI>"));
    ASSERT_NE(puzzle, nullptr);
    rig.quest->InitMiniGame("box");
    rig.quest->ShowHint();
    EXPECT_EQ(rig.Count("hint skip the puzzle box"), 1);
    EXPECT_NE(CurrentMiniFinish, nullptr);
    EXPECT_TRUE(rig.Sparkles().empty());
    EXPECT_FALSE(rig.Searched());
    // While the completion plays the same view is searched like any other.
    rig.quest->ShowHint();
    EXPECT_EQ(rig.Count("hint skip the puzzle box"), 1);
    EXPECT_TRUE(rig.Searched());
    EXPECT_FALSE(rig.quest->probeMode);
}

TEST(CQuestHint, AStartedClockOrVaultGetsNoHintAtAll)
{
    struct {
        const char* tag;
        const char* values;
        bool searched;
    } cases[] = {
        {"MINICLOCKVIEW", R"(is_init="true")", false},
        {"MINIVAULTVIEW", R"(is_init="true" is_done="")", false},
        {"MINIVAULTVIEW", R"(is_init="true" is_done="true")", true},
        {"MINICLOCKVIEW", "", true},
    };
    for (const auto& c : cases) {
        THintRig rig;
        rig.Load(std::string("<") + c.tag + " name=\"dial\" type=\"child\" " + c.values + ">" + kPickable + "</" +
                 c.tag + ">");
        rig.quest->ShowHint();
        EXPECT_EQ(rig.Count("hint none in the started puzzle dial"), c.searched ? 0 : 1) << c.tag << c.values;
        EXPECT_EQ(rig.Searched(), c.searched) << c.tag << c.values;
    }
}

TEST(CQuestHint, AnItemThatAppliesSlidesTheStripInAndSkipsThePickSearch)
{
    THintRig rig;
    rig.Load(std::string(R"(<VIEW name="hall" type="base">
        <ENTITY id="key"/><ENTITY id="lamp"/>
        <ENTITY id="lock"><SCRIPT><![CDATA[function Apply(item)
          if item == 'lamp' then return 'true' end return 'false' end]]></SCRIPT></ENTITY>)") +
             kPickable + "</VIEW>");
    rig.quest->AddItem("key");
    rig.quest->AddItem("lamp");
    // The strip has sunk out of sight.
    CQuestPanel* panel = rig.quest->GetInventoryPanel();
    panel->MoveTo(panel->GetShownPos().x, panel->GetShownPos().y + 120);
    rig.env.log.clear();
    rig.quest->ShowHint();
    // The key, first of the strip, is tried and fails before the lamp.
    EXPECT_EQ(rig.Count("hint apply lamp"), 1);
    EXPECT_EQ(rig.Count("hint apply key"), 0);
    // One sparkle at the lock, one at the lamp's place in the strip.
    ASSERT_EQ(rig.Sparkles().size(), 2u);
    ASSERT_NE(rig.Sparkles()[0]->GetTarget(), nullptr);
    EXPECT_EQ(rig.Sparkles()[0]->GetTarget()->GetId(), "lock");
    EXPECT_EQ(rig.Sparkles()[1]->GetTarget(), nullptr);
    EXPECT_EQ(rig.Count("view " + panel->GetName() + " slides in"), 1);
    EXPECT_FALSE(rig.quest->probeMode);
}

TEST(CQuestHint, TheWayBackFliesToTheArrowLightAndNothingPendingIsBoring)
{
    {
        THintRig rig;
        rig.Load(R"(<VIEW name="yard" type="base" arrow="hall"/><MINI name="hall" type="child" is_init="true"/>)");
        rig.quest->ShowHint();
        EXPECT_EQ(rig.Count("hint way to work: arrow"), 1);
        ASSERT_EQ(rig.Sparkles().size(), 1u);
        EXPECT_EQ(rig.Sparkles()[0]->GetTarget(), nullptr);
        EXPECT_EQ(rig.Sparkles()[0]->GetCurve()[3], rig.quest->GetHudBar()->GetLightPos());
        EXPECT_EQ(rig.Count("talk boring"), 0);
    }
    // The puzzle behind the arrow done: nothing is left anywhere.
    THintRig rig;
    rig.Load(R"(<VIEW name="yard" type="base" arrow="hall"/>
        <MINI name="hall" type="child" is_init="true" is_done="true"/>)");
    rig.quest->ShowHint();
    EXPECT_EQ(rig.Count("hint next place: (none)"), 1);
    EXPECT_EQ(rig.Count("talk boring"), 1);
    EXPECT_TRUE(rig.Sparkles().empty());
    EXPECT_FALSE(rig.quest->probeMode);
}

TEST(CQuestHint, TheWayBackNeverSparklesAThingNamedArrow)
{
    // A decoration named "arrow", in the location whose way is back or in a
    // close-up with nothing to do opened over that location.
    for (const bool inCloseUp : {false, true}) {
        THintRig rig;
        const char* decoration = R"(<ENTITY id="arrow" pick="false"/>)";
        rig.Load(std::string(R"(<VIEW name="yard" type="base" arrow="hall">)") + (inCloseUp ? "" : decoration) +
                 R"(</VIEW><MINI name="hall" type="child" is_init="true"/><VIEW name="box" type="child">)" +
                 (inCloseUp ? decoration : "") + "</VIEW>");
        if (inCloseUp) {
            rig.quest->CreateView(*rig.quest->FindViewDef("box"));
            rig.quest->OpenView("box", "");
            ASSERT_NE(rig.quest->GetPopupView(), nullptr);
        }
        ASSERT_NE(rig.quest->FindEntity("arrow"), nullptr);
        rig.quest->ShowHint();
        for (CHintEffect* sparkle : rig.Sparkles())
            EXPECT_EQ(sparkle->GetTarget(), nullptr) << "close-up " << inCloseUp;
        // From the location the light alone; from the close-up the guide is bored.
        EXPECT_EQ(rig.Sparkles().size(), inCloseUp ? 0u : 1u);
        EXPECT_EQ(rig.Count("talk boring"), inCloseUp ? 1 : 0);
    }
}
