/*
 * Keeps a run of bytes in memory with an append end and a separate read cursor, and reads or
 * writes single values on an open C file. Appends go through WriteBytes, which asks Reserve for
 * room and writes at data + size, whatever the read position is. Reads compare against Remaining
 * first and hand a shortfall to Overrun. The attached flag decides whether the block is freed, so
 * code that changes data must keep attached, capacity and cursor in step with it. The file helpers
 * share no state with the buffer and depend on the FILE's own position.
 */
#include "engine/data/SBinary.h"

#include <cstdlib>
#include <limits>

#include "engine/util/Log.h"

SBinary::SBinary(const SBinary& other) { CopyFrom(other); }

SBinary::SBinary(SBinary&& other) noexcept { TakeFrom(other); }

SBinary& SBinary::operator=(const SBinary& other)
{
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

SBinary& SBinary::operator=(SBinary&& other) noexcept
{
    if (this != &other) {
        Clear();
        TakeFrom(other);
    }
    return *this;
}

SBinary::~SBinary()
{
    if (!attached)
        std::free(data);
}

// Expects an empty, owned target, which both callers provide: WriteBytes appends, so leftover
// bytes would end up in front of the copy. The failed and noticed flags are not carried over, so a
// copy reports its own first overrun.
void SBinary::CopyFrom(const SBinary& other)
{
    if (other.attached) {
        Attach(other.data, other.size);
    } else if (other.size > 0) {
        WriteBytes(other.size, other.data);
    }
    // Has to follow the bytes: Seek clamps to size, which is still 0 before them.
    Seek(other.position);
}

// Overwrites data without freeing it, so the target must hold no owned block. The source is
// emptied because otherwise both destructors would free the same block.
void SBinary::TakeFrom(SBinary& other)
{
    size = other.size;
    position = other.position;
    lastWrite = other.lastWrite;
    data = other.data;
    cursor = other.cursor;
    attached = other.attached;
    capacity = other.capacity;
    failed = other.failed;
    noticed = other.noticed;
    other.data = other.cursor = other.lastWrite = nullptr;
    other.size = other.position = other.capacity = 0;
    other.attached = other.failed = other.noticed = false;
}

void SBinary::Clear()
{
    if (!attached)
        std::free(data);
    data = cursor = lastWrite = nullptr;
    size = position = capacity = 0;
    attached = failed = noticed = false;
}

// The result is null both for an empty buffer and when malloc fails; GetSize tells the two apart.
void SBinary::Clone(void** out)
{
    *out = nullptr;
    if (size == 0)
        return;
    void* copy = std::malloc(size);
    if (!copy)
        return;
    std::memcpy(copy, data, size);
    *out = copy;
}

void SBinary::Attach(const void* bytes, uint32_t count)
{
    Clear();
    // Borrowed bytes are only read: capacity == size leaves no room for appends.
    data = cursor = static_cast<uint8_t*>(const_cast<void*>(bytes));
    // A null pointer counts as empty whatever count says, so no read can reach it.
    size = capacity = bytes ? count : 0;
    attached = true;
}

bool SBinary::LoadFromFile(const std::string& path, bool sizePrefixed)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // A failed ftell gives -1, which is treated as an empty file.
    uint64_t available = length > 0 ? static_cast<uint64_t>(length) : 0;
    uint64_t count = available;
    if (sizePrefixed) {
        uint32_t announced = 0;
        // The prefix itself is not data: a 10-byte file holds at most 6 bytes, so an announced 8
        // is cut to 6. A file shorter than the prefix loads as empty.
        available = available >= 4 ? available - 4 : 0;
        if (std::fread(&announced, 4, 1, file) != 1)
            announced = 0;
        count = announced;
        // A prefix larger than the file would have us allocate and read garbage:
        // keep the bytes that exist and say so.
        if (count > available) {
            LogError("binary: %s announces %u bytes but holds %llu", path.c_str(), announced,
                     static_cast<unsigned long long>(available));
            count = available;
        }
    }
    if (count > std::numeric_limits<uint32_t>::max()) {
        LogError("binary: %s is too large to load", path.c_str());
        std::fclose(file);
        return false;
    }
    // At least one byte, because malloc(0) may return null and would then pass for a lack of
    // memory.
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(count > 0 ? count : 1));
    size_t got = bytes ? std::fread(bytes, 1, count, file) : 0;
    std::fclose(file);
    if (!bytes)
        return false;
    // The old contents go only now that the new block exists, so each failure above leaves the
    // buffer unchanged.
    Clear();
    data = cursor = bytes;
    // Uses what fread delivered, so a read that stops early leaves the rest as spare capacity, not
    // as data.
    size = static_cast<uint32_t>(got);
    capacity = static_cast<uint32_t>(count);
    return true;
}

