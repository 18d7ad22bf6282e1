#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// The engine's byte buffer: whole files read into memory, byte blocks of the
// profile store, and (as the base of TXmlNode) the header of an element image.
// It either owns its bytes (malloc'ed, grown by appends) or borrows them
// ("attached"); borrowed bytes are read-only here, never grown and never freed.
// All values are little-endian.
//
// Every read is bounds-checked: a read that would pass the end yields the zero
// value, moves the cursor to the end (so AtEnd loops stop) and writes one line
// to standard error the first time it happens on this buffer (Failed() tells).
class SBinary {
public:
    // Longest text WriteString can store: its u16 length counts the NUL.
    static constexpr uint32_t kMaxString = 65534;

    SBinary() = default;
    // A copy owns a copy of owned bytes; a borrowed buffer's copy borrows the same bytes.
    SBinary(const SBinary& other);
    SBinary(SBinary&& other) noexcept;
    SBinary& operator=(const SBinary& other);
    SBinary& operator=(SBinary&& other) noexcept;
    virtual ~SBinary();

    // A new malloc'ed copy of the size bytes in *out (null when empty); the caller frees it.
    virtual void Clone(void** out);
    // Releases owned bytes, then borrows count bytes at bytes for reading.
    virtual void Attach(const void* bytes, uint32_t count);

    // Reads a file ("rb"): with sizePrefixed a u32 byte count and then that many
    // bytes (a shorter file gives the bytes present and a message), else the whole
    // file. False, buffer unchanged, when the file can't be opened.
    bool LoadFromFile(const std::string& path, bool sizePrefixed);
    // Writes size as a u32, then the bytes; LoadFromFile(path, true) reads it back.
    bool SaveToFile(const std::string& path) const;

    // Appends count bytes (owned buffers grow; a borrowed buffer refuses with a message).
    bool WriteBytes(uint32_t count, const void* src);
    // Appends a u16 length (text length + 1), the text and its NUL. A text longer
    // than kMaxString is refused with a message and nothing is written.
    bool WriteString(const char* text);
    bool WriteString(const std::string& text);
    template <class T>
    bool Write(T value)
    {
        static_assert(std::is_arithmetic_v<T>, "Write takes a fixed-width number");
        return WriteBytes(sizeof(T), &value);
    }

    // The string at the cursor (u16 length counting the NUL, characters, NUL);
    // the cursor moves past it. A malformed or truncated string gives "".
    std::string ReadString();
    // The text of a stored string of `length` bytes (NUL counted) at p: its
    // characters up to the first NUL. Every reader of stored strings (this
    // buffer's and the element image's) follows this one rule, which is also
    // where WriteString ends a text, so a text holding a NUL reads back the
    // same after any number of writes and reads.
    static std::string_view StoredText(const uint8_t* p, uint32_t length)
    {
        const char* text = reinterpret_cast<const char*>(p);
        const size_t chars = length > 0 ? length - 1u : 0;
        const void* nul = chars > 0 ? std::memchr(text, 0, chars) : nullptr;
        return std::string_view(text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : chars);
    }
    // A fixed-width value at the cursor: uint8_t, int8_t, (u)int16_t, (u)int32_t, float.
    template <class T>
    T Read()
    {
        static_assert(std::is_arithmetic_v<T> && sizeof(T) <= 4, "Read takes a fixed-width number");
        T value{};
        ReadBytes(&value, sizeof(T));
        return value;
    }
    // Copies count bytes from the cursor; false (dst zeroed) when fewer remain.
    bool ReadBytes(void* dst, uint32_t count);
    // Moves the cursor forward; false (cursor at the end) when fewer remain.
    bool Skip(uint32_t count)
    {
        if (count > Remaining()) {
            Overrun("skip", count);
            return false;
        }
        position += count;
        cursor = data + position;
        return true;
    }
    // Moves the cursor to an absolute offset (clamped to the size).
    void Seek(uint32_t offset)
    {
        position = offset < size ? offset : size;
        cursor = data ? data + position : nullptr;
    }
    void Rewind() { Seek(0); }

    bool AtEnd() const { return position >= size; }
    uint32_t Remaining() const { return position < size ? size - position : 0; }
    // True once a read ran past the end of this buffer.
    bool Failed() const { return failed; }
    // True only the first time it is asked on this buffer: a reader that skips
    // data it does not know reports that once per buffer, as overruns are.
    bool FirstNotice()
    {
        const bool first = !noticed;
        noticed = true;
        return first;
    }
    const uint8_t* GetData() const { return data; }
    uint32_t GetSize() const { return size; }
    uint32_t GetPosition() const { return position; }
    bool IsAttached() const { return attached; }
    // Frees owned bytes and returns to the empty, owned state.
    void Clear();

    // Number of bytes held (the data's extent; while writing, bytes written so far).
    uint32_t size = 0;
    // Bytes consumed by reads; cursor == data + position.
    uint32_t position = 0;
    // Start of the piece appended last.
    uint8_t* lastWrite = nullptr;
    uint8_t* data = nullptr;
    uint8_t* cursor = nullptr;
    bool attached = false;

protected:
    friend class TXmlNode;
    // Points a buffer that holds no owned bytes at borrowed ones, keeping the
    // read position when it still lies inside them. The element reader
    // re-points its views for every child it hands out.
    void Borrow(const uint8_t* bytes, uint32_t count, uint32_t keepPosition)
    {
        data = const_cast<uint8_t*>(bytes);
        size = capacity = count;
        position = keepPosition < count ? keepPosition : count;
        cursor = data + position;
        lastWrite = nullptr;
        attached = true;
        failed = noticed = false;
    }

    // Reports an overrun once per buffer and parks the cursor at the end.
    void Overrun(const char* what, uint32_t wanted);

private:
    bool Reserve(uint32_t count);
    void CopyFrom(const SBinary& other);
    void TakeFrom(SBinary& other);

    uint32_t capacity = 0;
    bool failed = false;
    bool noticed = false;
};

// Typed helpers on an open C file (the profile files). Little-endian. The read
// helpers yield 0, 0.0 or "" at the end of the file; a value cut short by the
// end of the file also yields zero, with a message.
int32_t ReadFileInt(FILE* file);
int16_t ReadFileShort(FILE* file);
float ReadFileFloat(FILE* file);
uint8_t ReadFileByte(FILE* file);
// A u32 length N, then N bytes (a NUL among them ends the string). A length
// that runs past the end of the file gives "" and a message; the file is then
// left at its end.
std::string ReadFileString(FILE* file);
bool WriteFileInt(FILE* file, int32_t value);
// The float's 4 bytes, as WriteFileInt writes its integer.
bool WriteFileFloat(FILE* file, float value);
bool WriteFileShort(FILE* file, int16_t value);
bool WriteFileByte(FILE* file, uint8_t value);
// A u32 length (the text's length), then the characters; no terminator.
bool WriteFileString(FILE* file, const std::string& text);
