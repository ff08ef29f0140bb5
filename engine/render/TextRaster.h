// Texts rasterised by SDL2_ttf into white-on-transparent textures, kept while they are drawn; the canvas
// and the world texts tint them with their colour.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/String.h"
#include "engine/render/Texture.h"

struct _TTF_Font;

class FTextRasterCache {
public:
    struct FEntry {
        FTexture Texture;
        int32 Width = 0;
        int32 Height = 0;
        uint64 LastFrame = 0;
    };
    // The raster of the text in the face; null for an empty text or a failed raster.
    const FEntry* Find(_TTF_Font* Face, const FString& Text);
    // Drops the textures that were not used for a while.
    void EndFrame();

private:
    uint64 Frame = 1;
    std::unordered_map<std::string, std::unique_ptr<FEntry>> Entries;
};
