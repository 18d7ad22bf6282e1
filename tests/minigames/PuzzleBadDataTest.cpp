#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>

#include "minigames/CMiniMadgong.h"
#include "minigames/CMiniPedestalView.h"
#include "scene/entities/CVisual.h"
#include "views/effects/CMiniFinish.h"
#include "tests/minigames/DemoPuzzleRig.h"

// Descriptions a damaged or hostile file can hold: every puzzle comes through
// them, usable or refused, in a bounded number of steps.

namespace {

// A press and release at the point, then a frame.
void ClickAt(CView& view, int x, int y)
{
    view.OnMouseMove(x, y);
    view.OnMouseDown(x, y);
    view.OnMouseUp(x, y);
    view.Update(0.05f);
}

} // namespace

// A count or number of random turns at the end of the number range bounds
// the skip's and the shuffle's loops by the readers' ranges.
TEST(PuzzleBadData, HugeCountsAndTurnsEndTheSkipAndTheShuffle)
{
    for (const char* count : {"inf", "16777217", "2147483648"}) {
        TDemoPuzzleRig rig("gongs", "gongs", {"effects/madgong1.xml", "effects/madgong2.xml"});
        auto* gongs = rig.Make<CMiniMadgong>(rig.Edited("count=\"4\"", std::string("count=\"") + count + "\""));
        ASSERT_NE(gongs, nullptr) << count;
        gongs->Init();
        EXPECT_FALSE(gongs->OnSkip()) << count;
    }
    for (const char* times : {"inf", "2147483648"}) {
        TDemoPuzzleRig rig("pedestal", "pedestal");
        testing::internal::CaptureStderr();
        auto* pedestal =
            rig.Make<CMiniPedestalView>(rig.Edited("randomize=\"3\"", std::string("randomize=\"") + times + "\""));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(pedestal, nullptr) << times;
        EXPECT_NE(said.find(std::string("randomize ") + times), std::string::npos) << said;
    }
}

// A plain entity sharing its id with a statue: a click on it picks up the
// statue (found by its id) into the hand, and the puzzle offers clicks no more
// to a statue that has left its view.
TEST(PuzzleBadData, AStatueTakenIntoTheHandLeavesTheFoodChain)
{
    TDemoPuzzleRig rig("foodchain", "foodchain");
    auto* game = rig.Make<CMiniGame>(R"(<MINIFOODCHAIN name="foodchain"><ENTITY id="eagle"/><STATUE id="eagle"/></MINIFOODCHAIN>)");
    ASSERT_NE(game, nullptr);
    rig.quest->SetCurrentView(game);
    game->Init();
    game->OnOpen();
    const TPoint at = game->FindEntity("eagle")->GetVisual()->GetPos();
    for (int click = 0; click < 3; ++click)
        ClickAt(*game, at.x, at.y);
    game->OnClose();
    rig.quest->SetCurrentView(nullptr);
}

