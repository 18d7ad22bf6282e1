#include <gtest/gtest.h>

#include <string>

#include "engine/data/TXmlNode.h"
#include "tests/engine/data/XmlDump.h"
#include "engine/data/XmlNode.h"
#include "tests/support/TestSupport.h"

namespace {
std::string Convert(const std::string& text)
{
    XmlNode doc;
    EXPECT_TRUE(doc.Parse(text));
    TXmlNode root("file");
    doc.ToBinary(root);
    root.Flush();
    return DumpXmlTree(root);
}
} // namespace

TEST(XmlNode, ConversionKeepsAttributesChildrenAndScriptText)
{
    struct Case {
        const char* xml;
        const char* image;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><!-- c --><VIEW b=\"2\" a=\"1\"><E x=\"\"/><!-- skip --><F/></VIEW>",
         "file()[VIEW(b=2,a=1,)[E(x=,)[]F()[]]]"},
        {"<E><SCRIPT>PlaySound(\"pick\")</SCRIPT><TEXT>lost</TEXT></E>",
         "file()[E()[SCRIPT(content=PlaySound(\"pick\"),)[]TEXT()[]]]"},
        // Mixed content: the elements behind the first text are not converted.
        {"<E><A/>text<B/></E>", "file()[E()[A()[]]]"},
        {"<E>text<B/></E>", "file()[E()[]]"},
        {"<A/><B/>", "file()[A()[]B()[]]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.xml), c.image) << c.xml;
}

TEST(XmlNode, CdataScriptKeepsItsLines)
{
    XmlNode doc;
    ASSERT_TRUE(doc.Parse("<SCRIPT><![CDATA[-- note\nfunction Pick() end]]></SCRIPT>"));
    TXmlNode root("file");
    doc.ToBinary(root);
    root.Flush();
    TXmlNode* script;
    ASSERT_TRUE(root.NextChild(&script));
    EXPECT_EQ(script->GetContent(), "-- note\nfunction Pick() end");
}

// Descriptions are UTF-8: character references become UTF-8 bytes, whether
// the text is parsed or loaded from a file, with or without a declaration.
TEST(XmlNode, CharacterReferencesBecomeUtf8)
{
    const std::string expected = "file()[E(a=caf\xC3\xA9,b=\xE4\xB8\xAD,)[]]";
    for (const char* head : {"", "<?xml version=\"1.0\"?>", "\xEF\xBB\xBF"}) {
        const std::string text = std::string(head) + "<E a=\"caf&#233;\" b=\"&#x4E2D;\"/>";
        EXPECT_EQ(Convert(text), expected) << head;
        TTempDir dir;
        XmlNode loaded;
        ASSERT_TRUE(loaded.LoadFile(dir.Write("e.xml", text).string()));
        TXmlNode root("file");
        loaded.ToBinary(root);
        root.Flush();
        EXPECT_EQ(DumpXmlTree(root), expected) << head;
    }
}

// An empty or blank file is an empty description, as the loose-file
// conversion reads it; xmlimage converts it to the empty root.
TEST(XmlNode, EmptyFileIsAnEmptyDocument)
{
    for (const char* text : {"", "  \n"}) {
        TTempDir dir;
        XmlNode doc;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(doc.LoadFile(dir.Write("empty.xml", text).string())) << "[" << text << "]";
        EXPECT_TRUE(doc.Parse(text));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        TXmlNode root("file");
        doc.ToBinary(root);
        root.Flush();
        EXPECT_EQ(DumpXmlTree(root), "file()[]");
    }
}

// A script image printed as XML reads back with the same text: white space
// that plain XML text would condense goes into a CDATA section.
TEST(XmlNode, PrintedScriptReadsBackUnchanged)
{
    for (const char* content : {"x  =  1", " lead", "tail ", "a\tb", "a()\nb()", "plain text", "a < b && c",
                                "s = \"]]>\""}) {
        TXmlNode image("SCRIPT");
        image.AddContent(content);
        XmlNode printed;
        printed.FromBinary(image);
        const std::string xml = printed.PrintToString();
        EXPECT_EQ(Convert(xml), "file()[SCRIPT(content=" + std::string(content) + ",)[]]") << xml;
    }
}

TEST(XmlNode, ChildIterationStopsAtTextAndRestarts)
{
    XmlNode doc;
    ASSERT_TRUE(doc.Parse("<R><A/><!-- c --><B/></R>"));
    XmlNode* root;
    ASSERT_TRUE(doc.NextChild(&root));
    EXPECT_EQ(root->GetName(), "R");
    EXPECT_TRUE(root->HasChildElements());
    XmlNode* a;
    XmlNode* b;
    ASSERT_TRUE(root->NextChild(&a));
    ASSERT_TRUE(root->NextChild(&b));
    // Both wrappers stay valid until the iteration ends.
    EXPECT_EQ(a->GetName(), "A");
    EXPECT_EQ(b->GetName(), "B");
    EXPECT_FALSE(root->NextChild(&b));
    ASSERT_TRUE(root->NextChild(&a));
    EXPECT_EQ(a->GetName(), "A");
}

TEST(XmlNode, FindSearchesDepthFirstInDocumentOrder)
{
    XmlNode doc;
    ASSERT_TRUE(doc.Parse("<R><A><T k=\"v\" n=\"1\"/></A><T k=\"v\" n=\"2\"/></R>"));
    XmlNode* found = doc.Find("T", "k", "v");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetAttribute("n"), "1");
    EXPECT_EQ(doc.Find("T", "k", "w"), nullptr);
    EXPECT_EQ(doc.Find("R", "k", "v"), nullptr);
}