bool SBinary::SaveToFile(const std::string& path) const
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(&size, 4, 1, file) == 1;
    if (ok && size > 0)
        ok = std::fwrite(data, 1, size, file) == size;
    // fclose flushes buffered bytes, so a full disk may show up only here. It stands first in the
    // expression so that the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        LogError("binary: could not write %s", path.c_str());
    return ok;
}

// Makes room for count bytes beyond size without changing size. On failure the contents stay
// intact, since realloc keeps the old block when it returns null.
bool SBinary::Reserve(uint32_t count)
{
    // Added in 64 bits: a 32-bit sum could wrap to a small number and pass the capacity check.
    uint64_t needed = static_cast<uint64_t>(size) + count;
    if (needed <= capacity)
        return true;
    if (attached) {
        LogError("binary: append of %u bytes to a borrowed buffer refused", count);
        return false;
    }
    if (needed > std::numeric_limits<uint32_t>::max()) {
        LogError("binary: buffer would exceed 4 GB; append refused");
        return false;
    }
    // Geometric growth: one reallocation per append made long records quadratic.
    uint64_t grown = capacity < 64 ? 64 : static_cast<uint64_t>(capacity) * 2;
    // Doubling may fall short: with 60 of 64 bytes used, appending 100 needs 160, more than 128.
    if (grown < needed)
        grown = needed;
    if (grown > std::numeric_limits<uint32_t>::max())
        grown = std::numeric_limits<uint32_t>::max();
    void* bigger = std::realloc(data, grown);
    if (!bigger) {
        LogError("binary: out of memory growing a buffer to %llu bytes", static_cast<unsigned long long>(grown));
        return false;
    }
    data = static_cast<uint8_t*>(bigger);
    // realloc may have moved the block, so the cursor is rebuilt from position. lastWrite is left
    // stale until WriteBytes sets it.
    cursor = data + position;
    capacity = static_cast<uint32_t>(grown);
    return true;
}

bool SBinary::WriteBytes(uint32_t count, const void* src)
{
    if (!Reserve(count))
        return false;
    lastWrite = data + size;
    if (count > 0)
        std::memcpy(lastWrite, src, count);
    size += count;
    return true;
}

bool SBinary::WriteString(const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > kMaxString) {
        LogError("binary: string of %zu bytes is too long to store (at most %u)", length, kMaxString);
        return false;
    }
    // At most 65535, so it fits the u16. "abc" is stored as the length 4, three letters and a NUL,
    // 6 bytes in all.
    uint16_t stored = static_cast<uint16_t>(length + 1);
    // Room for the whole record is taken at once, so none of the three appends can fail and leave
    // half a string.
    if (!Reserve(2 + stored))
        return false;
    WriteBytes(2, &stored);
    WriteBytes(static_cast<uint32_t>(length), text ? text : "");
    uint8_t nul = 0;
    WriteBytes(1, &nul);
    // Points at the first character, past the length, not at the NUL appended last.
    lastWrite = data + size - stored;
    return true;
}

bool SBinary::WriteString(const std::string& text)
{
    // Judges the full size, although the call below stores only up to the first NUL.
    if (text.size() > kMaxString) {
        LogError("binary: string of %zu bytes is too long to store (at most %u)", text.size(), kMaxString);
        return false;
    }
    return WriteString(text.c_str());
}

void SBinary::Overrun(const char* what, uint32_t wanted)
{
    if (!failed)
        LogError("binary: %s of %u bytes at offset %u runs past the end (%u bytes)", what, wanted, position, size);
    failed = true;
    // Comes after the message, which prints the offset where the read began.
    Seek(size);
}

