/*
 * Checks labels and scrolling phrases by reading the text model that each entity drives. The
 * fixture builds a font, two styles, picture layers and a string table, and Load then parses a
 * view whose entities take their size from those layers. A label is fixed when it loads or set by
 * SetText. A scrolling phrase goes through the animations "show", "move" and "hide" of
 * kScrollAnimator, and HidePhrase chooses between the last two by what is left to scroll. The font
 * manager and string table are global, so the entities must be gone before the fixture takes them
 * down.
 */
#include <gtest/gtest.h>

#include "animation/CAnimator.h"
#include "animation/CSpriteProgressText.h"
#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "scene/entities/CTextEntity.h"
#include "tests/engine/text/TextTestFonts.h"
#include "tests/scene/SceneRigs.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

// Shows a phrase (fade in, slide to the top), moves up one line, hides (fade out).
const char* const kScrollAnimator = R"(<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="text" id="entity" x="0" y="0"/>
  <MODEL type="v2_sh_comm_handle" id="pos" x="0" y="0"><HNDLE name="entity.pos"/></MODEL>
  <ANIMATION name="show" active_func="move">
    <FUNC type="2d" name="move" handle="pos.shift" linear="true"><POINT t="0" x="0" y="0"/><POINT t="0.2" x="0" y="0"/></FUNC>
    <FUNC type="1d" name="fade" handle="entity.trans" linear="true"><POINT t="0" val="0"/><POINT t="0.2" val="1"/></FUNC>
  </ANIMATION>
  <ANIMATION name="move" active_func="move">
    <FUNC type="2d" name="move" handle="pos.shift" linear="true"><POINT t="0" x="0" y="0"/><POINT t="0.2" x="0" y="0"/></FUNC>
  </ANIMATION>
  <ANIMATION name="hide" active_func="fade">
    <FUNC type="1d" name="fade" handle="entity.trans" linear="true"><POINT t="0" val="1"/><POINT t="0.2" val="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
)";

// A text scene: the font "Plain" (line height 20, 10 units a letter), the
// styles "default" and "note" (left aligned), the layers "label" (200 × 50)
// and "box" (100 × 40), and a few string-table entries.
class CTextEntityTest : public ::testing::Test {
protected:
    CTextEntityTest()
    {
        // The font manager has to exist before fonts and styles can be added to it.
        CreateFontManager();
        AddUniformFont(*FontManager, "Plain", {20});
        TTextStyle style;
        style.fontName = "Plain";
        style.size = 20;
        FontManager->AddStyle("default", style);
        // The same style object is reused, so "note" also has font "Plain" at size 20. "default"
        // was added before this change and keeps its alignment of 1, which the tests use to tell
        // the two apart.
        style.alignX = 0;
        style.linePadding = 5;
        FontManager->AddStyle("note", style);
        strings.Insert("sign_label", "Welcome");
        strings.Insert("short", "Hi");
        strings.Insert("long", "one two three four five six seven eight nine ten");
        // The global table points to a member of this fixture, so the destructor has to clear it
        // before the member dies.
        SetStringTable(&strings);
        // Each entry is name, x, y, width and height. The files must be written before GetLayers
        // reads the folder on the next line.
        rig.WritePictureFolder("hall", {{"back", 0, 0, 64, 48}, {"label", 100, 100, 200, 50}, {"box", 400, 100, 100, 40}});
        rig.quest->AddAsset("hall", AssetManager()->GetLayers("hall/"));
        rig.WriteAsset("effects/scroll_text.xml", kScrollAnimator);
    }
    ~CTextEntityTest() override
    {
        view = nullptr;
        // The quest goes first, and the view with it, while fonts and strings still exist. Left to
        // the member destructors, it would outlive both.
        rig.quest.reset();
        SetStringTable(nullptr);
        DestroyFontManager();
    }

    // The children are wrapped in a view named after the picture folder "hall", so defModel can
    // name its layers. The quest takes over the new view, and the fixture's pointer only refers to
    // it.
    void Load(const std::string& children)
    {
        TXmlNode root("file");
        ParseXml(R"(<VIEW name="hall" type="base" first_create="true">)" + children + "</VIEW>", root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        view = new CView(*element, rig.quest.get());
        rig.quest->AddLoadedView(view);
        rig.quest->SetCurrentView(view);
        rig.quest->AddChild(view);
    }
    // Gives null for an unknown id as well as for an entity of another type, so callers check the
    // result first.
    template <class T>
    T* Find(const std::string& id)
    {
        return SafeCast<T>(view->FindEntity(id));
    }
    // "entity" is the id of the text model, as in kScrollAnimator. The entity must already have a
    // visual with an animator.
    static CText* Model(CEntity& entity) { return SafeCast<CText>(entity.GetVisual()->GetAnimator()->GetModel("entity")); }
    // Updates this entity alone, in steps of 0.05 s. Rounding in the sum may add one step, so
    // tests leave a margin over the animations' 0.2 s.
    static void Run(CEntity& entity, float seconds)
    {
        for (float t = 0; t < seconds; t += 0.05f)
            entity.Update(0.05f);
    }

    TRoomRig rig;
    TStringTable strings;
    CView* view = nullptr;
};

} // namespace

