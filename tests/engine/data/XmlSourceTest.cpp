#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "tests/support/TestSupport.h"

namespace {
std::string Dump(TXmlNode& node)
{
    std::string out = node.GetName() + "(";
    std::string n, v;
    node.ResetAttributes();
    while (node.NextAttribute(n, v))
        out += n + "=" + v + ",";
    out += ")[";
    TXmlNode* child;
    while (node.NextChild(&child))
        out += Dump(*child);
    return out + "]";
}

std::string ContentOf(const std::string& elementName, const std::string& attr)
{
    TXmlNode w(elementName);
    w.AddAttribute("k", attr);
    std::vector<uint8_t> image = w.GetImage();
    return std::string(image.begin(), image.end());
}

// Restores the installed seams when a test ends.
struct TSeamGuard {
    ~TSeamGuard()
    {
        SetXmlImageSource(nullptr);
        SetXmlAssetPathHook(nullptr);
    }
};

std::string lastAskedName;
std::vector<uint8_t> packedImage;

const void* PackedSource(const std::string& name, uint32_t& size)
{
    lastAskedName = name;
    if (name != "a\\b.xml")
        return nullptr;
    size = static_cast<uint32_t>(packedImage.size());
    return packedImage.data();
}

std::string UnderAlt(const std::string& path) { return "alt/" + path; }
} // namespace

TEST(LoadXmlNode, LooseRawContentComesBeforeXmlText)
{
    TSandbox sandbox;
    sandbox.Dir().Write("assets/a/b.xml", "<X v=\"xml\"/>");
    sandbox.Dir().Write("assets/a/b.xmla", ContentOf("Y", "raw"));
    TXmlNode node;
    LoadXmlNode("a/b.xml", node);
    EXPECT_EQ(Dump(node), "file()[Y(k=raw,)[]]");

    std::filesystem::remove(sandbox.Dir().Path() / "assets/a/b.xmla");
    LoadXmlNode("a\\b.xml", node);
    EXPECT_EQ(Dump(node), "file()[X(v=xml,)[]]");
}

TEST(LoadXmlNode, MissingDescriptionIsAnEmptyRootFile)
{
    TSandbox sandbox;
    TXmlNode node;
    testing::internal::CaptureStderr();
    LoadXmlNode("nowhere/missing.xml", node);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.xml"), std::string::npos);
    EXPECT_EQ(Dump(node), "file()[]");
    EXPECT_TRUE(node.IsValid());
}

TEST(LoadXmlNode, MalformedRawContentReadsAsEmpty)
{
    TSandbox sandbox;
    std::string raw = ContentOf("Y", "raw");
    sandbox.Dir().Write("assets/cut.xmla", raw.substr(0, raw.size() - 3));
    TXmlNode node;
    testing::internal::CaptureStderr();
    LoadXmlNode("cut.xml", node);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(Dump(node), "()[]");
}

TEST(LoadXmlNode, PackedImagesComeFirstAndAreBorrowed)
{
    TSandbox sandbox;
    TSeamGuard guard;
    sandbox.Dir().Write("assets/a/b.xml", "<X/>");
    sandbox.Dir().Write("assets/c.xml", "<LOOSE/>");
    TXmlNode packed("file");
    packed.AddChild("PACKED");
    packedImage = packed.GetImage();
    SetXmlImageSource(PackedSource);

    TXmlNode node;
    LoadXmlNode("a/b.xml", node);
    EXPECT_EQ(lastAskedName, "a\\b.xml");
    EXPECT_EQ(node.GetData(), packedImage.data());
    EXPECT_EQ(Dump(node), "file()[PACKED()[]]");

    LoadXmlNode("c.xml", node);   // the source has no image: the loose file is read
    EXPECT_EQ(Dump(node), "file()[LOOSE()[]]");
}

TEST(LoadXmlNode, PathHookRedirectsLooseFiles)
{
    TSandbox sandbox;
    TSeamGuard guard;
    sandbox.Dir().Write("alt/assets/d.xml", "<MOVED/>");
    SetXmlAssetPathHook(UnderAlt);
    TXmlNode node;
    LoadXmlNode("d.xml", node);
    EXPECT_EQ(Dump(node), "file()[MOVED()[]]");
    EXPECT_EQ(NativeFilePath("assets\\\\a\\b.xml"), "assets/a/b.xml");
}