bool SBinary::ReadBytes(void* dst, uint32_t count)
{
    if (count > Remaining()) {
        std::memset(dst, 0, count);
        Overrun("read", count);
        return false;
    }
    if (count > 0)
        std::memcpy(dst, data + position, count);
    position += count;
    cursor = data + position;
    return true;
}

std::string SBinary::ReadString()
{
    if (Remaining() < 2) {
        Overrun("string length", 2);
        return std::string();
    }
    uint16_t length;
    std::memcpy(&length, data + position, 2);
    // Tested before the cursor moves and including the length field: a length of 4 needs 6
    // remaining bytes.
    if (static_cast<uint32_t>(length) + 2 > Remaining()) {
        Overrun("string", static_cast<uint32_t>(length) + 2);
        return std::string();
    }
    const std::string_view text = StoredText(data + position + 2, length);
    position += 2u + length;
    cursor = data + position;
    return std::string(text);
}

// ---- typed file helpers ----

namespace {
// Reads count bytes into dst (zeroed first); a partial value is reported and gives zero.
bool ReadFileValue(FILE* file, void* dst, size_t count, const char* what)
{
    // Zeroed before the null check, so the callers, which ignore the result for numbers, return 0
    // without a file too.
    std::memset(dst, 0, count);
    if (!file)
        return false;
    size_t got = std::fread(dst, 1, count, file);
    if (got == count)
        return true;
    // No bytes at all is the ordinary end of the file and stays silent; 2 bytes of a 4-byte value
    // is reported and zeroed again.
    if (got > 0)
        LogError("file: %s cut short by the end of the file", what);
    std::memset(dst, 0, count);
    return false;
}

// Bytes left between the file's position and its end.
uint64_t BytesLeft(FILE* file)
{
    long here = std::ftell(file);
    // An unseekable file counts as having nothing left, so ReadFileString refuses any non-empty
    // string from it.
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end > here ? static_cast<uint64_t>(end - here) : 0;
}
} // namespace

int32_t ReadFileInt(FILE* file)
{
    int32_t value;
    ReadFileValue(file, &value, 4, "integer");
    return value;
}

int16_t ReadFileShort(FILE* file)
{
    int16_t value;
    ReadFileValue(file, &value, 2, "short");
    return value;
}

float ReadFileFloat(FILE* file)
{
    float value;
    ReadFileValue(file, &value, 4, "float");
    return value;
}

uint8_t ReadFileByte(FILE* file)
{
    uint8_t value;
    ReadFileValue(file, &value, 1, "byte");
    return value;
}

std::string ReadFileString(FILE* file)
{
    uint32_t length;
    if (!ReadFileValue(file, &length, 4, "string length"))
        return std::string();
    // Tested before allocating, since a damaged length could ask for almost 4 GB.
    if (length > BytesLeft(file)) {
        LogError("file: string of %u bytes runs past the end of the file", length);
        std::fseek(file, 0, SEEK_END);
        return std::string();
    }
    std::string text(length, '\0');
    if (length > 0 && std::fread(text.data(), 1, length, file) != length)
        return std::string();
    // Only the text is cut at a NUL; the file has already moved past all length bytes, so the next
    // value is read from its proper start.
    text.resize(strnlen(text.data(), length));
    return text;
}

// A null file gives false here and in the other write helpers.
bool WriteFileInt(FILE* file, int32_t value) { return file && std::fwrite(&value, 4, 1, file) == 1; }

bool WriteFileFloat(FILE* file, float value) { return file && std::fwrite(&value, 4, 1, file) == 1; }

bool WriteFileShort(FILE* file, int16_t value) { return file && std::fwrite(&value, 2, 1, file) == 1; }

bool WriteFileByte(FILE* file, uint8_t value) { return file && std::fwrite(&value, 1, 1, file) == 1; }

bool WriteFileString(FILE* file, const std::string& text)
{
    if (!file || text.size() > std::numeric_limits<uint32_t>::max())
        return false;
    uint32_t length = static_cast<uint32_t>(text.size());
    if (std::fwrite(&length, 4, 1, file) != 1)
        return false;
    return length == 0 || std::fwrite(text.data(), 1, length, file) == length;
}
