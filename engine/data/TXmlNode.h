#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/SBinary.h"

class ICallBack;

// One element of a description tree in its compact binary form, the element
// image (little-endian, unaligned):
//   u32 marker (0) | u32 total | u16 header size (15 + name length)
//   | u16 name length + 1 | name | NUL | u16 flags (1: has child elements)
//   | content: attributes (two length-prefixed strings, as SBinary writes them)
//     and child element images, in the order written.
// A child is told from an attribute by its marker: an attribute's first u16 is never 0.
//
// The SBinary base is the view of the header; `content` views the entries. A
// node reads borrowed bytes in place (archives, profile blocks) or owns a block
// (a copy, a wrapped ".xmla" file, or a tree being written).
//
// Reading: Attach checks the whole image once; a truncated or malformed image
// leaves an empty element and one line on standard error, and nothing reads
// past the bytes given. Children handed out by NextChild lie inside checked
// bytes and are trusted.
//
// Writing: a root written without a buffer owns a block that grows as needed;
// children write in place behind their parent's content. Anything written
// must be flushed (Flush, or a later write on the parent) before it is read.
class TXmlNode : public SBinary {
public:
    // Deepest nesting an image may have; deeper images are refused as malformed
    // so that recursive readers cannot exhaust the stack.
    static constexpr int kMaxDepth = 1024;
    // Longest element name: its header size must fit a u16.
    static constexpr uint32_t kMaxName = 65520;

    // An empty node: no element, no attributes, no children.
    TXmlNode();
    // Reads the image in the buffer's bytes (borrowed).
    explicit TXmlNode(const SBinary& bytes);
    // Starts writing a new element. Without a buffer the node owns a block that
    // grows; with one the image is written in place and writes that would pass
    // `capacity` bytes are refused with a message.
    explicit TXmlNode(const std::string& name, void* buffer = nullptr, uint32_t capacity = 0);
    ~TXmlNode() override;
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // ---- reading ----
    // Reads the image at `image` in place (borrowed); `count` bounds it. An
    // image inside this node's own block (one of its children) is copied first.
    void Attach(const void* image, uint32_t count) override;
    // The value of the first attribute named key, "" when there is none. Leaves
    // the iteration cursor alone, so it may be called inside a loop.
    std::string GetAttribute(std::string_view key) const;
    // The attribute "content": the text of a SCRIPT element.
    std::string GetContent() const { return GetAttribute("content"); }
    bool IsName(const std::string& text) const { return name == text; }
    const std::string& GetName() const { return name; }
    // True when the node holds an element (not empty).
    bool IsValid() const { return data != nullptr; }
    // Size of the whole image (header and content), 0 when empty.
    uint32_t GetTotal() const;

    // The next child element. Every child is handed out in the same object,
    // owned by this node: the pointer from the previous call now shows the
    // current child, and once this returns false (*out null) the object is gone.
    // Keep a child by copying it with Assign. With a child hook set, the child
    // named by the hook is handed out, then its own children as if they were
    // this element's, bracketed by the hook's callback with 1 and 0. Flushes
    // children still being written (as NextAttribute does) so they are seen;
    // GetAttribute doesn't: it sees only flushed children.
    bool NextChild(TXmlNode** out);
    // The next attribute from the same cursor as NextChild (children are stepped
    // over); false at the end, where it stays until ResetAttributes.
    bool NextAttribute(std::string& attrName, std::string& value);
    void ResetAttributes();
    // The next NextChild starts again at the first child.
    void RestartChildren();
    // The callback is not owned; it gets CallBackFlag(true/false) (see ICallBack.h).
    void SetChildHook(const std::string& childName, ICallBack* callback);

    // Makes this node own a copy of another (flushed) element.
    void Assign(const TXmlNode& other);
    // Flushes, then a new[] block holding the whole image in *out (null when
    // empty); the caller releases it with delete[]. Its size is GetTotal().
    void Clone(void** out) override;
    // Flushes, then a copy of the whole image.
    std::vector<uint8_t> GetImage();
    // Makes the node a root "file" owning a copy of the given entries (the
    // content of a ".xmla" file); malformed entries give an empty node and a message.
    void WrapContent(const void* bytes, uint32_t count);

    // ---- writing ----
    // A name or value longer than 65534 bytes is refused with a message (the
    // attribute is not written); so is any write on a node that only reads
    // borrowed bytes.
    void AddAttribute(const std::string& attrName, const std::string& value);
    void AddIntAttribute(const std::string& attrName, int value);
    void AddContent(const std::string& text) { AddAttribute("content", text); }
    // A child element written right behind this element's current content. It
    // belongs to this node and stays valid until this node's next write
    // (AddAttribute, AddChild, Flush, Clone) or destruction. Null, with a
    // message, when the name is too long or the node can't be written.
    TXmlNode* AddChild(const std::string& childName);
    // Folds the finished children into this element's total.
    void Flush()
    {
        if (!pending.empty())
            FlushPending();
    }

    // Copy of the element name (changing it does not change the image).
    std::string name;
    // Pointers into the image (unaligned: use memcpy): u16 header size, u16 flags, u32 total.
    uint8_t* headerSizeField = nullptr;
    uint8_t* flagsField = nullptr;
    uint8_t* totalField = nullptr;
    // The entries; its read cursor is shared by attribute and child iteration.
    SBinary content;

private:
    // The bytes a written tree lives in; owned by the root node of the tree.
    struct TBlock {
        ~TBlock();
        uint8_t* bytes = nullptr;
        uint32_t capacity = 0;
        bool borrowed = false;
        TXmlNode* root = nullptr;
        // Makes room for `end` bytes, growing an owned block (and re-pointing the
        // tree's open nodes); false with a message when that's impossible.
        bool Reserve(uint64_t end);
    };

    void Reset();
    void ResetIteration();
    // Points the header and content views at an image already known to be sound.
    void BindViews(uint8_t* image);
    void AttachTrusted(const uint8_t* image);
    void Rebind();
    bool Writable();
    void StartOwnedBlock(uint32_t capacity);
    void OwnCopy(const uint8_t* image, uint32_t total);
    void InitWrite(const std::string& elementName, TBlock* into, uint32_t offset);
    bool AppendBytes(const void* src, uint32_t count);
    void SetTotal(uint32_t total);
    bool HasChildren() const;
    void FlushPending();

    std::unique_ptr<TBlock> ownBlock;
    TBlock* block = nullptr;
    uint32_t imageOffset = 0;
    std::vector<std::unique_ptr<TXmlNode>> pending;
    std::unique_ptr<TXmlNode> iterChild;
    TXmlNode* activeChild = nullptr;
    bool restartAttributes = false;
    std::string hookName;
    ICallBack* hookCallback = nullptr;
};

// Checks a complete element image: true when every header, string and child
// lies inside `count` bytes and nesting stays within kMaxDepth.
bool IsSoundXmlImage(const void* image, uint32_t count);
// Checks a sequence of entries (the content of an element or of a ".xmla" file).
bool IsSoundXmlContent(const void* bytes, uint32_t count);

#include "engine/data/XmlSource.h"
