/*
 * Substitutes ten hostile values, one at a time, into templates of the descriptions and arguments
 * that the game's readers take, and checks what the readers print on standard error. All tests but
 * the last build a table of readers and hand it to one shared checker, which runs each reader with
 * the error stream captured and looks for the expected lines for four of the ten values. The
 * numbers read are not compared there; the last test does that for the number reader itself.
 * Because a given text is reported once for its model and attribute, the ids in the tables matter,
 * and some readers need a new file name or manager for each value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "animation/AnimatorFormat.h"
#include "animation/CAnimator.h"
#include "animation/CBorder.h"
#include "animation/CCleaner.h"
#include "engine/assets/SheetPacker.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/assets/TPackedArchives.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/data/NumberRead.h"
#include "engine/data/SBinary.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/render/TTexture.h"
#include "engine/text/CInputText.h"
#include "quest/CHiddenTask.h"
#include "quest/CTextTask.h"
#include "quest/QuestFiles.h"
#include "scene/SceneModels.h"
#include "scene/dynamic/DynFormat.h"
#include "scene/entities/CArrow.h"
#include "scene/entities/CLeafVisual.h"
#include "scene/entities/CVisual.h"
#include "scene/particles/CParticleGizmo.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/views/GameRigs.h"
#include "ui/video/TSubtitle.h"
#include "ui/video/Video.h"

// Every number the description readers take, from views, entities, animator
// files and models, particles, meshes, sheets, archives, play lists, films,
// tasks and script calls: whatever a damaged or hostile file holds, each is
// read within the range of its kind (the sanitizers stop on any conversion or
// sum out of range), and a value that is no finite number, lies beyond its
// range, or is mistyped (no number, or more than a number) is said on standard
// error, naming the attribute.

namespace {

// The hostile numbers every attribute is tried with.
const char* const kHostile[] = {"nan",         "inf",         "-inf",       "1e39", "-1e39",
                                "2147483648", "-2147483649", "4294967296", "12px", "abc"};

// A reader: its description with "$" where each number attribute of the table
// stands, the attributes as its lines name them, and what reads the description.
// A reader of whole numbers only refuses other text with its own line, which
// starts with refusedText and the value.
struct SReader {
    // Only labels a failure's trace, as in "fog = nan"; nothing is looked up by it.
    const char* name;
    // Every "$" gets the same value, so all the numbers of a description go bad together and the
    // reader has to get past each one to report the next. A template may hold two documents parted
    // by "====", which its read function cuts apart.
    const char* description;
    // Matched as the name, a space, the value and a space, so each entry must be spelled exactly
    // as the line has it just before the value. What stands further to the left is not compared,
    // so an entry may be only the tail of the full label. A "$" with no entry here is still read
    // with every value; its line is just not looked for.
    std::vector<const char*> attributes;
    // Called once for each hostile value, ten times in a test, so it must not depend on what an
    // earlier call left behind.
    std::function<void(const std::string& description)> read;
    // Null for most tables' readers. When set, a value with any character other than a digit is
    // checked against this text alone and the attribute names are skipped; a value of digits only,
    // such as "4294967296", still goes through the attribute names.
    const char* refusedText = nullptr;
    // Attributes whose text with no number in it names something else (a
    // handle whose value is copied), so "abc" is no mistyped number there.
    std::vector<const char*> naming = {};
};

// The values whose lines name every attribute: no finite number, one beyond
// every range, a number with a unit behind it, and no number at all.
const char* const kSaid[] = {"nan", "4294967296", "12px", "abc"};

// The first element of the XML text.
struct TParsed {
    // element already holds its null initializer when the body runs, so NextChild starts from null
    // and gives the first child. The pointer leads into the tree under root, so it may be used
    // only while this object lives; callers dereference it unchecked, so the text must hold an
    // element.
    explicit TParsed(const std::string& xml) { ParseXml(xml, root); root.NextChild(&element); }
    TXmlNode root{"file"};
    TXmlNode* element = nullptr;
};

// The attributes of the XML text as a value map, as a saved model gets them back.
std::map<std::string, std::string> Values(const std::string& xml)
{
    // The map is flat: attributes of all elements land together, and a name that occurs twice
    // keeps its last value.
    std::map<std::string, std::string> values;
    // Names may hold only letters and underscores. One with a digit would lose its front, "p1_x"
    // being stored as "_x", so such attributes need a wider pattern first. An empty value still
    // matches.
    static const std::regex pair(R"re(([A-Za-z_]+)="([^"]*)")re");
    for (std::sregex_iterator a(xml.begin(), xml.end(), pair), end; a != end; ++a)
        values[(*a)[1]] = (*a)[2];
    return values;
}

// The text split at every "|".
std::vector<std::string> Split(const std::string& text)
{
    // Starts with one empty part, so there is always one more part than there are bars:
    // "nan|nan|nan" gives three, and empty text gives one empty part.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '|')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

// Loads the text's ANIMATOR element into a fresh animator.
void LoadAnimator(const std::string& xml)
{
    // Declared before the animator, so the tree is destroyed after it. The function takes just the
    // text, which lets the tables name it directly as a read function.
    TParsed parsed(xml);
    CAnimator animator;
    animator.LoadXml(*parsed.element, false);
}

// Reads every description of the table with every hostile number: the
// readers hold each within its range, and the lines of the values of kSaid
// name every attribute (but a naming one for text with no number).
void ExpectEveryNumberHeld(const std::vector<SReader>& readers)
{
    for (const SReader& reader : readers) {
        for (const char* value : kHostile) {
            SCOPED_TRACE(std::string(reader.name) + " = " + value);
            // The "$" is escaped because it would otherwise match the end of the text. In the
            // replacement a "$" would be special too, so no hostile value may contain one. With
            // "nan", count="$" becomes count="nan".
            const std::string description = std::regex_replace(reader.description, std::regex("\\$"), value);
            // The capture spans just the read call. Googletest allows one capture of the stream at
            // a time, so it has to be taken back before the next value starts another, which is
            // why it is fetched ahead of any check or continue.
            testing::internal::CaptureStderr();
            reader.read(description);
            const std::string said = testing::internal::GetCapturedStderr();
            // The other six values have done their work by now: the reader has run on them under
            // the sanitizers. No line is demanded, since whether a value such as "2147483648" is
            // out of range depends on the attribute.
            if (std::find(std::begin(kSaid), std::end(kSaid), std::string(value)) == std::end(kSaid))
                continue;
            // Any non-digit sends the value down this branch: "nan", "12px" and "abc" must show up
            // in the refusal line, while "4294967296" passes on to the loop below and must be
            // reported under each attribute name.
            if (reader.refusedText && std::string(value).find_first_not_of("0123456789") != std::string::npos) {
                EXPECT_NE(said.find(reader.refusedText + std::string(value)), std::string::npos) << said;
                continue;
            }
            for (const char* attribute : reader.attributes) {
                // True for an attribute that takes either a number or the name of a handle. Only
                // "abc" is excused for it; "nan", "4294967296" and "12px" must still be reported.
                const bool names =
                    std::find(reader.naming.begin(), reader.naming.end(), std::string(attribute)) != reader.naming.end();
                if (names && std::string(value) == "abc")
                    continue;
                // The closing space makes the value match whole, so a longer text that merely
                // begins with it does not count. For the fog's layers and "12px" the text searched
                // for is "layers 12px ".
                EXPECT_NE(said.find(std::string(attribute) + " " + value + " "), std::string::npos)
                    << attribute << "\n" << said;
            }
        }
    }
}

} // namespace

// Covers views and entities, cleaners and borders, sheets, tasks and hint points. Most names here
// are bare attributes, as the checker needs only the end of the label.
TEST(DescriptionNumbers, EveryNumberOfEveryReaderIsHeldInItsRange)
{
    // Shared by reference among the read functions, so it is declared before the table and
    // outlives it. Those that need a room load a new one for each value.
    TRoomRig rig;
    int written = 0;
    // Lent to the cleaners by pointer, so it has to outlive them; it stands outside the read
    // functions and serves all their calls.
    TTexture picture{64, 64, kTextureManaged};
    const std::vector<SReader> readers = {
        {"view entity", R"(<ENTITY id="u" level="hotspot" sub_level="$" cent_x="$" cent_y="$"/>)",
         {"sub_level", "cent_x", "cent_y"},
         [&](const std::string& d) { rig.LoadRoom(d); }},
        {"arrow", R"(<ARROW id="a" dest="hall"><AREA left="$" top="$" right="$" bottom="$"/></ARROW>)",
         {"left", "top", "right", "bottom"},
         [&](const std::string& d) {
             TParsed parsed(d);
             // The arrow is built straight from its element, next to a room loaded with no
             // description of its own, so the four sides of its AREA are the only numbers being
             // tried.
             CArrow arrow(*parsed.element, rig.LoadRoom(""));
         }},
        {"fog", R"(<FOG id="hotspot" r="$" g="$" b="$" layers="$"/>)", {"r", "g", "b", "layers"},
         [&](const std::string& d) { rig.LoadRoom(d); }},
        {"insects", R"(<BUTTERFLY id="hotspot" count="$"/>)", {"count"}, [&](const std::string& d) { rig.LoadRoom(d); }},
        {"cleaner values",
         R"(<CLEANER id="c" up="true" cells_x="$" cells_y="$" radius="$" prec="$" task_trans="$" task_prec="$" sum="$" mark="$"/>)",
         {"cells_x", "cells_y", "radius", "prec", "task_trans", "task_prec", "sum", "mark"},
         [&](const std::string& d) {
             // This path reads a flat map of saved attributes instead of an element. It is tried
             // with eight attributes, the task ones among them, where the element reader after it
             // is tried with four.
             CCleaner cleaner(nullptr, "c");
             cleaner.SetTexture(TSafePointer<TTexture*>(&picture));
             auto values = Values(d);
             cleaner.LoadFromValues(values);
         }},
        // Another cleaner than the one above: a text is said once in the run for its model and attribute.
        {"cleaner element", R"(<MODEL id="e" auto_load="true" cells_x="$" cells_y="$" radius="$" prec="$"/>)",
         {"cells_x", "cells_y", "radius", "prec"},
         [&](const std::string& d) {
             TParsed parsed(d);
             CCleaner cleaner(nullptr, "e");
             cleaner.SetTexture(TSafePointer<TTexture*>(&picture));
             cleaner.LoadXml(*parsed.element);
         }},
        {"border",
         R"(<MODEL w="$" h="$" border_w="$" border_h="$" left="$" top="$" right="$" bottom="$" border_left="$" border_right="$" border_top="$" border_bottom="$"/>)",
         {"w", "h", "border_w", "border_h", "left", "top", "right", "bottom", "border_left", "border_right",
          "border_top", "border_bottom"},
         [&](const std::string& d) {
             TParsed parsed(d);
             CBorder border(nullptr, "frame");
             border.LoadXml(*parsed.element);
         }},
        {"light fly", R"(<GIZMO min_alpha="$"/>)", {"min_alpha"},
         [&](const std::string& d) {
             TParsed parsed(d);
             CParticleGizmoLightFly fly("fly", nullptr, nullptr);
             fly.LoadXml(*parsed.element);
         }},
        {"sheet",
         R"(<BATCH name="sheet0"><ITEM id="tube" left="$" top="$" right="$" bottom="$"/></BATCH>====<LAYER tex="tube" x="$" y="$" w="$" h="$"/>)",
         {"left", "top", "right", "bottom", "x", "y", "w", "h"},
         [&](const std::string& d) {
             // A folder of its own for each value: descriptions are read once a name.
             const std::string folder = "sheet" + std::to_string(++written) + "/";
             // The marker holds no "$", so it survives the substitution and is always found. It is
             // four characters long, hence the cut + 4 below.
             const size_t cut = d.find("====");
             // Both files must be in the folder before the image loads it. The ITEM and the LAYER
             // go by the same name, "tube", and the numbers of both are expected to be reported
             // from the one load.
             rig.WriteAsset(folder + "batch.xml", d.substr(0, cut));
             rig.WriteAsset(folder + "layers.xml", d.substr(cut + 4));
             TLayeredImage image;
             image.Load(folder);
         }},
        {"text task", R"(<TEXT id="t" cur="$" x="$" y="$"/>)", {"cur", "x", "y"},
         [&](const std::string& d) {
             TParsed parsed(d);
             CTextTask task(*parsed.element, nullptr);
         }},
        {"heap task", R"(<HEAP name="h" cur="$" count="$"/>)", {"cur", "count"},
         [&](const std::string& d) {
             TParsed parsed(d);
             CHiddenTask task(*parsed.element);
         }},
        {"hint points", R"(<LAYER tex="!key" x="$" y="$" w="$" h="$"/>)", {"x", "y", "w", "h"},
         [&](const std::string& d) {
             // ReadHintPoints is given the root of the document, not its first element, so the
             // tree is parsed here without TParsed. The points themselves are dropped; only the
             // printed lines count.
             TXmlNode root("file");
             ParseXml(d, root);
             std::map<std::string, TVec2> points;
             ReadHintPoints(root, points);
         }},
    };
    ExpectEveryNumberHeld(readers);
}

// Covers animator files, both loaded and turned into their binary form, and the models an animator
// creates. Labels here carry the id of the model, function or event, which keeps apart the many
// attributes called x, y or angle.
TEST(DescriptionNumbers, EveryNumberOfAnimatorFilesAndModelsIsHeldInItsRange)
{
    TRoomRig rig;
    InstallSceneModels();
    // The picture that the descriptions name as "dot": 8 by 8 pixels with all bits set in each.
    // The files of a rig are its own, so the next test writes it again.
    rig.render.WritePng("dot.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    const std::vector<SReader> readers = {
        {"animator functions and events",
         R"(<ANIMATOR><MODEL type="sprite" id="m"/><ANIMATION name="a">
              <FUNC type="1d" name="f" handle="m.angle" speed_k="$" timeshift="$"><POINT t="$" val="$" k="$"/></FUNC>
              <FUNC type="2d" name="g" handle="m.pos" timeshift="$"><POINT t="$" x="$" y="$" k="$"/></FUNC>
              <FUNC type="1d" name="r" timeshift="random" random="$"/>
              <EVENT id="e" t="$" cycle_time="$"><SET_VALUE handle="m.angle" value="$"/>
                <SET_VALUE type="2d" handle="m.pos" x="$" y="$"/></EVENT></ANIMATION></ANIMATOR>)",
         {"function f: speed_k", "function f: timeshift", "function f: POINT t", "function f: POINT val",
          "function f: POINT k", "function g: timeshift", "function g: POINT x", "function g: POINT y",
          "function g: POINT k", "function r: random", "event e: t", "event e: cycle_time",
          "event e: SET_VALUE value", "event e: SET_VALUE x", "event e: SET_VALUE y"},
         LoadAnimator, nullptr, {"event e: SET_VALUE value"}},
        {"binary animator writer",
         R"(<ANIMATOR><MODEL type="sprite" id="s" texture="dot" x="$" y="$" scale="$" angle="$" trans="$" cent_x="$"
              cent_y="$"/><ANIMATION name="a"><FUNC type="1d" name="f"><POINT t="$" val="$" k="$"/></FUNC>
              <FUNC type="2d" name="g"><POINT t="$" x="$" y="$"/></FUNC><EVENT id="e" t="$">
              <SET_VALUE handle="h" value="$"/><SET_VALUE type="2d" handle="h" x="$" y="$"/></EVENT></ANIMATION>
            </ANIMATOR>)",
         {R"("s": x)", R"("s": y)", R"("s": scale)", R"("s": angle)", R"("s": trans)", R"("s": cent_x)",
          R"("s": cent_y)", R"("f": POINT t)", R"("f": POINT val)", R"("f": POINT k)", R"("g": POINT x)",
          R"("g": POINT y)", R"("e": t)", R"("e": SET_VALUE value)", R"("e": SET_VALUE x)", R"("e": SET_VALUE y)"},
         [](const std::string& d) {
             // The writer works on the parsed tree and creates no models. Its lines put the id in
             // quotes, "s": scale, where the loader's say s: scale, so its table entries are
             // spelled differently.
             TXmlNode root("file");
             ParseXml(d, root);
             // Receives the bytes and is thrown away; the check is on what was printed while
             // writing.
             SBinary body;
             ban::WriteAnimatorBody(root, body);
         },
         nullptr, {R"("e": SET_VALUE value)"}},
        {"sprite, value, line, progress, sound and camera models",
         R"(<ANIMATOR><MODEL type="sprite" id="s" x="$" y="$" scale="$" angle="$" trans="$"/>
              <MODEL type="float" id="f" value="$"/><MODEL type="vector" id="v" x="$" y="$"/>
              <MODEL type="sprite_line" id="l" p1_x="$" p1_y="$" p2_x="$" p2_y="$"/>
              <MODEL type="sprite_progress" id="p" degree="$"/><MODEL type="sound" id="n" state="$"/>
              <MODEL type="camera" id="camera" x="$" y="$" size_x="$" size_y="$" shift_x="$" shift_y="$" scale="$"
                angle="$"/></ANIMATOR>)",
         {"s: x", "s: y", "s: scale", "s: angle", "s: trans", "f: value", "v: x", "v: y", "l: p1_x", "l: p1_y",
          "l: p2_x", "l: p2_y", "p: degree", "n: state", "camera: x", "camera: y", "camera: size_x",
          "camera: size_y", "camera: shift_x", "camera: shift_y", "camera: scale", "camera: angle"},
         LoadAnimator},
        {"lights, skies, faders, trees and bubbles",
         R"(<ANIMATOR><MODEL type="flash_light" id="l" flash_chance="$" flash_freq="$" flash_low_level="$"
                fade_speed="$" appear_speed="$" sound="thunder" volume="$"/>
              <MODEL type="sky_cloud" id="c" speed="$" sky_w="$"/><MODEL type="sky_layer" id="k" speed="$"/>
              <MODEL type="sprite_fader" id="d" speed_fade="$" speed_move="$"/>
              <MODEL type="cell_tree" id="t" texture="dot" auto_load="true" ampl="$"/>
              <MODEL type="talk_bubble" id="b" tex="dot" trans="$" left_out="$" left_cent="$" right_cent="$"
                right_out="$" angle_left="$" top_cent="$" top_out="$" bottom_cent="$" bottom_out="$"
                angle_top="$" angle_bottom="$"/></ANIMATOR>)",
         {"l: flash_chance", "l: flash_freq", "l: flash_low_level", "l: fade_speed", "l: appear_speed",
          "l: volume", "c: speed", "c: sky_w", "k: speed", "d: speed_fade", "d: speed_move", "t: ampl",
          "b: trans", "b: left_out", "b: left_cent", "b: right_cent", "b: right_out", "b: angle_left",
          "b: top_cent", "b: top_out", "b: bottom_cent", "b: bottom_out", "b: angle_top", "b: angle_bottom"},
         LoadAnimator},
        {"fan-out models",
         R"(<ANIMATOR><MODEL type="f_comm_handle" id="a" def_val="$"/>
              <MODEL type="v2_trans_comm_handle" id="b" shift_x="$" shift_y="$" x="$" y="$" mult="$" angle="$"/>
              <MODEL type="f_sh_comm_handle" id="c" shift="$"/><MODEL type="f_mul_comm_handle" id="d" mult="$"/>
              <MODEL type="v2_mul_comm_handle" id="e" mult="$" x="$" y="$"/>
              <MODEL type="v2_comm_handle" id="f" x="$" y="$"/></ANIMATOR>)",
         {"a: def_val", "b: shift_x", "b: shift_y", "b: x", "b: y", "b: mult", "b: angle", "c: shift", "d: mult",
          "e: mult", "e: x", "e: y", "f: x", "f: y"},
         LoadAnimator},
        {"text models",
         R"(<ANIMATOR><MODEL type="text" id="t" x="$" y="$" width="$" h="$" angle="$" scale="$" trans="$" size="$"
              line_padding="$" red="$" green="$" blue="$" alpha="$"/></ANIMATOR>)",
         {"t: x", "t: y", "t: width", "t: h", "t: angle", "t: scale", "t: trans", "t: size", "t: line_padding",
          "t: red", "t: green", "t: blue", "t: alpha"},
         LoadAnimator},
        {"input text", R"(<MODEL id="i" length="$"/>)", {"i: length"},
         [](const std::string& d) {
             TParsed parsed(d);
             CAnimator animator;
             // Built by hand on an empty animator, not from a MODEL type within an ANIMATOR
             // element. The animator is declared first and so outlives the field that points to
             // it.
             CInputText field(&animator, "i");
             field.LoadXml(*parsed.element);
         }},
        {"insects",
         R"(<ANIMATOR><MODEL type="insect_strekoza" id="i" r="$" g="$" b="$" a="$" distance="$" max_time_stay="$"
              min_time_stay="$" max_time_fly="$" min_time_fly="$" max_time_idle="$" min_time_idle="$"
              chance_idle="$"/></ANIMATOR>====<BUTTERFLY id="hotspot" count="1" len_step="$"/>)",
         {"i: r", "i: g", "i: b", "i: a", "i: distance", "i: max_time_stay", "i: min_time_stay", "i: max_time_fly",
          "i: min_time_fly", "i: max_time_idle", "i: min_time_idle", "i: chance_idle", "butter: len_step"},
         [&](const std::string& d) {
             // Two documents in one text: the insect model goes to an animator, the entity to a
             // room. The entity's count stays at 1, so len_step is its only bad number.
             const size_t cut = d.find("====");
             LoadAnimator(d.substr(0, cut));
             rig.LoadRoom(d.substr(cut + 4));
         }},
    };
    ExpectEveryNumberHeld(readers);
}

// Covers particle systems, leaves, fog, meshes and layered entities. The particle table is the
// longest: one system has every kind of number in it bad at once, and each is still expected to be
// reported.
TEST(DescriptionNumbers, EveryNumberOfParticlesMeshesAndEntitiesIsHeldInItsRange)
{
    TRoomRig rig;
    InstallSceneModels();
    rig.render.WritePng("dot.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    // A layered animated entity fades through this animator's sprite "entity".
    rig.WriteAsset("effects/cross_fade.xml", ReadFileBytes(SourceDir() / "data/assets/effects/cross_fade.xml"));
    // A fixed effect with no "$" in it. Its own numbers are ordinary ones, so the lines that the
    // tables look for come from the descriptions under test.
    rig.WriteAsset("effects/leafs.xml", R"(<ANIMATOR><MODEL type="part_system" id="leafs">
        <EMITTER type="simple" count="6"><SOURCE type="point"/><CREATOR/></EMITTER>
        <PARTICLE geometry="sprite" texture="dot"/></MODEL></ANIMATOR>)");
    const std::vector<SReader> readers = {
        {"particle system",
         R"(<ANIMATOR><MODEL type="part_system" id="p" start_upd="$" start_dt="$">
              <EMITTER type="simple" delay="$" count="$" init_time="$"><SOURCE type="circle" x="$" y="$" r="$"/>
                <DEST type="rect" left="$" top="$" right="$" bottom="$"/>
                <CREATOR r="$" g="$" b="$"><LIFETIME val="$" dif="$"/><VEL val="$" dif="$"/><GRAV val="$"/>
                  <ANGLE val="$" val_dif="$" spin="$" spin_dif="$"/><FRIC val="$" dif="$"/><ACC val="$" dif="$"/>
                  <SCALE val="$" dif="$"><VAL t="$" val="$"/></SCALE>
                  <TANGENT phase="$" phase_d="$" cir_c="$" cir_c_d="$" ampl="$" ampl_d="$"/>
                  <COLOR><VAL t="$" a="$" r="$" g="$" b="$"/></COLOR></CREATOR></EMITTER>
              <PARTICLE geometry="sprite" texture="dot"/></MODEL></ANIMATOR>)",
         {"p: start_upd", "p: start_dt", "p: delay", "p: count", "p: init_time", "p src: x", "p src: y",
          "p src: r", "p dest: left", "p dest: top", "p dest: right", "p dest: bottom", "p: CREATOR r",
          "p: CREATOR g", "p: CREATOR b", "p: LIFETIME val", "p: LIFETIME dif", "p: VEL val", "p: VEL dif",
          "p: GRAV val", "p: ANGLE val", "p: ANGLE val_dif", "p: ANGLE spin", "p: ANGLE spin_dif", "p: FRIC val",
          "p: FRIC dif", "p: ACC val", "p: ACC dif", "p: SCALE val", "p: SCALE dif", "p: VAL t", "p: VAL val",
          "p: TANGENT phase", "p: TANGENT phase_d", "p: TANGENT cir_c", "p: TANGENT cir_c_d", "p: TANGENT ampl",
          "p: TANGENT ampl_d", "p: VAL a", "p: VAL r", "p: VAL g", "p: VAL b"},
         LoadAnimator},
        {"particle velocities",
         R"(<ANIMATOR><MODEL type="part_system" id="p"><EMITTER type="simple" count="1"><SOURCE type="point"/>
              <CREATOR><VEL x="$" xd="$" y="$" yd="$"/></CREATOR></EMITTER></MODEL></ANIMATOR>)",
         {"p: VEL x", "p: VEL xd", "p: VEL y", "p: VEL yd"}, LoadAnimator},
        {"leaves", R"(<LEAFS id="oak" count="$" scale="$" vel="$"/>)", {"oak: count", "oak: scale", "oak: vel"},
         [](const std::string& d) {
             TParsed parsed(d);
             // Both areas are constants, which leaves count, scale and vel as the only numbers
             // that change from call to call.
             CLeafVisual leaves(*parsed.element, TRect(0, 0, 100, 10), TRect(0, 90, 100, 100));
         }},
        {"fog model",
         R"(<ANIMATOR><MODEL type="fog" id="f" x="$" y="$" w="$" h="$" speed="$" border_x="$" border_y="$"
              trans="$"/></ANIMATOR>)",
         {"f: x", "f: y", "f: w", "f: h", "f: speed", "f: border_x", "f: border_y", "f: trans"}, LoadAnimator},
        {"fog element", R"(<FOG id="hotspot" speed="$" border_x="$" border_y="$" trans="$"/>)",
         {"speed", "border_x", "border_y", "trans"}, [&](const std::string& d) { rig.LoadRoom(d); }},
        {"mesh description",
         R"(<DYNAMIC><SCENE first_frame="$" last_frame="$" tick_per_frame="$"/><ANIMATION name="run" start="$"
              end="$"/><MATERIAL id="1" texture="dot.png"><FRAME id="$" trans="$"/></MATERIAL>
              <OBJECT id="body" meterial_id="$" x="$" y="$" z="$"><OBJDEF><FACE id="$" a="$" b="$" c="$"/>
                <VERTEX id="$" x="$" y="$" z="$" unwrap_x="$" unwrap_y="$"/></OBJDEF><FRAME id="$"/></OBJECT>
            </DYNAMIC>)",
         {"scene: SCENE first_frame", "scene: SCENE last_frame", "scene: SCENE tick_per_frame",
          "run: ANIMATION start", "run: ANIMATION end", "material 1: FRAME id", "material 1: FRAME trans",
          "body: OBJECT meterial_id", "body: OBJECT x", "body: OBJECT y", "body: OBJECT z", "body: FACE id",
          "body: FACE a", "body: FACE b", "body: FACE c", "body: VERTEX id", "body: VERTEX x", "body: VERTEX y",
          "body: VERTEX z", "body: VERTEX unwrap_x", "body: VERTEX unwrap_y", "body: FRAME id"},
         [](const std::string& d) {
             TXmlNode root("file");
             ParseXml(d, root);
             SDynFile file;
             // Filled in by the reader but not checked. What the test demands is that reading goes
             // on past bad ids, corners and coordinates as far as the last FRAME, since a line is
             // expected for every entry of the table.
             std::string error;
             ReadDynXml(root, file, error);
         }},
        {"mesh model",
         R"(<ANIMATOR><MODEL type="dynamic_object" id="d" anim_speed="$" angle="$" x="$" y="$" cent_x="$"
              cent_y="$" trans="$" scale="$"/></ANIMATOR>)",
         {"d: anim_speed", "d: angle", "d: x", "d: y", "d: cent_x", "d: cent_y", "d: trans", "d: scale"},
         LoadAnimator},
        {"mesh entity speed", R"(<ANIM id="a" speed="$"/>)", {"a: speed"},
         [](const std::string& d) {
             TParsed parsed(d);
             CVisual visual;
             visual.AddDynamicModel(*parsed.element);
         }},
        {"layered entity",
         R"(<ANIM id="hotspot" speed="$" light="true" max_light="$" incr="$" decr="$"><STATE name="s" speed="$"/>
            </ANIM>)",
         {"hotspot: speed", "hotspot: max_light", "hotspot: incr", "hotspot: decr", "hotspot: STATE s speed"},
         [&](const std::string& d) { rig.LoadRoom(d); }},
        {"visual values",
         R"(<ENTITY id="hotspot"><VISUAL><ATTR type="vector" model="entity.pos" x="$" y="$"/>
              <ATTR type="float" model="entity.trans" val="$"/></VISUAL></ENTITY>)",
         {"ATTR entity.pos x", "ATTR entity.pos y", "ATTR entity.trans val"},
         [&](const std::string& d) { rig.LoadRoom(d); }},
    };
    ExpectEveryNumberHeld(readers);
}

// Covers the files outside the scene, namely play lists, archive indexes and sheet sources, and
// the numbers that scripts pass as text.
TEST(DescriptionNumbers, EveryNumberOfFilesAndScriptCallsIsHeldInItsRange)
{
    TRoomRig rig;
    int written = 0;
    const std::vector<SReader> readers = {
        {"play list", R"(<PLAYLIST type="back" name="cave" vol="$"><SOUND name="drip"/></PLAYLIST>)", {"cave: vol"},
         [&](const std::string& d) {
             // A file of its own for each value: descriptions are read once a name.
             const std::string file = "music/numbers" + std::to_string(++written) + ".xml";
             rig.WriteAsset(file, d);
             CMusicPlayer player(file);
         }},
        {"archive index", R"(<GLOBAL><PNG name="a.png" w="$" h="$" entry="0" len="0"/></GLOBAL>)",
         {"a.png w", "a.png h"},
         [](const std::string& d) {
             TXmlNode root("file");
             ParseXml(d, root);
             TPackedArchives archives;
             // The callback is handed a name and two floats for a picture; it does nothing with
             // them, since only the lines about w and h are of interest. The entry and len of the
             // index stay at 0.
             archives.ReadIndex(root, [](const std::string&, float, float) {});
         }},
        {"sheet source", "tube $ $ $ $", {"tube x", "tube y", "tube w", "tube h"},
         [&](const std::string& d) {
             // The same file is written over for each value, unlike the play list above. With
             // "nan" it holds "tube nan nan nan nan", and the line looked for contains "bad line:
             // tube nan".
             rig.WriteAsset("source/layers.txt", d + "\n");
             std::vector<SSheetInput> inputs;
             // This reader takes a folder on disk, not an asset name, so the path is put together
             // from the sandbox's own directory.
             ReadSheetSource((rig.render.sandbox.Dir().Path() / "assets" / "source").string(), inputs);
         },
         "bad line: tube "},
        {"script calls", "$|$|$", {"SetCenter: hotspot x", "SetCenter: hotspot y", "DelayAction: seconds"},
         [&](const std::string& d) {
             // The template has two bars and no hostile value contains one, so there are always
             // three arguments, all equal.
             const std::vector<std::string> args = Split(d);
             // The room comes first because SetCenter refers to the entity by its id, "hotspot".
             rig.LoadRoom(R"(<ENTITY id="hotspot"/>)");
             rig.quest->SetCenter("hotspot", args[0], args[1]);
             rig.quest->DelayAction(args[2], "");
         }},
    };
    ExpectEveryNumberHeld(readers);
}

// Covers a film's frame rate and subtitle times. It needs no room, so it runs on the render
// sandbox alone.
TEST(DescriptionNumbers, EveryNumberOfAFilmIsHeldInItsRange)
{
    TRenderSandbox sandbox;
    const std::vector<SReader> readers = {
        {"film", R"(<VIDEO name="video/v" rate="$"/>====<VIDEO name="video/v"><LINE start_time="$" end_time="$"/>
            </VIDEO>)",
         {"video/v: rate", "video/v: start_time", "video/v: end_time"},
         [&](const std::string& d) {
             // The frame rates' file has one name, and descriptions are read once a name: a new manager reads it.
             DestroyAssetManager();
             CreateAssetManager();
             const size_t cut = d.find("====");
             // Only the first document becomes a file. The second, with the subtitle times, is
             // parsed in memory further down and given to ReadSubtitles directly. Both name the
             // film "video/v", the name that is opened.
             sandbox.sandbox.Dir().Write("assets/video/framerate.xml", d.substr(0, cut));
             CAnimator animator;
             Video film(&animator, "video");
             film.Open("video/v");
             TXmlNode root("file");
             ParseXml(d.substr(cut + 4), root);
             std::vector<TSubtitle> lines;
             ReadSubtitles(root, "video/v", lines);
         }},
    };
    ExpectEveryNumberHeld(readers);
}

// Pins the number reader itself: the exact value for each text, whether a line is printed, and
// that the line comes only the first time.
TEST(DescriptionNumbers, AMistypedNumberKeepsItsValueAndIsSaidOnceNamingTheAttribute)
{
    // The attribute's text (null: absent), the value it reads as, and whether a line says it.
    struct Case {
        const char* text;
        double value;
        bool said;
    };
    // The leading number counts and the rest is reported: "12px" gives 12, and "1,5" gives 1
    // because a comma ends the number. Blanks around a number are accepted silently, a blank alone
    // is not. Empty and absent both give 0 without a line. Hexadecimal is read too, "0x10" being
    // 16. No two reported cases may share a text: all use model m and attribute x, so the second
    // would stay silent and fail.
    const Case cases[] = {
        {"5abc", 5, true},  {"1,5", 1, true},   {"0,5", 0, true},    {"12px", 12, true},  {"abc", 0, true},
        {" ", 0, true},     {"5 5", 5, true},   {" 5 ", 5, false},   {"5 ", 5, false},    {"5\t", 5, false},
        {"", 0, false},     {nullptr, 0, false}, {"+5", 5, false},   {"-0", 0, false},    {"1e3", 1000, false},
        {"0x10", 16, false}, {"-2.5", -2.5, false},
    };
    for (const Case& c : cases) {
        // An absent attribute becomes empty text here, for the overload below that takes the text
        // itself; both cases are to read as 0.
        const std::string text = c.text ? c.text : "";
        SCOPED_TRACE(c.text ? "\"" + text + "\"" : "absent");
        TParsed parsed(c.text ? R"(<MODEL id="m" x=")" + text + R"("/>)" : R"(<MODEL id="m"/>)");
        const std::string line = "model m: x " + text + " ";
        testing::internal::CaptureStderr();
        // Compared exactly, which works because every value in the table, -2.5 included, has an
        // exact binary form. "-0" passes against 0 since the two zeros compare equal.
        EXPECT_EQ(ReadNumber("model", "m", *parsed.element, "x", kCoordinateRange), c.value);
        std::string said = testing::internal::GetCapturedStderr();
        // Holds only if the output starts with the expected words and its first newline is its
        // last character, which means exactly one line. When nothing was printed the first half is
        // already false, so size() - 1 is never worked out on an empty string.
        EXPECT_EQ(said.find(line) == 0 && said.find('\n') == said.size() - 1, c.said) << said;
        // Needed beside the check above, which a silent case would also pass if some differently
        // worded line had been printed.
        EXPECT_EQ(c.said, !said.empty()) << said;
        // Read again (at every update, by another reader of it), it keeps its value and is said no more.
        testing::internal::CaptureStderr();
        // Six more reads, three through each overload. The string overload has not been called for
        // this text before, so its silence shows that both share the record of what was said.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(ReadNumber("model", "m", "x", text, kCoordinateRange), c.value);
            EXPECT_EQ(ReadNumber("model", "m", *parsed.element, "x", kCoordinateRange), c.value);
        }
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "");
    }
}
