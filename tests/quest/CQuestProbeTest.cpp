/*
 * Checks the text that a quest probe writes to its stream. A probe loads a scene and lists its
 * views, runs a script while printing each call with its strings, its answer and the log lines it
 * caused, and then steps frames to show delayed effects.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "quest/CQuest.h"
#include "quest/CQuestProbe.h"
#include "tests/scene/SceneTestSupport.h"

TEST(CQuestProbe, PrintsEachGlobalWithItsStringsItsAnswerAndWhatItLogged)
{
    TSceneRig rig;
    rig.WritePictureFolder("probe", {{"box", 10, 10, 20, 20}});
    rig.WriteAsset("probe/scene.xml", R"(<VIEW name="room" type="base"><ENTITY id="box" defModel="box"/></VIEW>
        <VIEW name="shelf" type="child"/>
        <SCRIPT><![CDATA[function Greet(who) SetValue('box', 'greeted', who) return 'hi ' .. who end]]></SCRIPT>)");
    std::ostringstream out;
    {
        CQuestProbe probe(out);
        ASSERT_TRUE(probe.LoadScene("probe/scene.xml"));
        EXPECT_EQ(CurrentQuest, &probe.Quest());
        probe.Run("SetValue('box', 'open', 5) RunGlobal('Greet', 'ann') Exist('box') "
                  "DelayAction('0', \"SetValue('box', 'late', 'yes')\")");
        // The delay of 0 runs its text in the first frame and is removed in the second. The third
        // frame causes nothing, so it prints no heading.
        probe.Frames(3, 0.02f);
    }
    // The number 5 is not a string and shows up as an empty one. A nested call appears, indented,
    // before the call that made it, because a line is printed only once its answer is known.
    EXPECT_EQ(out.str(), "view room: 1 entities (current)\n"
                         "view shelf: 0 entities\n"
                         "  | view open room\n"
                         "SetValue(\"box\", \"open\", \"\")\n"
                         "  | value box.open = \n"
                         "  SetValue(\"box\", \"greeted\", \"ann\")\n"
                         "    | value box.greeted = ann\n"
                         "RunGlobal(\"Greet\", \"ann\", \"\") -> \"hi ann\"\n"
                         "  | hook Greet quest -> hi ann\n"
                         "Exist(\"box\") -> \"true\"\n"
                         "DelayAction(\"0\", \"SetValue('box', 'late', 'yes')\")\n"
                         "  | effect start CDelay (quest)\n"
                         "frame 1:\n"
                         "SetValue(\"box\", \"late\", \"yes\")\n"
                         "  | effect CDelay runs its text\n"
                         "  | value box.late = yes\n"
                         "frame 2:\n"
                         "  | effect done CDelay (quest)\n");
}

TEST(CQuestProbe, ADescriptionWithoutViewsIsRefused)
{
    TSceneRig rig;
    rig.WriteAsset("empty.xml", "<SCRIPT content=\"x = 1\"/>");
    std::ostringstream out;
    CQuestProbe probe(out);
    testing::internal::CaptureStderr();
    // The file parses and has a script, but without a view there is no scene to probe.
    EXPECT_FALSE(probe.LoadScene("empty.xml"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("holds no VIEW"), std::string::npos);
}
