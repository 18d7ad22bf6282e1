#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/SheetPacker.h"
#include "engine/assets/TLayeredImage.h"
#include "tests/engine/render/RenderTestSupport.h"

// One picture of a test picture folder: a layer at (x, y) whose pixels come
// from alpha(x, y) (colour opaque grey unless the alpha says otherwise).
struct TTestPicture {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    std::function<uint8_t(int, int)> alpha = [](int, int) { return uint8_t(255); };
};

// A headless render context and asset manager in a sandbox folder, with
// helpers that write picture folders (packed with the sheet packer) and
// description files under its "assets/".
struct TSceneRig {
    // Packs the pictures, in layer order, into assets/<folder>/ and loads the
    // folder's layered picture through the asset manager.
    TLayeredImage* WritePictureFolder(const std::string& folder, const std::vector<TTestPicture>& pictures)
    {
        std::vector<SSheetInput> inputs;
        for (const TTestPicture& p : pictures) {
            SSheetInput in;
            in.name = p.name;
            in.width = p.width;
            in.height = p.height;
            in.hasLayer = true;
            in.x = p.x;
            in.y = p.y;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    in.rgba.insert(in.rgba.end(), {128, 128, 128, p.alpha(x, y)});
            inputs.push_back(in);
        }
        SSheetPack pack;
        if (!PackSheets(inputs, SSheetPackOptions(), pack) ||
            !WriteSheetFolder(pack, (render.sandbox.Dir().Path() / "assets" / folder).string()))
            return nullptr;
        return render.manager->GetLayers(folder + "/");
    }

    void WriteAsset(const std::string& relative, const std::string& text)
    {
        render.sandbox.Dir().Write("assets/" + relative, text);
    }

    TRenderSandbox render;
};