TEST_F(CTextEntityTest, LabelComesFromTheTableThenTheValueThenTheKey)
{
    Load(R"(<TEXT id="sign" defModel="label" style="note"/>)"
         R"(<TEXT id="plate" defModel="label" text="Own words"/>)"
         R"(<TEXT id="blank" defModel="label" style="unknown"/>)");
    // One case for each source: "sign" has the table entry sign_label, "plate" has only its own
    // text, and "blank" has neither and shows the key made of its id and "_label".
    const struct {
        const char* id;
        const char* shown;
        int alignX;
    } cases[] = {{"sign", "Welcome", 0}, {"plate", "Own words", 1}, {"blank", "blank_label", 1}};
    for (const auto& c : cases) {
        auto* entity = Find<CTextEntity>(c.id);
        ASSERT_NE(entity, nullptr) << c.id;
        EXPECT_EQ(entity->GetKind(), "TEXT");
        EXPECT_FALSE(entity->active);
        EXPECT_EQ(entity->GetValue("pick"), "false");
        CText* text = Model(*entity);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, c.shown) << c.id;
        // An unknown style gives the same alignment as no style at all.
        EXPECT_EQ(text->style.alignX, c.alignX) << c.id;
        EXPECT_EQ(text->style.width, 200) << c.id;
        EXPECT_EQ(text->style.height, 50) << c.id;
    }
}

TEST_F(CTextEntityTest, SetTextShowsTheTextAsItStandsAndEmptyKeepsIt)
{
    Load(R"(<TEXT id="sign" defModel="label" style="note"/>)");
    auto* sign = Find<CTextEntity>("sign");
    ASSERT_NE(sign, nullptr);
    sign->SetText("short");  // shown as it stands: no table lookup
    // "short" is also a key of the string table, so a lookup would have shown "Hi".
    EXPECT_EQ(Model(*sign)->text, "short");
    // SetText does not keep the style from the description: "note" would give an alignment of 0.
    EXPECT_EQ(Model(*sign)->style.alignX, 1);
    sign->SetText("");
    // The stored value and the drawn text part here: the value becomes empty while the old words
    // stay on screen.
    EXPECT_EQ(sign->GetValue("text"), "");
    EXPECT_EQ(Model(*sign)->text, "short");
}

TEST_F(CTextEntityTest, ProgressTextClipsThroughAWindowOfTheView)
{
    Load(R"(<TEXT id="sign" defModel="label" progress="true"/>)");
    auto* sign = Find<CTextEntity>("sign");
    ASSERT_NE(sign, nullptr);
    auto* progress = SafeCast<CSpriteProgressText>(Model(*sign));
    ASSERT_NE(progress, nullptr);
    // The clipping window hangs on the view itself, not on the entity.
    EXPECT_EQ(progress->GetClipper()->GetParent(), view);
}

TEST_F(CTextEntityTest, FittingPhraseHidesOnTheFirstScrollAndReportsItsEnd)
{
    Load(R"(<SCROLLTEXT id="story" defModel="box" style="note"/>)");
    auto* story = Find<CScrollTextEntity>("story");
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->GetKind(), "SCROLLTEXT");
    EXPECT_EQ(story->GetClipRect(), TRect(400, 100, 500, 140));
    EXPECT_EQ(story->GetValue("in_proc"), "false");
    story->ShowPhrase("short");
    // Unlike SetText, ShowPhrase takes a key and looks it up in the table.
    EXPECT_EQ(Model(*story)->text, "Hi");
    EXPECT_EQ(story->GetScrollDistance(), 0);
    EXPECT_EQ(story->GetLineStep(), 30);  // 20 + 20 × 5 / 10
    EXPECT_EQ(story->GetValue("in_proc"), "true");
    // Another phrase while this one is on screen is dropped, not queued.
    story->ShowPhrase("long");
    EXPECT_EQ(Model(*story)->text, "Hi");
    // Longer than the 0.2 s of "show", so the phrase is fully on screen when it is asked to hide.
    Run(*story, 0.3f);
    story->HidePhrase();
    // With a scroll distance of 0 there is no line to move up, so the first call goes straight to
    // "hide".
    EXPECT_EQ(story->GetVisual()->GetAnimator()->GetCurrentAnimationName(), "hide");
    Run(*story, 0.5f);
    EXPECT_FALSE(story->IsInProgress());
    EXPECT_EQ(story->GetValue("in_proc"), "false");
    // The end of "hide" clears the phrase too, so it would not count as a running phrase any more.
    EXPECT_EQ(story->GetValue("frase"), "");
}

TEST_F(CTextEntityTest, LongPhraseScrollsLineByLineBeforeItHides)
{
    Load(R"(<SCROLLTEXT id="story" defModel="box" frase="long"/>)");
    auto* story = Find<CScrollTextEntity>("story");
    ASSERT_NE(story, nullptr);
    // A saved phrase is shown again; the text runs on many 20-unit lines in a 40-unit box.
    EXPECT_TRUE(story->IsInProgress());
    // Without a style there is no line padding, so a step is just the line height of 20.
    EXPECT_EQ(story->GetLineStep(), 20);
    ASSERT_GT(story->GetScrollDistance(), 0);
    Run(*story, 0.3f);
    int scrolls = 0;
    // Each call moves the text up one line until nothing is left, and the next one starts "hide".
    // The limit of 50 ends the loop if that never comes.
    while (story->GetVisual()->GetAnimator()->GetCurrentAnimationName() != "hide" && scrolls < 50) {
        story->HidePhrase();
        Run(*story, 0.3f);
        ++scrolls;
    }
    // Rounded up to whole lines, plus the call that starts "hide": a distance of 90 would give 109
    // / 20 = 5 moves and 6 calls.
    EXPECT_EQ(scrolls, (story->GetScrollDistance() + 19) / 20 + 1);
    Run(*story, 0.5f);
    EXPECT_FALSE(story->IsInProgress());
}