TEST(XmlNode, BuildsCopiesAndPrintsElements)
{
    XmlNode root("ROOT");
    root.SetAttribute("a", "1");
    root.SetIntAttribute("n", 7);
    XmlNode* child = root.AddChild("CHILD");
    child->AddText("hello");
    XmlNode* gone = root.AddChild("GONE");
    root.DeleteChild(gone);
    EXPECT_EQ(root.PrintToString(), "<ROOT a=\"1\" n=\"7\">\n    <CHILD>hello</CHILD>\n</ROOT>\n");

    XmlNode copy;
    copy.CopyFrom(root);
    EXPECT_EQ(copy.PrintToString(), root.PrintToString());
    EXPECT_EQ(child->GetText(), "hello");
    EXPECT_FALSE(child->HasChildElements());
}

TEST(XmlNode, PrintKeepsTheByteOrderMarkItWasReadWith)
{
    XmlNode doc;
    ASSERT_TRUE(doc.Parse("\xEF\xBB\xBF<A/>"));
    EXPECT_EQ(doc.PrintToString(), "\xEF\xBB\xBF<A />\n");
    ASSERT_TRUE(doc.Parse("<A/>"));
    EXPECT_EQ(doc.PrintToString(), "<A />\n");
}

TEST(XmlNode, MalformedTextIsReportedAndYieldsNoChildren)
{
    XmlNode doc;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(doc.Parse("<A><B></A>"));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    TXmlNode root("file");
    doc.ToBinary(root);
    root.Flush();
    TXmlNode* child;
    EXPECT_FALSE(root.NextChild(&child));
}

TEST(XmlNode, ImagesPrintBackAsXml)
{
    TXmlNode w("VIEW");
    w.AddAttribute("name", "yard");
    w.AddAttribute("", "nameless");   // an image may hold it; XML cannot
    w.AddAttribute("after", "kept");
    w.AddChild("SCRIPT")->AddContent("a()\nb()");
    w.AddChild("E")->AddAttribute("x", "1");
    XmlNode printed;
    printed.FromBinary(w);
    testing::internal::CaptureStderr();
    printed.SetAttribute("", "refused");
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(printed.PrintToString(),
              "<VIEW name=\"yard\" after=\"kept\">\n    <SCRIPT>\n        <![CDATA[a()\nb()]]>\n    </SCRIPT>\n"
              "    <E x=\"1\" />\n</VIEW>\n");
}

// A text that ends inside a UTF-8 sequence is read up to its end and no
// further: the bytes behind the terminator (here a whole second element,
// kept by the string's buffer) never become part of the document.
TEST(XmlNode, TextEndingInsideAUtf8SequenceIsNotReadPastItsEnd)
{
    const std::string visible = "<R><A>t\xF0";
    std::string text = visible + std::string(1, '\0') + "XX</A><B/></R>";
    text.resize(visible.size());
    XmlNode doc;
    testing::internal::CaptureStderr();
    doc.Parse(text);
    testing::internal::GetCapturedStderr();
    TXmlNode root("file");
    doc.ToBinary(root);
    root.Flush();
    EXPECT_EQ(DumpXmlTree(root).find("B("), std::string::npos) << DumpXmlTree(root);

    // The file reader keeps TinyXML's own rules: CR LF and a lone CR become
    // LF, and the text ends at its first zero byte.
    TTempDir dir;
    XmlNode loaded;
    ASSERT_TRUE(loaded.LoadFile(dir.Write("n.xml", std::string("<E a=\"1\"/>\r\n<F/>\r<G/>\0<H/>", 27)).string()));
    TXmlNode image("file");
    loaded.ToBinary(image);
    image.Flush();
    EXPECT_EQ(DumpXmlTree(image), "file()[E(a=1,)[]F()[]G()[]]");
}

// Nesting is judged before TinyXML reads the text, whose reading grows with
// the square of the depth: what the conversion keeps (1023 levels under the
// root) parses, anything deeper is refused whole with one line. Markup that
// holds no elements (comments, CDATA, declarations, quoted values, end tags
// and empty elements) does not count.
TEST(XmlNode, NestingDeeperThanTheConversionKeepsIsRefusedBeforeParsing)
{
    auto nested = [](int levels, const std::string& inner = "") {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        text += inner;
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return text;
    };
    const std::string quiet = "<!-- <b><b> --><![CDATA[<c><c>]]><?p <d>?><e v=\"<f>\" w='>'/><g/></h>";
    struct Case {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {nested(TXmlNode::kMaxDepth - 1), true},
        {nested(TXmlNode::kMaxDepth - 2, quiet), true},
        {nested(TXmlNode::kMaxDepth), false},
        {nested(20000), false},
        {std::string(20000, '<') + "a>", true},  // no element opens: TinyXML reports the damage
    };
    for (const Case& c : cases) {
        XmlNode doc;
        testing::internal::CaptureStderr();
        const bool parsed = doc.Parse(c.text);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("nested deeper") == std::string::npos, c.parses) << c.text.substr(0, 40) << said;
        if (!c.parses) {
            EXPECT_FALSE(parsed);
            TXmlNode root("file");
            doc.ToBinary(root);
            root.Flush();
            TXmlNode* child;
            EXPECT_FALSE(root.NextChild(&child));
        }
    }

    TTempDir dir;
    XmlNode loaded;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loaded.LoadFile(dir.Write("deep.xml", nested(TXmlNode::kMaxDepth)).string()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("deep.xml"), std::string::npos);
}
