/*
 * Checks the binary image that TXmlNode writes and reads: its bytes, look-ups, iteration, copies,
 * refusals and damaged input. The usual path builds a tree, takes its bytes with GetImage,
 * attaches a second node to them and compares what that node reads, often as one string from
 * DumpXmlTree. An attached node works on the caller's bytes, so these must outlive it. DumpXmlTree
 * rewinds only the attributes, so a half-finished child pass has to be restarted before a dump.
 * Refusals go to stderr, where LineCount expects one line each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "tests/engine/data/XmlDump.h"
#include "engine/util/ICallBack.h"

namespace {
using Bytes = std::vector<uint8_t>;

int LineCount(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// A small tree: ROOT a=1 { A x=1 {} ; B y=2 { C } ; z=3 written after the children }.
Bytes SampleImage()
{
    TXmlNode root("ROOT");
    root.AddAttribute("a", "1");
    root.AddChild("A")->AddAttribute("x", "1");
    TXmlNode* b = root.AddChild("B");
    b->AddAttribute("y", "2");
    b->AddChild("C");
    // Lies behind both children: 19 (header) + 8 (a=1) + 24 (A) + 40 (B with C) puts z=3 at offset
    // 91, and the image ends at 99.
    root.AddAttribute("z", "3");
    return root.GetImage();
}

// Logs the hook's calls next to the children's names, so their order can be compared. The log is
// borrowed and must outlive the recorder.
struct TRecorder : ICallBack {
    std::vector<std::string>* log;
    explicit TRecorder(std::vector<std::string>* l) : log(l) {}
    void OnEvent(void* sender) override { log->push_back(CallBackFlagValue(sender) ? "+" : "-"); }
};
} // namespace

TEST(TXmlNode, ImageLayoutMatchesTheFormat)
{
    TXmlNode a("A");
    // Four zero bytes, total size, header size, name length with its NUL, name, flags: 4 + 4 + 2 +
    // 2 + 2 + 2 = 16, numbers in little-endian order.
    EXPECT_EQ(a.GetImage(), (Bytes{0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 2, 0, 'A', 0, 0, 0}));
    a.AddAttribute("a", "1");
    // An attribute is two texts, each behind a 16-bit length that counts the NUL: (2 + 2) + (2 +
    // 2) = 8 more bytes.
    EXPECT_EQ(a.GetImage(), (Bytes{0, 0, 0, 0, 24, 0, 0, 0, 16, 0, 2, 0, 'A', 0, 0, 0,
                                   2, 0, 'a', 0, 2, 0, '1', 0}));
    a.AddChild("B");
    Bytes withChild = a.GetImage();
    ASSERT_EQ(withChild.size(), 40u);
    EXPECT_EQ(withChild[4], 40);   // total grew by B's 16 bytes
    EXPECT_EQ(withChild[14], 1);   // flags: has children
    EXPECT_EQ(Bytes(withChild.begin() + 24, withChild.end()),
              (Bytes{0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 2, 0, 'B', 0, 0, 0}));
}

TEST(TXmlNode, AttributeAfterChildLandsBehindIt)
{
    TXmlNode a("A");
    a.AddChild("B")->AddIntAttribute("n", -5);
    a.AddAttribute("k", "v");
    Bytes image = a.GetImage();
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(DumpXmlTree(r), "A(k=v,)[B(n=-5,)[]]");
    // B's image (16 + 9 bytes of n=-5) comes first, then k=v.
    EXPECT_EQ(image[16], 0);
    EXPECT_EQ(image[20], 25);
    EXPECT_EQ(image[41], 2);
    EXPECT_EQ(image[43], 'k');
}

TEST(TXmlNode, AttributeLookUpRules)
{
    TXmlNode w("E");
    w.AddAttribute("dup", "first");
    w.AddAttribute("dup", "second");
    w.AddChild("CHILD")->AddAttribute("hidden", "no");
    w.AddAttribute("late", "found");
    Bytes image = w.GetImage();
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(r.GetAttribute("dup"), "first");
    EXPECT_EQ(r.GetAttribute("late"), "found");
    EXPECT_EQ(r.GetAttribute("hidden"), "");   // a child's attribute is not the element's
    // A mere prefix of a stored name must not match.
    EXPECT_EQ(r.GetAttribute("du"), "");
    EXPECT_EQ(r.GetAttribute(""), "");

    // Look-ups inside a loop leave the iteration where it was.
    TXmlNode* child;
    ASSERT_TRUE(r.NextChild(&child));
    EXPECT_EQ(r.GetAttribute("late"), "found");
    EXPECT_FALSE(r.NextChild(&child));
}

// A stored text ends at its first NUL for every reader: the element image's
// attribute look-up and iteration read what the buffer's string reader reads
// and what the writer stores, so a text holding a NUL comes back the same
// after any number of saves and loads.
TEST(TXmlNode, TextsHoldingANulReadUpToItEverywhere)
{
    // E with the attributes "k" = "a\0b" and "n\0m" = "v", built by hand: the writer never stores a NUL inside.
    const Bytes image = {0, 0, 0, 0, 36, 0, 0, 0, 16, 0, 2, 0, 'E', 0, 0, 0,
                         2, 0, 'k', 0, 4, 0, 'a', 0, 'b', 0,
                         4, 0, 'n', 0, 'm', 0, 2, 0, 'v', 0};
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(r.GetAttribute("k"), "a");
    EXPECT_EQ(r.GetAttribute("n"), "v");
    EXPECT_EQ(r.GetAttribute(std::string("n\0m", 3)), "");
    std::string name, value;
    ASSERT_TRUE(r.NextAttribute(name, value));
    EXPECT_EQ(value, "a");
    ASSERT_TRUE(r.NextAttribute(name, value));
    EXPECT_EQ(name, "n");

    SBinary strings;
    // Offset 20 skips the header (16) and the text k (4), so the 6 bytes are the value's length
    // field and its 4 text bytes.
    strings.Attach(image.data() + 20, 6);
    EXPECT_EQ(strings.ReadString(), "a");

    // Written back, read again: the same text.
    TXmlNode again("E");
    again.AddAttribute("k", std::string("a\0b", 3));
    const Bytes written = again.GetImage();
    TXmlNode reread;
    reread.Attach(written.data(), static_cast<uint32_t>(written.size()));
    EXPECT_EQ(reread.GetAttribute("k"), r.GetAttribute("k"));
}

// NextChild hands out one object and moves it along, so a pointer from an earlier call shows the
// current child. The call that finds no further child returns false, sets the pointer to null and
// rewinds, so the next call begins a new pass.
TEST(TXmlNode, ChildIterationReusesOneObject)
{
    Bytes image = SampleImage();
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    TXmlNode* first;
    TXmlNode* second;
    ASSERT_TRUE(r.NextChild(&first));
    EXPECT_TRUE(first->IsName("A"));
    ASSERT_TRUE(r.NextChild(&second));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->IsName("B"));

    // The handed-out child iterates its own children independently.
    TXmlNode* grandchild;
    ASSERT_TRUE(second->NextChild(&grandchild));
    EXPECT_TRUE(grandchild->IsName("C"));
    EXPECT_FALSE(second->NextChild(&grandchild));
    EXPECT_EQ(grandchild, nullptr);

    EXPECT_FALSE(r.NextChild(&second));
    EXPECT_EQ(second, nullptr);
    // A new pass starts at the first child again.
    ASSERT_TRUE(r.NextChild(&first));
    EXPECT_TRUE(first->IsName("A"));
    // Only A has been read in this pass; without the restart the next call would give B.
    r.RestartChildren();
    ASSERT_TRUE(r.NextChild(&first));
    EXPECT_TRUE(first->IsName("A"));
}

TEST(TXmlNode, ElementWithoutChildrenEndsAtOnce)
{
    TXmlNode leaf("LEAF");
    leaf.AddAttribute("a", "1");
    // Starts as non-null, so the null below must come from NextChild.
    TXmlNode* child = reinterpret_cast<TXmlNode*>(&leaf);
    EXPECT_FALSE(leaf.NextChild(&child));
    EXPECT_EQ(child, nullptr);

    TXmlNode empty;
    EXPECT_FALSE(empty.NextChild(&child));
    EXPECT_EQ(empty.GetAttribute("a"), "");
}

// NextAttribute skips each child as a whole, so x and y stay out of the result. Unlike NextChild
// it does not rewind at the end but keeps returning false until ResetAttributes.
TEST(TXmlNode, AttributeIterationStepsOverChildrenAndStaysAtTheEnd)
{
    Bytes image = SampleImage();
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    std::string n, v, seen;
    while (r.NextAttribute(n, v))
        seen += n + v;
    EXPECT_EQ(seen, "a1z3");
    EXPECT_FALSE(r.NextAttribute(n, v));
    r.ResetAttributes();
    ASSERT_TRUE(r.NextAttribute(n, v));
    EXPECT_EQ(n, "a");
}

// With a hook set, NextChild carries on from the named child into that child's children as if they
// were siblings. The hook hears true before MINI is handed out and false before E2, both from
// inside NextChild.
TEST(TXmlNode, ChildHookWalksIntoTheNamedChild)
{
    TXmlNode w("VIEW");
    w.AddChild("E1");
    TXmlNode* mini = w.AddChild("MINI");
    mini->AddChild("M1");
    mini->AddChild("M2");
    w.AddChild("E2");
    Bytes image = w.GetImage();

    std::vector<std::string> log;
    TRecorder recorder(&log);
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    r.SetChildHook("MINI", &recorder);
    TXmlNode* child;
    while (r.NextChild(&child))
        log.push_back(child->GetName());
    EXPECT_EQ(log, (std::vector<std::string>{"E1", "+", "MINI", "M1", "M2", "-", "E2"}));
}

TEST(TXmlNode, WriteReadRoundTripThroughCloneAndAssign)
{
    Bytes image = SampleImage();
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    const std::string expected = "ROOT(a=1,z=3,)[A(x=1,)[]B(y=2,)[C()[]]]";
    EXPECT_EQ(DumpXmlTree(r), expected);

    // Clone allocates GetTotal() bytes, which the caller has to release with delete[].
    void* clone = nullptr;
    r.Clone(&clone);
    ASSERT_NE(clone, nullptr);
    TXmlNode fromClone;
    fromClone.Attach(clone, r.GetTotal());
    EXPECT_EQ(DumpXmlTree(fromClone), expected);

    // A kept child outlives the iteration that handed it out.
    TXmlNode kept;
    TXmlNode* child;
    r.NextChild(&child);
    r.NextChild(&child);
    // Assign copies B's bytes; the child pointer alone would show another element after the next
    // NextChild.
    kept.Assign(*child);
    r.RestartChildren();
    // Moves fromClone off the clone before that block is freed.
    fromClone.Attach(image.data(), static_cast<uint32_t>(image.size()));
    delete[] static_cast<uint8_t*>(clone);
    EXPECT_EQ(DumpXmlTree(kept), "B(y=2,)[C()[]]");
    // An assigned copy can be written to and read back.
    kept.AddAttribute("w", "4");
    EXPECT_EQ(DumpXmlTree(kept), "B(y=2,w=4,)[C()[]]");
}

TEST(TXmlNode, WrapContentMakesARootFile)
{
    Bytes image = SampleImage();
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    TXmlNode file;
    // r.content is what lies behind ROOT's header, 99 - 19 = 80 bytes. It gets a new header of 14
    // + 5 = 19 bytes for the name "file", so only the root's name changes.
    file.WrapContent(r.content.GetData(), r.content.GetSize());
    EXPECT_EQ(file.GetTotal(), r.content.GetSize() + 19);
    EXPECT_EQ(DumpXmlTree(file), "file(a=1,z=3,)[A(x=1,)[]B(y=2,)[C()[]]]");

    // An empty raw file (no bytes, no pointer) makes an empty root.
    TXmlNode empty;
    empty.WrapContent(nullptr, 0);
    EXPECT_EQ(empty.GetTotal(), 19u);
    EXPECT_EQ(DumpXmlTree(empty), "file()[]");
}

TEST(TXmlNode, WriterGrowsPastTheOldFixedBlock)
{
    // Saved progress larger than 256 KB used to overrun the writer's block.
    TXmlNode root("SAVE");
    // An ENTITY takes at least 273 bytes: 21 for its header, 9 for id, 231 for STATE, 12 for
    // after. 2000 of them exceed 546,000 bytes, above the 524,288 demanded below.
    const std::string value(200, 'v');
    for (int i = 0; i < 2000; ++i) {
        TXmlNode* entity = root.AddChild("ENTITY");
        entity->AddIntAttribute("id", i);
        entity->AddChild("STATE")->AddAttribute("value", value);
        entity->AddAttribute("after", "x");
    }
    Bytes image = root.GetImage();
    ASSERT_GT(image.size(), 262144u * 2);
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    int count = 0;
    TXmlNode* child;
    while (r.NextChild(&child)) {
        EXPECT_EQ(child->GetAttribute("id"), std::to_string(count));
        EXPECT_EQ(child->GetAttribute("after"), "x");
        ++count;
    }
    EXPECT_EQ(count, 2000);
}

TEST(TXmlNode, BorrowedBufferRefusesWritesThatDoNotFit)
{
    uint8_t buffer[40];
    TXmlNode w("A", buffer, sizeof buffer);
    w.AddAttribute("a", "1");   // 24 bytes
    testing::internal::CaptureStderr();
    w.AddChild("LONGNAME");     // would need 31 more
    // Needs (2 + 3) + (2 + 17) = 24 bytes with 16 left in the buffer.
    w.AddAttribute("bb", "2222222222222222");
    EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 2);
    TXmlNode r;
    // The total is still 24: a refused write leaves nothing partial behind and does not enlarge
    // the element.
    r.Attach(buffer, w.GetTotal());
    EXPECT_EQ(DumpXmlTree(r), "A(a=1,)[]");
}

TEST(TXmlNode, OverlongTextsAreRefusedWithAMessage)
{
    TXmlNode w("A");
    testing::internal::CaptureStderr();
    // Lengths are 16-bit and count the NUL: 65535 characters need 65536, one too many, while the
    // 65534 further down give exactly 65535.
    w.AddAttribute("big", std::string(65535, 'x'));
    w.AddAttribute(std::string(70000, 'n'), "v");
    // The header size is 16-bit too: 14 + 65521 + 1 = 65536 does not fit, although the name's own
    // length of 65522 would.
    EXPECT_EQ(w.AddChild(std::string(65521, 'c')), nullptr);
    EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 3);
    w.AddAttribute("fits", std::string(65534, 'y'));
    Bytes image = w.GetImage();
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(r.GetAttribute("big"), "");
    EXPECT_EQ(r.GetAttribute("fits").size(), 65534u);
}

// An attached node never changes the foreign bytes. AddChild then returns null, so its result
// cannot be chained on without a check.
TEST(TXmlNode, WritesOnBorrowedImagesAreRefused)
{
    Bytes image = SampleImage();
    Bytes before = image;
    TXmlNode r;
    r.Attach(image.data(), static_cast<uint32_t>(image.size()));
    testing::internal::CaptureStderr();
    r.AddAttribute("x", "y");
    EXPECT_EQ(r.AddChild("X"), nullptr);
    EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 2);
    EXPECT_EQ(image, before);
}

// Attach checks the image as a whole and reports once; the reads after it find an empty node and
// add no message. This holds for each length from 0 to 98, the full image being 99 bytes.
TEST(TXmlNode, TruncatedImagesReadAsEmptyWithOneMessage)
{
    Bytes image = SampleImage();
    for (size_t cut = 0; cut < image.size(); ++cut) {
        TXmlNode r;
        Bytes part(image.begin(), image.begin() + cut);
        testing::internal::CaptureStderr();
        r.Attach(part.data(), static_cast<uint32_t>(part.size()));
        TXmlNode* child;
        EXPECT_FALSE(r.NextChild(&child)) << cut;
        EXPECT_EQ(r.GetAttribute("a"), "") << cut;
        EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1) << cut;
        EXPECT_FALSE(r.IsValid());
    }
}

TEST(TXmlNode, MalformedImagesReadAsEmpty)
{
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // Offsets into SampleImage: ROOT's header is 19 bytes, then a=1 (8), then A's image.
    const Case cases[] = {
        {"marker not zero", 0, 1},
        {"total beyond the bytes", 5, 0x10},
        {"header size off by one", 8, 18},
        {"name length off by one", 10, 6},
        {"attribute length past its element", 19, 0xF0},
        {"child total past its parent", 27 + 5, 0x40},
        {"child total below its header", 27 + 4, 3},
    };
    // Each case damages one byte of a fresh image. For example, 0x10 in the total's second byte
    // turns 99 into 99 + 4096 = 4195, and a name length of 6 contradicts a header size of 19,
    // which is 14 + 5.
    for (const Case& c : cases) {
        Bytes image = SampleImage();
        image[c.offset] = c.value;
        TXmlNode r;
        testing::internal::CaptureStderr();
        r.Attach(image.data(), static_cast<uint32_t>(image.size()));
        EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1) << c.what;
        EXPECT_FALSE(r.IsValid()) << c.what;
        // Even the name reads as empty: nothing of a damaged image is used, also where ROOT's own
        // header is intact.
        EXPECT_EQ(DumpXmlTree(r), "()[]") << c.what;
    }
}

TEST(TXmlNode, NestingBeyondTheLimitIsRefused)
{
    // Builds a chain of elements whose depth counts the root. The writer itself sets no limit
    // here: the image one level too deep is built and is refused only when attached.
    auto nested = [](int depth) {
        TXmlNode root("D");
        TXmlNode* at = &root;
        for (int i = 1; i < depth; ++i)
            at = at->AddChild("D");
        return root.GetImage();
    };
    Bytes ok = nested(TXmlNode::kMaxDepth);
    Bytes deep = nested(TXmlNode::kMaxDepth + 1);
    TXmlNode r;
    r.Attach(ok.data(), static_cast<uint32_t>(ok.size()));
    EXPECT_TRUE(r.IsValid());
    testing::internal::CaptureStderr();
    // r was valid until now: a refused Attach does not keep the earlier image.
    r.Attach(deep.data(), static_cast<uint32_t>(deep.size()));
    EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1);
    EXPECT_FALSE(r.IsValid());
}

TEST(TXmlNode, AttachingToAChildOfItsOwnBlockKeepsTheBytes)
{
    Bytes image = SampleImage();
    TXmlNode owner;
    owner.Attach(image.data(), static_cast<uint32_t>(image.size()));
    TXmlNode copy;
    // Assign gives copy a block of its own, so the child found below points into memory that copy
    // owns.
    copy.Assign(owner);
    TXmlNode* child;
    ASSERT_TRUE(copy.NextChild(&child));
    ASSERT_TRUE(copy.NextChild(&child));
    // The child's bytes lie in the block copy is about to give up.
    copy.Attach(child->GetData(), child->GetTotal());
    EXPECT_EQ(DumpXmlTree(copy), "B(y=2,)[C()[]]");
}
