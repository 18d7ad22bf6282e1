#include "engine/data/TXmlNode.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/util/ICallBack.h"
#include "engine/util/Log.h"

namespace {
constexpr uint32_t kMinHeader = 15;   // marker, total, header size, name length, NUL, flags
constexpr uint32_t kFirstBlock = 4096;

uint16_t LoadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

uint32_t LoadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void StoreU16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
void StoreU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Checks the header of an element image of at most `avail` bytes; its total
// and header size on success.
bool CheckHeader(const uint8_t* p, uint32_t avail, uint32_t& total, uint32_t& headerSize)
{
    if (avail < kMinHeader || LoadU32(p) != 0)
        return false;
    total = LoadU32(p + 4);
    headerSize = LoadU16(p + 8);
    uint32_t nameLength = LoadU16(p + 10);
    return nameLength >= 1 && headerSize == 14 + nameLength && total >= headerSize && total <= avail;
}

// Checks one length-prefixed string at pos inside [.., end); advances pos.
bool CheckString(const uint8_t* p, uint32_t& pos, uint32_t end)
{
    if (end - pos < 2)
        return false;
    uint32_t length = LoadU16(p + pos);
    if (end - pos - 2 < length)
        return false;
    pos += 2 + length;
    return true;
}

// Walks the entries of [pos, end) and of every nested child, without recursion.
bool CheckEntries(const uint8_t* p, uint32_t pos, uint32_t end)
{
    struct Frame {
        uint32_t pos, end;
    };
    std::vector<Frame> stack{{pos, end}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.pos == top.end) {
            stack.pop_back();
            continue;
        }
        if (top.end - top.pos < 4)
            return false;
        if (LoadU32(p + top.pos) != 0) {
            if (!CheckString(p, top.pos, top.end) || !CheckString(p, top.pos, top.end))
                return false;
            continue;
        }
        uint32_t total, headerSize;
        if (!CheckHeader(p + top.pos, top.end - top.pos, total, headerSize))
            return false;
        Frame child{top.pos + headerSize, top.pos + total};
        top.pos += total;
        if (stack.size() >= static_cast<size_t>(TXmlNode::kMaxDepth))
            return false;
        stack.push_back(child);
    }
    return true;
}

// One entry of an element's content, located without copying anything.
struct TEntry {
    bool child;
    uint32_t next;                 // offset behind the entry
    uint32_t nameAt, nameLength;   // attribute: offsets of the texts and their lengths (NUL counted)
    uint32_t valueAt, valueLength;
};

// The entry at pos inside [.., end); false when it does not fit (which a checked image never does).
bool ReadEntry(const uint8_t* p, uint32_t pos, uint32_t end, TEntry& e)
{
    if (end - pos < 4)
        return false;
    e.child = LoadU32(p + pos) == 0;
    if (e.child) {
        uint32_t total = LoadU32(p + pos + 4);
        e.next = pos + total;
        return total >= kMinHeader && total <= end - pos;
    }
    e.nameLength = LoadU16(p + pos);
    e.nameAt = pos + 2;
    if (end - e.nameAt < e.nameLength || end - e.nameAt - e.nameLength < 2)
        return false;
    uint32_t valuePos = e.nameAt + e.nameLength;
    e.valueLength = LoadU16(p + valuePos);
    e.valueAt = valuePos + 2;
    if (end - e.valueAt < e.valueLength)
        return false;
    e.next = e.valueAt + e.valueLength;
    return true;
}

// Text of `length` bytes (NUL counted) at p, assigned in place to reuse the caller's storage.
void AssignText(std::string& out, const uint8_t* p, uint32_t length)
{
    out.assign(SBinary::StoredText(p, length));
}

std::string TextAt(const uint8_t* p, uint32_t length) { return std::string(SBinary::StoredText(p, length)); }

// Whether the stored name of `length` bytes (NUL counted) at p reads as key.
bool NameIs(const uint8_t* p, uint32_t length, std::string_view key)
{
    // Most names differ in their length or first byte: those are settled without a scan.
    if (length < key.size() + 1 || (!key.empty() && p[0] != static_cast<uint8_t>(key[0])))
        return false;
    return SBinary::StoredText(p, length) == key;
}
} // namespace

bool IsSoundXmlImage(const void* image, uint32_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(image);
    uint32_t total, headerSize;
    return p && CheckHeader(p, count, total, headerSize) && CheckEntries(p, headerSize, total);
}

bool IsSoundXmlContent(const void* bytes, uint32_t count)
{
    return count == 0 || (bytes && CheckEntries(static_cast<const uint8_t*>(bytes), 0, count));
}

