/*
 * Checks the three forms of a dynamic object file: text description, binary body and XML twin. The
 * round trips parse a description into an SDynFile, write it in one form, read that back into a
 * second SDynFile and compare the two. Hand-written XML pins the conversions made by the XML
 * reader, while damaged bytes, shortened bodies and bad descriptions must fail with a message. The
 * tests that load through CDynamicObject also check that a failed load leaves no current
 * animation. The tests share only the constant description and the helpers, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "tests/scene/DynTestSupport.h"

namespace {

// Everything both forms can hold, and the binary records.
const char* kFull = R"(frames 2 9
ticks 100
animation walk 2 9 1 idle
animation idle 2 2 0
material 3 pics/a.png 255 128 0
material 4 "pics/b c.png"
object "#arm" 3 10 20 -1
vertex 0 0 0 0
vertex 10 0 1 0
vertex 10 5.5 1 1
face 0 1 2
frame 0 0 10 0 10 5.5
frameuv 1 0 0.125 0 11 0 1 0 11 5.5 1 1
object body 4 30 40 2
vertex 20 30 0.25 0.75
vertex 40 30 0.5 0.75
vertex 40 50 0.5 1
face 2 1 0
effect part_system sparks body particles/sparks.xml
effect sound step steps/step
effect mystery
event part_system sparks 4 count 12
event sound step 3 "" 1
event unknown
record 9
)";

// EXPECT rather than ASSERT, because a gtest ASSERT cannot return from a function that has a
// result. After a failed parse the caller goes on with whatever the parser left in the file.
SDynFile Parse(const std::string& text)
{
    SDynFile file;
    std::string error;
    EXPECT_TRUE(ParseDynDescription(text, file, error)) << error;
    return file;
}

// The body alone, without the u32 length that precedes it in a ".dyn" file; ReadDynBody takes it
// in this form. The bytes are copied out because the SBinary ends with this call.
std::vector<uint8_t> Body(const SDynFile& file)
{
    SBinary body;
    std::string error;
    EXPECT_TRUE(WriteDynBody(file, body, error)) << error;
    return std::vector<uint8_t>(body.GetData(), body.GetData() + body.GetSize());
}

// The description tree of XML text, as LoadXmlNode gives it.
void TreeOf(const std::string& text, TXmlNode& root)
{
    // ConvertXmlFile takes a path, so the text has to become a file first, in a folder that lives
    // until the tree is built.
    TTempDir dir;
    ConvertXmlFile(dir.Write("d.xml", text).string(), root);
}

// The list sizes are checked with ASSERT before both sides are indexed together. A failed ASSERT
// leaves only this helper, not the calling test.
void ExpectSameObjects(const SDynFile& a, const SDynFile& b)
{
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const SDynObjectData &x = a.objects[i], &y = b.objects[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.materialId, y.materialId);
        EXPECT_EQ(x.z, y.z);
        ASSERT_EQ(x.faces.size(), y.faces.size());
        for (size_t f = 0; f < x.faces.size(); ++f)
            EXPECT_TRUE(x.faces[f].a == y.faces[f].a && x.faces[f].b == y.faces[f].b && x.faces[f].c == y.faces[f].c);
        ASSERT_EQ(x.frames.size(), y.frames.size());
        // The base mesh goes in front of the numbered frames so that one loop compares both. In a
        // failure message frame 0 is therefore the base and frame 1 is frames[0].
        std::vector<const CDynFrame*> fx{&x.base}, fy{&y.base};
        for (size_t f = 0; f < x.frames.size(); ++f) {
            EXPECT_EQ(x.frames[f].number, y.frames[f].number);
            fx.push_back(&x.frames[f]);
            fy.push_back(&y.frames[f]);
        }
        for (size_t f = 0; f < fx.size(); ++f) {
            ASSERT_EQ(fx[f]->vertices.size(), fy[f]->vertices.size());
            for (size_t v = 0; v < fx[f]->vertices.size(); ++v) {
                const CDynVertex &p = fx[f]->vertices[v], &q = fy[f]->vertices[v];
                // Compared without tolerance: the fractions in kFull, such as 0.125 and 5.5, are
                // exact in binary floating point.
                EXPECT_TRUE(p.x == q.x && p.y == q.y && p.u == q.u && p.v == q.v)
                    << x.name << " frame " << f << " vertex " << v;
            }
        }
    }
}

} // namespace

TEST(DynFormat, BinaryRoundTripKeepsEveryFieldAndRecord)
{
    SDynFile written = Parse(kFull);
    std::vector<uint8_t> body = Body(written);
    SDynFile read;
    std::string error;
    ASSERT_TRUE(ReadDynBody(body.data(), static_cast<uint32_t>(body.size()), read, error)) << error;
    EXPECT_EQ(read.firstFrame, 2);
    EXPECT_EQ(read.lastFrame, 9);
    ASSERT_EQ(read.animations.size(), 2u);
    EXPECT_EQ(read.animations[0].name, "walk");
    EXPECT_TRUE(read.animations[0].loop);
    EXPECT_EQ(read.animations[0].next, "idle");
    ASSERT_EQ(read.materials.size(), 2u);
    EXPECT_EQ(read.materials[0].frameValues, (std::vector<int32_t>{255, 128, 0}));
    EXPECT_EQ(read.materials[1].texture, "pics/b c.png");
    ExpectSameObjects(written, read);
    // Three effects, three events and the raw record, in the order of their statements: indices 0
    // to 2, 3 to 5, and 6.
    ASSERT_EQ(read.records.size(), 7u);
    const SDynRecord& sparks = read.records[0];
    EXPECT_EQ(sparks.type, "part_system");
    EXPECT_EQ(sparks.mesh, "body");
    EXPECT_EQ(sparks.source, "particles/sparks.xml");
    // A sound effect has no mesh word, so its third word is already the source; for the
    // part_system above, the third is the mesh and the fourth the source.
    EXPECT_EQ(read.records[1].source, "steps/step");
    EXPECT_EQ(read.records[2].type, "mystery");
    EXPECT_EQ(read.records[3].parameter, "count");
    EXPECT_EQ(read.records[3].value, 12);
    EXPECT_EQ(read.records[4].frame, 3);
    EXPECT_EQ(read.records[6].kind, 9);
}

TEST(DynFormat, XmlTwinHoldsTheSameMeshes)
{
    SDynFile written = Parse(kFull);
    TXmlNode root;
    TreeOf(WriteDynXml(written), root);
    SDynFile read;
    std::string error;
    ASSERT_TRUE(ReadDynXml(root, read, error)) << error;
    EXPECT_EQ(read.ticksPerFrame, 100);
    // The twin has no records; its SCENE brings a looping "default" first.
    EXPECT_TRUE(read.records.empty());
    // "default", then "walk" and "idle" from the description, so both move up one index compared
    // with the binary form.
    ASSERT_EQ(read.animations.size(), 3u);
    EXPECT_EQ(read.animations[0].name, "default");
    EXPECT_TRUE(read.animations[0].loop);
    EXPECT_EQ(read.animations[1].next, "idle");
    EXPECT_FALSE(read.animations[2].loop);
    EXPECT_EQ(read.materials[0].frameValues, (std::vector<int32_t>{255, 128, 0}));
    ExpectSameObjects(written, read);
}

TEST(DynFormat, XmlVertexTruncatesXSwapsUnwrapAndNegatesZ)
{
    TXmlNode root;
    TreeOf(R"(<DYNAMIC>
  <MATERIAL id="1" texture="a.png"><FRAME id="5" trans="50"/><FRAME id="2" trans="20"/><FRAME id="5" trans="99"/></MATERIAL>
  <MATERIAL id="2" texture=""/>
  <OBJECT meterial_id="1" id="o" x="1.5">
    <OBJDEF>
      <FACE id="4" a="0" b="0" c="0"/><FACE id="1" a="0" b="0" c="0"/>
      <VERTEX id="0" x="10.7" y="2.5" z="3" unwrap_x="0.25" unwrap_y="0.75"/>
    </OBJDEF>
    <FRAME id="7" time_value="x"><VERTEX x="-3.9" y="1"/></FRAME>
    <FRAME id="6"><VERTEX x="1" y="1"/></FRAME>
  </OBJECT>
  <SCENE first_frame="6.9" last_frame="7"/>
</DYNAMIC>)",
           root);
    SDynFile f;
    std::string error;
    ASSERT_TRUE(ReadDynXml(root, f, error)) << error;
    // From x 10.7, y 2.5, z 3 and unwrap 0.25, 0.75: x loses its fraction, y keeps it, z changes
    // sign, u comes from unwrap_y and v from unwrap_x.
    const CDynVertex& v = f.objects[0].base.vertices[0];
    EXPECT_EQ(v.x, 10);
    EXPECT_EQ(v.y, 2.5f);
    EXPECT_EQ(v.z, -3);
    EXPECT_EQ(v.u, 0.75f);
    EXPECT_EQ(v.v, 0.25f);
    // Frame 7 comes first in the XML but sorts after frame 6, hence index 1. Its x of -3.9 becomes
    // -3, so the cut is toward zero, not down to -4.
    EXPECT_EQ(f.objects[0].frames[1].vertices[0].x, -3);
    // Faces, frames and material values in key order, the first of a key kept.
    EXPECT_EQ(f.objects[0].faces[0].id, 1);
    EXPECT_EQ(f.objects[0].frames[0].number, 6);
    // Material 2 has an empty texture and is left out.
    ASSERT_EQ(f.materials.size(), 1u);
    EXPECT_EQ(f.materials[0].frameIndices, (std::vector<int32_t>{2, 5}));
    // Key 5 occurs twice, with 50 and then 99; the 50 stays.
    EXPECT_EQ(f.materials[0].frameValues, (std::vector<int32_t>{20, 50}));
    EXPECT_EQ(f.firstFrame, 6);
    EXPECT_EQ(f.objects[0].x, 1.5f);
}

TEST(DynFormat, DamagedFilesAreRefusedWithOneLineAndLeaveTheObjectEmpty)
{
    std::string good = DynFileBytes(kFull);
    // Offsets count from the start of the file, so body offset 8 is written as 4 + 8, past the
    // length prefix.
    auto patchInt = [](std::string& bytes, size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    SDynFile manyFrames = Parse("frames 0 0\nmaterial 0 a.png\nobject o 0 0 0 0\n");
    // The limit is passed in memory, not in text. Body expects the writer to accept this, so the
    // refusal has to come from the reader.
    manyFrames.objects[0].frames.resize(kMaxDynFrames + 1);
    std::vector<uint8_t> tooMany = Body(manyFrames);
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* says;
    } cases[] = {
        {"body cut short, length fixed",
         [&] {
             std::string b = good.substr(0, good.size() - 40);
             // The prefix is made to match the shortened body again, so the error comes from the
             // missing data and not from the length check. The next case does the reverse: its
             // prefix claims 4 bytes more than follow it.
             patchInt(b, 0, static_cast<int32_t>(b.size() - 4));
             return b;
         },
         "cut short"},
        {"length beyond the file", [&] { std::string b = good; patchInt(b, 0, static_cast<int32_t>(b.size())); return b; },
         "damaged"},
        {"negative count", [&] { std::string b = good; patchInt(b, 4 + 8, -1); return b; }, "count -1"},
        {"huge count", [&] { std::string b = good; patchInt(b, 4 + 16, 0x7fffffff); return b; }, "does not fit"},
        {"face past the vertices",
         [] { return DynFileBytes("frames 0 0\nmaterial 0 a.png\nobject o 0 0 0 0\nvertex 0 0 0 0\nface 0 0 1\n"); },
         "names vertex 1"},
        {"material nobody defines",
         [] { return DynFileBytes("frames 0 0\nmaterial 0 a.png\nobject o 7 0 0 0\n"); }, "material 7"},
        {"too many frames",
         [&] {
             std::string s(4, '\0');
             uint32_t n = static_cast<uint32_t>(tooMany.size());
             std::memcpy(s.data(), &n, 4);
             return s + std::string(tooMany.begin(), tooMany.end());
         },
         "frames, more than"},
    };
    for (const Case& c : cases) {
        // A new sandbox and asset manager for each case, since a manager keeps a file it has read
        // and all cases use the same file name.
        TDynFixture fx;
        fx.render.sandbox.Dir().Write("assets/dyn/bad.dyn", c.bytes());
        CDynamicObject o(&fx.animator, "bad");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(o.LoadDyn("assets/dyn/bad.dyn")) << c.what;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
        EXPECT_TRUE(o.GetMeshObjects().empty());
        EXPECT_EQ(o.GetCurrentAnimation(), nullptr);
        // An object whose load failed must still get through an update and a render.
        o.Update(0.1f);
        o.Render();
    }
}

TEST(DynFormat, EveryCutOfTheMeshPartIsRefused)
{
    std::vector<uint8_t> body = Body(Parse(kFull));
    // The records start after the last object; a cut there may end on a record boundary.
    size_t records = Body(Parse(std::string(kFull).substr(0, std::string(kFull).find("effect")))).size();
    // The limit is the size of the same body written without records. That length itself is not
    // tried, because it is a complete mesh part.
    for (size_t n = 0; n < records; ++n) {
        SDynFile f;
        std::string error;
        EXPECT_FALSE(ReadDynBody(body.data(), static_cast<uint32_t>(n), f, error)) << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST(DynFormat, MissingOrSceneLessTwinsAreRefused)
{
    TDynFixture fx;
    fx.render.sandbox.Dir().Write("assets/dyn/noscene.xml", "<DYNAMIC><ANIMATION name=\"a\"/></DYNAMIC>");
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {{"dyn/missing.xml", "no DYNAMIC"}, {"dyn/noscene.xml", "no SCENE"}};
    // LoadDynXml takes a name inside the assets folder, while LoadDyn below takes a path that
    // includes "assets/".
    for (const Case& c : cases) {
        CDynamicObject o(&fx.animator, "x");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(o.LoadDynXml(c.name));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(o.GetCurrentAnimation(), nullptr);
    }
    CDynamicObject o(&fx.animator, "x");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(o.LoadDyn("assets/dyn/nowhere.dyn"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not found"), std::string::npos);
}

// Comment lines count toward the line number. A "frame" needs an x and a y for each vertex of its
// object, so with one vertex it takes exactly 2 words.
TEST(DynFormat, DescriptionErrorsNameTheirLine)
{
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"frames 0\n", "line 1: \"frames\" takes 2 to 2 words, not 1"},
        {"# fine\nvertex 0 0 0 0\n", "line 2: \"vertex\" before any \"object\""},
        {"object o 0 0 0 zero\n", "line 1: \"zero\" is not a number"},
        {"object o 0 0 0 0\nvertex 0 0 0 0\nframe 1 2 3\n", "line 3: \"frame\" takes 2 to 2 words, not 3"},
        {"wobble\n", "line 1: unknown statement \"wobble\""},
        {"record 2\n", "line 1: kinds 1 and 2"},
    };
    for (const Case& c : cases) {
        SDynFile f;
        std::string error;
        EXPECT_FALSE(ParseDynDescription(c.text, f, error)) << c.text;
        // Only the start of the message is compared, so its ending may change freely.
        EXPECT_EQ(error.substr(0, std::strlen(c.says)), c.says);
    }
}
