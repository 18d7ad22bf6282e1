#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "animation/CBorder.h"
#include "animation/CCleaner.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlNode.h"
#include "engine/render/TTexture.h"
#include "quest/CHiddenTask.h"
#include "quest/CTextTask.h"
#include "quest/QuestFiles.h"
#include "scene/entities/CArrow.h"
#include "scene/particles/CParticleGizmo.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/views/GameRigs.h"

// Every number the description readers take, from views, entities, animator
// models, sheets and tasks: whatever a damaged or hostile file holds, each is
// read within the range of its kind (the sanitizers stop on any conversion or
// sum out of range), and a value that is no finite number is said on standard
// error, naming the attribute.

namespace {

// The hostile numbers every attribute is tried with.
const char* const kHostile[] = {"nan", "inf", "-inf", "1e39", "-1e39", "2147483648", "-2147483649", "4294967296"};

// A reader: its description with "$" where each number attribute of the table
// stands, the attributes, and what reads the description.
struct SReader {
    const char* name;
    const char* description;
    std::vector<const char*> attributes;
    std::function<void(const std::string& description)> read;
};

// The first element of the XML text.
struct TParsed {
    explicit TParsed(const std::string& xml) { ParseXml(xml, root); root.NextChild(&element); }
    TXmlNode root{"file"};
    TXmlNode* element = nullptr;
};

// The attributes of the XML text as a value map, as a saved model gets them back.
std::map<std::string, std::string> Values(const std::string& xml)
{
    std::map<std::string, std::string> values;
    static const std::regex pair(R"re(([A-Za-z_]+)="([^"]*)")re");
    for (std::sregex_iterator a(xml.begin(), xml.end(), pair), end; a != end; ++a)
        values[(*a)[1]] = (*a)[2];
    return values;
}

} // namespace

TEST(DescriptionNumbers, EveryNumberOfEveryReaderIsHeldInItsRange)
{
    TRoomRig rig;
    TTexture picture{64, 64, kTextureManaged};
    const std::vector<SReader> readers = {
        {"view entity", R"(<ENTITY id="u" level="hotspot" sub_level="$" cent_x="$" cent_y="$"/>)",
         {"sub_level", "cent_x", "cent_y"},
         [&](const std::string& d) { rig.LoadRoom(d); }},
        {"arrow", R"(<ARROW id="a" dest="hall"><AREA left="$" top="$" right="$" bottom="$"/></ARROW>)",
         {"left", "top", "right", "bottom"},
         [&](const std::string& d) {
             TParsed parsed(d);
             CArrow arrow(*parsed.element, rig.LoadRoom(""));
         }},
        {"fog", R"(<FOG id="hotspot" r="$" g="$" b="$" layers="$"/>)", {"r", "g", "b", "layers"},
         [&](const std::string& d) { rig.LoadRoom(d); }},
        {"insects", R"(<BUTTERFLY id="hotspot" count="$"/>)", {"count"}, [&](const std::string& d) { rig.LoadRoom(d); }},
        {"cleaner values",
         R"(<CLEANER id="c" up="true" cells_x="$" cells_y="$" radius="$" prec="$" task_trans="$" task_prec="$" sum="$" mark="$"/>)",
         {"cells_x", "cells_y", "radius", "prec", "task_trans", "task_prec", "sum", "mark"},
         [&](const std::string& d) {
             CCleaner cleaner(nullptr, "c");
             cleaner.SetTexture(TSafePointer<TTexture*>(&picture));
             auto values = Values(d);
             cleaner.LoadFromValues(values);
         }},
        {"cleaner element", R"(<MODEL id="c" auto_load="true" cells_x="$" cells_y="$" radius="$" prec="$"/>)",
         {"cells_x", "cells_y", "radius", "prec"},
         [&](const std::string& d) {
             TParsed parsed(d);
             CCleaner cleaner(nullptr, "c");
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
             const size_t cut = d.find("====");
             rig.WriteAsset("sheet/batch.xml", d.substr(0, cut));
             rig.WriteAsset("sheet/layers.xml", d.substr(cut + 4));
             TLayeredImage image;
             image.Load("sheet/");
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
             TXmlNode root("file");
             ParseXml(d, root);
             std::map<std::string, TVec2> points;
             ReadHintPoints(root, points);
         }},
    };
    for (const SReader& reader : readers) {
        for (const char* value : kHostile) {
            SCOPED_TRACE(std::string(reader.name) + " = " + value);
            const std::string description = std::regex_replace(reader.description, std::regex("\\$"), value);
            testing::internal::CaptureStderr();
            reader.read(description);
            const std::string said = testing::internal::GetCapturedStderr();
            if (std::string(value) == "nan")
                for (const char* attribute : reader.attributes)
                    EXPECT_NE(said.find(std::string(attribute) + " nan is no finite number"), std::string::npos)
                        << attribute << "\n" << said;
        }
    }
}