// ---- the block of a written tree ----

TXmlNode::TBlock::~TBlock()
{
    if (!borrowed)
        std::free(bytes);
}

bool TXmlNode::TBlock::Reserve(uint64_t end)
{
    if (end <= capacity)
        return true;
    if (borrowed) {
        LogError("xml: element image needs %llu bytes but its buffer holds %u; write refused",
                 static_cast<unsigned long long>(end), capacity);
        return false;
    }
    if (end > std::numeric_limits<uint32_t>::max()) {
        LogError("xml: element image would exceed 4 GB; write refused");
        return false;
    }
    uint64_t grown = capacity > 0 ? static_cast<uint64_t>(capacity) * 2 : kFirstBlock;
    while (grown < end)
        grown *= 2;
    if (grown > std::numeric_limits<uint32_t>::max())
        grown = std::numeric_limits<uint32_t>::max();
    void* bigger = std::realloc(bytes, grown);
    if (!bigger) {
        LogError("xml: out of memory growing an element image to %llu bytes", static_cast<unsigned long long>(grown));
        return false;
    }
    bytes = static_cast<uint8_t*>(bigger);
    capacity = static_cast<uint32_t>(grown);
    // Every open node of the tree points into the block: move them all.
    if (root)
        root->Rebind();
    return true;
}

// ---- construction ----

TXmlNode::TXmlNode() = default;

TXmlNode::TXmlNode(const SBinary& bytes) { Attach(bytes.GetData(), bytes.GetSize()); }

TXmlNode::TXmlNode(const std::string& elementName, void* buffer, uint32_t capacity)
{
    if (elementName.size() > kMaxName) {
        LogError("xml: element name of %zu bytes is too long (at most %u); element not written", elementName.size(),
                 kMaxName);
        return;
    }
    ownBlock = std::make_unique<TBlock>();
    if (buffer) {
        ownBlock->bytes = static_cast<uint8_t*>(buffer);
        ownBlock->capacity = capacity;
        ownBlock->borrowed = true;
    } else {
        ownBlock->Reserve(kFirstBlock);
    }
    // The tree is re-pointed on growth only once its root has a header.
    InitWrite(elementName, ownBlock.get(), 0);
    ownBlock->root = this;
}

TXmlNode::~TXmlNode()
{
    // Children and the iteration object point into the block: they go first.
    ResetIteration();
    pending.clear();
}

void TXmlNode::ResetIteration()
{
    iterChild.reset();
    activeChild = nullptr;
    restartAttributes = false;
}

void TXmlNode::Reset()
{
    ResetIteration();
    pending.clear();
    ownBlock.reset();
    block = nullptr;
    imageOffset = 0;
    name.clear();
    headerSizeField = flagsField = totalField = nullptr;
    SBinary::Clear();
    content.Clear();
}

// ---- views ----

uint32_t TXmlNode::GetTotal() const { return totalField ? LoadU32(totalField) : 0; }

bool TXmlNode::HasChildren() const { return flagsField && LoadU16(flagsField) != 0; }

void TXmlNode::BindViews(uint8_t* image)
{
    uint32_t headerSize = LoadU16(image + 8);
    uint32_t nameLength = LoadU16(image + 10);
    // Both views only ever borrow: the bytes belong to a block or to the lender.
    // (Bytes a caller loaded into a view through the SBinary interface are released.)
    if (!attached)
        SBinary::Clear();
    if (!content.attached)
        content.Clear();
    Borrow(image, headerSize, 0);
    totalField = image + 4;
    headerSizeField = image + 8;
    flagsField = image + headerSize - 2;
    content.Borrow(image + headerSize, LoadU32(totalField) - headerSize, content.GetPosition());
    if (name.size() + 1 != nameLength || std::memcmp(name.data(), image + 12, name.size()) != 0)
        name = TextAt(image + 12, nameLength);
}

void TXmlNode::AttachTrusted(const uint8_t* image)
{
    if (iterChild || activeChild)
        ResetIteration();
    restartAttributes = false;
    if (!pending.empty())
        pending.clear();
    if (ownBlock)
        ownBlock.reset();
    block = nullptr;
    content.Seek(0);
    BindViews(const_cast<uint8_t*>(image));
}

void TXmlNode::Rebind()
{
    BindViews(block->bytes + imageOffset);
    for (auto& child : pending)
        child->Rebind();
}

