#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/PictureFiles.h"

// A picture file's bytes as the texture loader reads them: the packed
// archives' entry, or the loose file (first, for overlay pictures).
struct SPictureBytes {
    std::unique_ptr<uint8_t[]> packed;
    std::vector<uint8_t> loose;
    const uint8_t* data = nullptr;
    size_t size = 0;
};
// True for pictures listed as overlays: their loose file comes first.
bool ReadsLooseFirst(const std::string& name);
// False when neither the archives nor the folder hold the picture.
bool ReadPictureBytes(const std::string& name, bool looseFirst, SPictureBytes& bytes);

// Pictures decoded ahead while the loader goes on with other work (a window
// being made, the views of a group being built): their bytes are read at
// once, then worker threads decode them in the order given, a few ahead of
// what the loader has taken. The texture loader takes a picture from here
// when it comes to it: waiting while a worker decodes it, decoding it itself
// when no worker has started on it. Only the thread that started the batch
// reads files, takes pictures and ends the batch.
class TDecodeAheadScope {
public:
    // Starts a batch; inside another batch the pictures join that one.
    explicit TDecodeAheadScope(const std::vector<std::string>& names);
    // Ends the batch it started: pictures not taken are dropped.
    ~TDecodeAheadScope();
    TDecodeAheadScope(const TDecodeAheadScope&) = delete;
    TDecodeAheadScope& operator=(const TDecodeAheadScope&) = delete;

private:
    bool owner = false;
};

// The picture `name` of the running batch, read with the same `looseFirst`:
// true with `decoded` the decoder's answer and `picture` filled when it
// decoded; false when the batch does not hold it.
bool TakeDecodedAhead(const std::string& name, bool looseFirst, SPicture& picture, bool& decoded);
