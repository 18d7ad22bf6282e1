/*
 * Checks where LoadXmlNode finds a description and what it makes of it. An image from the
 * installed source is preferred to a loose .xml file, and so is raw .xmla content, which gets a
 * root named "file" put around it; XML text is converted under the same root. Each loading test
 * but the converter comparison works on files in its own TSandbox and compares the result through
 * DumpXmlTree, where "file()[]" means nothing was found and "()[]" means the image was refused.
 * The source and the path hook are global, so tests that install them hold a TSeamGuard.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "tests/engine/data/XmlDump.h"
#include "engine/util/ICallBack.h"
#include "tests/support/TestSupport.h"

namespace {
// Gives the image of one element as a string. As an .xmla file this is raw content: the children
// of a root, without the root's own header.
std::string ContentOf(const std::string& elementName, const std::string& attr)
{
    TXmlNode w(elementName);
    w.AddAttribute("k", attr);
    std::vector<uint8_t> image = w.GetImage();
    return std::string(image.begin(), image.end());
}

// Restores the installed seams when a test ends.
struct TSeamGuard {
    // Done in a destructor because a failing ASSERT returns from the test early, and a hook left
    // behind would reach later tests.
    ~TSeamGuard()
    {
        SetXmlImageSource(nullptr);
        SetXmlAssetPathHook(nullptr);
    }
};

// PackedSource is a plain function and cannot carry state, so its input and its record are
// globals.
std::string lastAskedName;
std::vector<uint8_t> packedImage;

// Knows a single name, spelled with a backslash. Null sends LoadXmlNode on to the loose files;
// otherwise the bytes stay owned by packedImage.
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
    EXPECT_EQ(DumpXmlTree(node), "file()[Y(k=raw,)[]]");

    std::filesystem::remove(sandbox.Dir().Path() / "assets/a/b.xmla");
    // With the raw file gone the XML text is read, and a backslash in the name leads to the same
    // file.
    LoadXmlNode("a\\b.xml", node);
    EXPECT_EQ(DumpXmlTree(node), "file()[X(v=xml,)[]]");
}

TEST(LoadXmlNode, MissingDescriptionIsAnEmptyRootFile)
{
    TSandbox sandbox;
    TXmlNode node;
    testing::internal::CaptureStderr();
    LoadXmlNode("nowhere/missing.xml", node);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.xml"), std::string::npos);
    EXPECT_EQ(DumpXmlTree(node), "file()[]");
    EXPECT_TRUE(node.IsValid());
}

TEST(LoadXmlNode, FolderNamedAsADescriptionIsAnEmptyRootFile)
{
    TSandbox sandbox;
    std::filesystem::create_directories(sandbox.Dir().Path() / "assets/pics/folder.xml");
    for (const char* name : {"pics/folder.xml", ""}) {
        TXmlNode node;
        testing::internal::CaptureStderr();
        LoadXmlNode(name, node);
        // Ends the capture and drops the text: only the empty root matters here, not whether a
        // message appears.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(DumpXmlTree(node), "file()[]") << name;
    }
}

TEST(LoadXmlNode, MalformedRawContentReadsAsEmpty)
{
    TSandbox sandbox;
    std::string raw = ContentOf("Y", "raw");
    // The element is 16 + 4 + 6 = 26 bytes long and says so in its total, but only 23 are left in
    // the file.
    sandbox.Dir().Write("assets/cut.xmla", raw.substr(0, raw.size() - 3));
    TXmlNode node;
    testing::internal::CaptureStderr();
    LoadXmlNode("cut.xml", node);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(DumpXmlTree(node), "()[]");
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
    // The same address shows that nothing was copied, so packedImage must not change while node
    // reads it.
    EXPECT_EQ(node.GetData(), packedImage.data());
    EXPECT_EQ(DumpXmlTree(node), "file()[PACKED()[]]");

    LoadXmlNode("c.xml", node);   // the source has no image: the loose file is read
    EXPECT_EQ(DumpXmlTree(node), "file()[LOOSE()[]]");
}

TEST(LoadXmlNode, PathHookRedirectsLooseFiles)
{
    TSandbox sandbox;
    TSeamGuard guard;
    sandbox.Dir().Write("alt/assets/d.xml", "<MOVED/>");
    // The hook receives the path with its assets folder: "assets/d.xml" becomes
    // "alt/assets/d.xml".
    SetXmlAssetPathHook(UnderAlt);
    TXmlNode node;
    LoadXmlNode("d.xml", node);
    EXPECT_EQ(DumpXmlTree(node), "file()[MOVED()[]]");
    // The argument holds two backslashes, then one; the doubled one becomes a single slash.
    EXPECT_EQ(NativeFilePath("assets\\\\a\\b.xml"), "assets/a/b.xml");
}

TEST(LoadXmlNode, SeedImagesMatchTheConverter)
{
    // The fuzz seeds were made from these fixtures by tools/xmlimage; a change of
    // the converter or the layout shows here first.
    for (const char* name : {"animator", "view", "playlist"}) {
        TXmlNode converted;
        ConvertXmlFile((SourceDir() / "tests/data/xml" / (std::string(name) + ".xml")).string(), converted);
        std::vector<uint8_t> image = converted.GetImage();
        std::string seed = ReadFileBytes(SourceDir() / "tests/fuzz/corpus/XmlImage" / (std::string(name) + ".img"));
        EXPECT_EQ(std::string(image.begin(), image.end()), seed) << name;
        std::string raw = ReadFileBytes(SourceDir() / "tests/fuzz/corpus/XmlImage" / (std::string(name) + ".xmla"));
        // The raw form is the image without the root's header, which for "file" is 14 + 5 = 19
        // bytes.
        EXPECT_EQ(raw, seed.substr(19)) << name;
    }
}

TEST(LoadXmlNode, ViewFixtureWalksWithTheMiniHook)
{
    TSandbox sandbox;
    // copy_file does not create folders, so assets has to exist first.
    std::filesystem::create_directories(sandbox.Dir().Path() / "assets");
    std::filesystem::copy_file(SourceDir() / "tests/data/xml/view.xml", sandbox.Dir().Path() / "assets/view.xml");
    TXmlNode file;
    LoadXmlNode("view.xml", file);
    TXmlNode* view;
    ASSERT_TRUE(file.NextChild(&view));
    ASSERT_TRUE(view->IsName("VIEW"));
    // Keep the view: the hook and the walk below must not depend on file's iteration.
    TXmlNode kept;
    kept.Assign(*view);
    struct TInside : ICallBack {
        bool inside = false;
        void OnEvent(void* sender) override { inside = CallBackFlagValue(sender); }
    } hook;
    kept.SetChildHook("MINI", &hook);
    // A star marks children handed out while the hook's flag is set: MINI and its two entities.
    // LINK comes without one because the flag is cleared before it is returned.
    std::vector<std::string> seen;
    TXmlNode* child;
    while (kept.NextChild(&child))
        seen.push_back(child->GetName() + (hook.inside ? "*" : "") + ":" + child->GetAttribute("name"));
    EXPECT_EQ(seen, (std::vector<std::string>{"ENTITY:gate", "MINI*:sacks_puzzle", "ENTITY*:sack_1",
                                              "ENTITY*:sack_2", "LINK:", "SCRIPT:"}));
    kept.RestartChildren();
    // Takes the hook out again, so this pass runs without calls to it.
    kept.SetChildHook("", nullptr);
    while (kept.NextChild(&child)) {
        if (child->IsName("SCRIPT")) {
            EXPECT_NE(child->GetContent().find("\nfunction OnOpen()\n"), std::string::npos);
        }
    }
}