void TXmlNode::Attach(const void* image, uint32_t count)
{
    if (!IsSoundXmlImage(image, count)) {
        Reset();
        LogError("xml: malformed element image (%u bytes); read as an empty element", count);
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(image);
    if (ownBlock && !ownBlock->borrowed && ownBlock->bytes) {
        auto at = reinterpret_cast<uintptr_t>(p);
        auto start = reinterpret_cast<uintptr_t>(ownBlock->bytes);
        if (at >= start && at - start < ownBlock->capacity) {
            OwnCopy(p, LoadU32(p + 4));
            return;
        }
    }
    AttachTrusted(p);
}

// ---- reading ----

std::string TXmlNode::GetAttribute(std::string_view key) const
{
    const uint8_t* p = content.GetData();
    const uint32_t end = content.GetSize();
    TEntry e;
    for (uint32_t pos = 0; pos < end && ReadEntry(p, pos, end, e); pos = e.next) {
        if (!e.child && NameIs(p + e.nameAt, e.nameLength, key))
            return TextAt(p + e.valueAt, e.valueLength);
    }
    return std::string();
}

bool TXmlNode::NextChild(TXmlNode** out)
{
    // Children still being written are folded in first, so that they are seen.
    Flush();
    if (activeChild) {
        if (activeChild->NextChild(out))
            return true;
        activeChild = nullptr;
        if (hookCallback)
            hookCallback->OnEvent(CallBackFlag(false));
    }
    // Most elements are leaves: they end here without making an iteration object.
    if (!HasChildren()) {
        iterChild.reset();
        *out = nullptr;
        return false;
    }
    if (!iterChild) {
        content.Rewind();
        iterChild = std::make_unique<TXmlNode>();
    }
    *out = iterChild.get();
    const uint8_t* p = content.GetData();
    const uint32_t end = content.GetSize();
    TEntry e;
    for (uint32_t pos = content.GetPosition(); pos < end && ReadEntry(p, pos, end, e); pos = e.next) {
        if (!e.child)
            continue;
        content.Seek(e.next);
        iterChild->AttachTrusted(p + pos);
        if (!hookName.empty() && iterChild->name == hookName) {
            activeChild = iterChild.get();
            if (hookCallback)
                hookCallback->OnEvent(CallBackFlag(true));
        }
        return true;
    }
    content.Seek(end);
    iterChild.reset();
    *out = nullptr;
    return false;
}

bool TXmlNode::NextAttribute(std::string& attrName, std::string& value)
{
    Flush();
    if (restartAttributes) {
        content.Rewind();
        restartAttributes = false;
    }
    const uint8_t* p = content.GetData();
    const uint32_t end = content.GetSize();
    TEntry e;
    for (uint32_t pos = content.GetPosition(); pos < end && ReadEntry(p, pos, end, e); pos = e.next) {
        if (e.child)
            continue;
        content.Seek(e.next);
        AssignText(attrName, p + e.nameAt, e.nameLength);
        AssignText(value, p + e.valueAt, e.valueLength);
        return true;
    }
    content.Seek(end);
    return false;
}

void TXmlNode::ResetAttributes() { restartAttributes = true; }

void TXmlNode::RestartChildren()
{
    iterChild.reset();
    activeChild = nullptr;
}

void TXmlNode::SetChildHook(const std::string& childName, ICallBack* callback)
{
    hookName = childName;
    hookCallback = callback;
}

// ---- copies ----

void TXmlNode::StartOwnedBlock(uint32_t capacity)
{
    Reset();
    ownBlock = std::make_unique<TBlock>();
    // Sized to the image, not to the first block of a tree being written: a
    // view keeps a copy per piece, thousands of them. A write to a copy grows
    // it as any block.
    if (capacity > 0) {
        ownBlock->bytes = static_cast<uint8_t*>(std::malloc(capacity));
        ownBlock->capacity = ownBlock->bytes ? capacity : 0;
    }
    block = ownBlock.get();
    imageOffset = 0;
}

void TXmlNode::Assign(const TXmlNode& other)
{
    if (this == &other)
        return;
    uint32_t total = other.GetTotal();
    if (total == 0) {
        Reset();
        return;
    }
    OwnCopy(other.GetData(), total);
}

void TXmlNode::OwnCopy(const uint8_t* image, uint32_t total)
{
    // The image may lie in the block about to be released (a child of this
    // node, or of the node it was copied from): copy it out first.
    std::vector<uint8_t> copy(image, image + total);
    StartOwnedBlock(total);
    if (!block->bytes) {
        Reset();
        return;
    }
    std::memcpy(block->bytes, copy.data(), total);
    BindViews(block->bytes);
    ownBlock->root = this;
}

void TXmlNode::Clone(void** out)
{
    *out = nullptr;
    Flush();
    uint32_t total = GetTotal();
    if (total == 0)
        return;
    uint8_t* copy = new uint8_t[total];
    std::memcpy(copy, GetData(), total);
    *out = copy;
}

std::vector<uint8_t> TXmlNode::GetImage()
{
    Flush();
    uint32_t total = GetTotal();
    return total ? std::vector<uint8_t>(GetData(), GetData() + total) : std::vector<uint8_t>();
}

void TXmlNode::WrapContent(const void* bytes, uint32_t count)
{
    if (!IsSoundXmlContent(bytes, count)) {
        Reset();
        LogError("xml: malformed element entries (%u bytes); read as an empty element", count);
        return;
    }
    // The entries may lie in our own block: copy them out before it is released.
    const uint8_t* src = static_cast<const uint8_t*>(bytes);
    std::vector<uint8_t> copy(src, src + count);
    StartOwnedBlock(count + 19);
    InitWrite("file", block, 0);
    if (!block || !AppendBytes(copy.data(), count)) {
        Reset();
        return;
    }
    StoreU16(flagsField, 1);
    ownBlock->root = this;
}

// ---- writing ----

bool TXmlNode::Writable()
{
    if (block)
        return true;
    LogError("xml: element %s only reads borrowed bytes; write refused", name.c_str());
    return false;
}

void TXmlNode::InitWrite(const std::string& elementName, TBlock* into, uint32_t offset)
{
    block = into;
    imageOffset = offset;
    uint32_t nameLength = static_cast<uint32_t>(elementName.size()) + 1;
    uint32_t headerSize = 14 + nameLength;
    if (!block->Reserve(static_cast<uint64_t>(offset) + headerSize)) {
        block = nullptr;
        return;
    }
    uint8_t* image = block->bytes + offset;
    StoreU32(image, 0);
    StoreU32(image + 4, headerSize);
    StoreU16(image + 8, static_cast<uint16_t>(headerSize));
    StoreU16(image + 10, static_cast<uint16_t>(nameLength));
    std::memcpy(image + 12, elementName.data(), elementName.size());
    image[11 + nameLength] = 0;
    StoreU16(image + headerSize - 2, 0);
    name = elementName;
    content.Clear();
    BindViews(image);
}

void TXmlNode::SetTotal(uint32_t total)
{
    StoreU32(totalField, total);
    uint32_t headerSize = LoadU16(headerSizeField);
    content.Borrow(GetData() + headerSize, total - headerSize, content.GetPosition());
}

bool TXmlNode::AppendBytes(const void* src, uint32_t count)
{
    uint32_t total = GetTotal();
    if (!block->Reserve(static_cast<uint64_t>(imageOffset) + total + count))
        return false;
    // An empty ".xmla" file gives no bytes and possibly no source pointer at all.
    if (count)
        std::memcpy(block->bytes + imageOffset + total, src, count);
    SetTotal(total + count);
    return true;
}

void TXmlNode::AddAttribute(const std::string& attrName, const std::string& value)
{
    Flush();
    if (!Writable())
        return;
    for (const std::string* text : {&attrName, &value}) {
        if (text->size() > SBinary::kMaxString) {
            LogError("xml: attribute %.40s of element %s: %zu bytes is too long (at most %u); not written",
                     attrName.c_str(), name.c_str(), text->size(), SBinary::kMaxString);
            return;
        }
    }
    // Both strings in one piece, so that a refused write leaves no half entry.
    SBinary entry;
    entry.WriteString(attrName);
    entry.WriteString(value);
    AppendBytes(entry.GetData(), entry.GetSize());
}

void TXmlNode::AddIntAttribute(const std::string& attrName, int value)
{
    AddAttribute(attrName, std::to_string(value));
}

TXmlNode* TXmlNode::AddChild(const std::string& childName)
{
    Flush();
    if (!Writable())
        return nullptr;
    if (childName.size() > kMaxName) {
        LogError("xml: element name of %zu bytes is too long (at most %u); child of %s not written", childName.size(),
                 kMaxName, name.c_str());
        return nullptr;
    }
    uint32_t offset = imageOffset + GetTotal();
    // Room for the child's header first: growing the block re-points this node,
    // and the new child must not be in the tree before its header exists.
    if (!block->Reserve(static_cast<uint64_t>(offset) + 15 + childName.size()))
        return nullptr;
    StoreU16(flagsField, 1);
    auto child = std::make_unique<TXmlNode>();
    child->InitWrite(childName, block, offset);
    pending.push_back(std::move(child));
    return pending.back().get();
}

void TXmlNode::FlushPending()
{
    uint32_t total = GetTotal();
    for (auto& child : pending) {
        child->Flush();
        total += child->GetTotal();
    }
    pending.clear();
    SetTotal(total);
}