namespace {

// The hostile numbers every numeric attribute of every puzzle is tried with.
const char* const kHostile[] = {"inf", "nan", "-1", "0", "1e308", "2147483648"};

// A puzzle of the gallery (slot and view share the name), the files its pieces
// load besides its pictures, the numeric attributes it reads ("TAG
// attribute") that its demo definition does not hold, and those of its
// definition that hold a number but are read as text (names, flags) or by the
// entity base (the pivot "cent_x", "cent_y").
struct SPuzzleNumbers {
    const char* slot;
    std::vector<const char*> files;
    std::vector<const char*> absent;
    std::vector<const char*> text;
};

const SPuzzleNumbers kPuzzles[] = {
    {"bath", {}, {}, {"ROTATOR s0", "ROTATOR s1", "ROTATOR s2", "ROTATOR type"}},
    {"clock", {}, {}, {"CLOCKARROW cent_x", "CLOCKARROW cent_y"}},
    {"cogwheels", {}, {"WHEEL speed_mul"}, {}},
    {"doorbox", {}, {}, {}},
    {"elamps", {}, {}, {}},
    {"fish", {}, {}, {}},
    {"flowerclock", {}, {}, {"CVET right_cvet"}},
    {"flowervines", {}, {}, {}},
    {"foodchain", {}, {}, {"ENTITY id", "ENTITY defModel"}},
    {"gems", {}, {}, {}},
    {"gongs", {"effects/madgong1.xml", "effects/madgong2.xml"}, {}, {}},
    {"knights", {}, {"CELL max_trans", "CELL flash_speed"}, {}},
    {"letters", {}, {}, {"ARROW cent_x", "ARROW cent_y"}},
    {"lock", {}, {}, {}},
    {"machine", {}, {}, {}},
    {"microscope", {}, {}, {}},
    {"morse", {}, {}, {"MORZEBUTTON max_time_pause"}},
    {"mushrooms", {}, {}, {"PLACE left", "PLACE right", "PLACE content"}},
    {"owlvines", {}, {}, {}},
    {"pedestal", {"effects/pedestal_stone.xml", "effects/pedestal_sky.xml"}, {}, {}},
    {"piano", {}, {}, {}},
    {"portrait", {}, {}, {}},
    {"radio", {}, {}, {}},
    {"rotator", {}, {}, {"ROTATOR cent_x", "ROTATOR cent_y"}},
    {"sprouts", {"effects/rostki_sprout.xml"}, {}, {}},
    {"spyglass", {}, {}, {"LAYER piece"}},
    {"towers", {}, {}, {}},
    {"vault", {}, {}, {"ARROW cent_x", "ARROW cent_y"}},
};

bool IsNumber(const std::string& text)
{
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// Every "TAG attribute" of the definition whose value is a number, and the absent ones.
std::set<std::pair<std::string, std::string>> NumericAttributes(const std::string& definition,
                                                                const std::vector<const char*>& absent)
{
    std::set<std::pair<std::string, std::string>> found;
    static const std::regex tag(R"(<([A-Z_0-9]+)([^>]*)>)");
    static const std::regex attribute(R"(([A-Za-z_0-9]+)="([^"]*)\")");
    for (std::sregex_iterator t(definition.begin(), definition.end(), tag), end; t != end; ++t) {
        const std::string attributes = (*t)[2];
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a)
            if (IsNumber((*a)[2]))
                found.insert({(*t)[1], (*a)[1]});
    }
    for (const char* both : absent) {
        const std::string text = both;
        found.insert({text.substr(0, text.find(' ')), text.substr(text.find(' ') + 1)});
    }
    return found;
}

// The definition with the attribute set to the value in every element of the tag.
std::string WithValue(const std::string& definition, const std::string& tag, const std::string& attribute,
                      const std::string& value)
{
    const std::regex start("<" + tag + R"(([\s/>]))");
    const std::regex existing("(\\s" + attribute + "=\")[^\"]*\"");
    std::string out;
    size_t from = 0;
    for (std::sregex_iterator t(definition.begin(), definition.end(), start), end; t != end; ++t) {
        const size_t open = static_cast<size_t>(t->position());
        const size_t close = definition.find('>', open);
        std::string element = definition.substr(open, close - open);
        const std::string replaced = std::regex_replace(element, existing, "$1" + value + "\"");
        element = replaced != element ? replaced : "<" + tag + " " + attribute + "=\"" + value + "\"" +
                                                       element.substr(tag.size() + 1);
        out += definition.substr(from, open - from) + element;
        from = close;
    }
    return out + definition.substr(from);
}

// A bounded session with the puzzle: started, opened, frames, presses and
// drags over its pieces, the skip with its burst, the fast-forwarded ending,
// closed, saved and made again from the save.
void Play(TDemoPuzzleRig& rig, CView& view)
{
    auto* game = SafeCast<CMiniGame>(&view);
    rig.quest->SetCurrentView(&view);
    if (game)
        game->Init();
    else
        view.SetValue("is_init", "true");
    view.OnOpen();
    for (int frame = 0; frame < 10; ++frame)
        view.Update(0.1f);
    std::vector<TPoint> points;
    for (const auto& entity : view.GetEntities())
        if (CVisual* visual = entity->GetVisual())
            points.push_back(visual->GetPos());
    for (size_t i = 0; i < points.size() && i < 24; ++i) {
        const TPoint& p = points[i];
        const TPoint& next = points[(i + 1) % points.size()];
        view.OnMouseMove(p.x, p.y);
        view.OnMouseDown(p.x, p.y);
        view.Update(0.05f);
        view.OnMouseMove(next.x, next.y);
        view.OnMouseUp(next.x, next.y);
        view.Update(0.05f);
    }
    if (game && game->IsInit() && !game->IsDone() && !CurrentMiniFinish && game->OnSkip())
        game->Finish();
    for (int frame = 0; frame < 40; ++frame)
        view.Update(0.1f);
    if (game)
        game->PlayEnding(true);
    view.OnClose();
    CMiniGame* again = game ? rig.Rebuild<CMiniGame>(*game) : nullptr;
    if (again)
        again->Update(0.1f);
    rig.quest->SetCurrentView(nullptr);
}

} // namespace

// Each puzzle with each hostile number in each numeric attribute it reads:
// made, played for a bounded number of frames, saved and made again, usable
// or refused; a number that is no finite one is said, naming the attribute.
TEST(PuzzleBadData, EveryNumberOfEveryPuzzleIsHeldInItsRange)
{
    for (const SPuzzleNumbers& puzzle : kPuzzles) {
        TDemoPuzzleRig rig(puzzle.slot, puzzle.slot, std::initializer_list<const char*>{});
        for (const char* file : puzzle.files)
            rig.CopyAsset(file);
        for (const auto& [tag, attribute] : NumericAttributes(rig.definition, puzzle.absent)) {
            for (const char* value : kHostile) {
                SCOPED_TRACE(std::string(puzzle.slot) + " " + tag + " " + attribute + "=" + value);
                testing::internal::CaptureStderr();
                CView* view = rig.Make<CView>(WithValue(rig.definition, tag, attribute, value));
                if (view)
                    Play(rig, *view);
                const std::string said = testing::internal::GetCapturedStderr();
                const bool number = std::find(puzzle.text.begin(), puzzle.text.end(), tag + " " + attribute) ==
                                    puzzle.text.end();
                if (number && std::string(value) == "nan") {
                    EXPECT_NE(said.find(attribute + " nan"), std::string::npos) << said;
                }
            }
        }
    }
}

// A bad number is said in one line in the run of the program, however many
// builds of its view read it (each from the save of the one before), however
// many objects and however many readers: and that line's value is the one
// every reader takes.
TEST(PuzzleBadData, ABadNumberIsSaidOnceHoweverOftenAndByWhomeverItIsRead)
{
    const struct {
        const char* slot;
        const char* from;
        const char* to;
        const char* text;   // the attribute and its text as the line names them
        const char* value;  // the value the line says is used
    } cases[] = {
        // Read at every build.
        {"vault", R"(id="topaz" angle="0.7853982")", R"(id="topaz" angle="1,5")", "topaz angle 1,5 ", ": 1 is used"},
        // Read for every bacterium of the spawner (held at 500 of them).
        {"microscope", R"(count="12" timer_max="4" timer_min="2" max_size="1" min_size="0.6")",
         R"(count="4000" timer_max="4" timer_min="2" max_size="1" min_size="147483648")", "min_size 147483648 ",
         ": 10000 is used"},
        // Read by the entity base and by the statue.
        {"foodchain", R"(id="eagle" start_slot="p2" cent_x="55")", R"(id="eagle" start_slot="p2" cent_x="1,5")",
         "cent_x 1,5 ", ": 1 is used"},
        // Read by the vine's mesh and by the vine.
        {"owlvines", R"(vine_c.dyn" speed="0.5")", R"(vine_c.dyn" speed="0")", "speed 0 ", ": 1 is used"},
        // Read by the door's mesh and by the door; and by a door without a mesh alone.
        {"owlvines", R"(<ENTITY id="owl_eyes")",
         R"(<ANIM id="door" script="assets/quests/quest_start/owlvines/mesh/vine_a.dyn" speed="-"/><ENTITY id="owl_eyes")",
         "speed - ", ": 1 is used"},
        {"owlvines", R"(<ENTITY id="owl_eyes")", R"(<ANIM id="gate" speed="-"/><ENTITY id="owl_eyes")", "speed - ",
         ": 1 is used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + " " + c.to);
        TDemoPuzzleRig rig(c.slot, c.slot, std::initializer_list<const char*>{});
        ASSERT_NE(rig.definition.find(c.from), std::string::npos);
        testing::internal::CaptureStderr();
        CView* view = rig.Make<CView>(rig.Edited(c.from, c.to));
        for (int build = 1; build < 4 && view; ++build) {
            view->Update(0.1f);
            TXmlNode saved(view->GetKind());
            view->Save(saved);
            saved.Flush();
            saved.RestartChildren();
            view = SafeCast<CView>(rig.quest->CreateView(saved));
        }
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(view, nullptr);
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1)
            if (said.substr(at, end - at).find(c.text) != std::string::npos)
                lines.push_back(said.substr(at, end - at));
        std::string named;
        for (const std::string& line : lines)
            named += line + "\n";
        EXPECT_EQ(lines.size(), 1u) << (lines.size() > 8 ? lines[0] : named);
        for (const std::string& line : lines)
            EXPECT_NE(line.find(c.value), std::string::npos) << line;
    }
}
