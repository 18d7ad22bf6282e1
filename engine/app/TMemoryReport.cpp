/*
 * Takes one snapshot of memory use and turns it into text. TakeMemoryReport reads the allocator's
 * totals, then walks the asset maps and asks the render device; whichever of the two does not
 * exist is skipped and its figures stay zero. The limit and the unaccounted rest are worked out
 * from the finished snapshot, so they need no further calls.
 */
#include "engine/app/TMemoryReport.h"

#include <malloc.h>

#include <cstdio>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"

namespace {

double Megabytes(size_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

void CountTextures(TAssetManager& assets, SMemoryReport& report)
{
    for (TAssetMap* map : assets.GetMaps()) {
        const bool blank = map == assets.blankMap.get();
        map->ForEach([&](TAsset& asset) {
            TTexture* t = SafeCast<TTexture>(&asset);
            // A map can hold assets that are no textures, and textures not flagged as loaded;
            // neither is counted.
            if (!t || !t->TestFlags(kAssetLoaded))
                return;
            // Widened before multiplying, so the product is not limited to int; 1024 × 768 counts
            // as 3145728 bytes.
            const size_t bytes = static_cast<size_t>(t->width) * t->height * 4;
            if (blank) {
                ++report.blanks;
                report.blankBytes += bytes;
            } else {
                report.pictures.push_back({t->GetName(), t->width, t->height});
                report.pictureBytes += bytes;
            }
        });
    }
}

}  // namespace

size_t SMemoryReport::Rest() const
{
    const size_t owned = deviceTexels + deviceCopies + archives + looseFiles;
    // With 100 MB of heap and 110 MB counted by the owners, the unsigned subtraction would wrap to
    // a huge number, so the answer is 0.
    return heap > owned ? heap - owned : 0;
}

SMemoryReport TakeMemoryReport()
{
    SMemoryReport report;
    // Chunks from the heap and those the allocator mapped on their own.
    const struct mallinfo2 info = mallinfo2();
    report.heap = info.uordblks + info.hblkhd;
    if (TAssetManager* assets = AssetManager()) {
        CountTextures(*assets, report);
        report.archives = assets->ArchiveBytes();
        report.looseFiles = assets->LooseCacheBytes();
    }
    if (IRenderDevice* device = RenderContext ? RenderContext->GetDevice() : nullptr)
        device->GetTextureMemory(report.deviceTexels, report.deviceCopies);
    return report;
}

std::string FormatMemoryReport(const SMemoryReport& r, const std::string& where)
{
    char text[1024];
    // A very long place name cuts the report off at 1023 characters instead of running past the
    // buffer.
    std::snprintf(text, sizeof(text),
                  "memory %s: heap %.1f MB, limit %.1f MB (1.25 x pictures + 32 MB): %s\n"
                  "  pictures held: %zu, %.1f MB decoded; blank textures: %d, %.1f MB\n"
                  "  by owner: device textures %.1f MB, device copies of texels %.1f MB, archives %.1f MB,"
                  " loose descriptions %.1f MB, the rest %.1f MB\n",
                  where.c_str(), Megabytes(r.heap), Megabytes(r.HeapLimit()),
                  r.heap <= r.HeapLimit() ? "within" : "OVER", r.pictures.size(), Megabytes(r.pictureBytes),
                  r.blanks, Megabytes(r.blankBytes), Megabytes(r.deviceTexels), Megabytes(r.deviceCopies),
                  Megabytes(r.archives), Megabytes(r.looseFiles), Megabytes(r.Rest()));
    return text;
}
