/*
 * Turns a text and a font face into a texture once and hands out the same entry while it stays in
 * use. Find stamps an entry with the current frame number, and EndFrame, called once per frame,
 * drops the stale ones and advances that number. A pointer from Find is good only until EndFrame
 * drops its entry.
 */
#include "engine/render/TextRaster.h"

#include <SDL2/SDL_ttf.h>

#include <cstring>

namespace {
// Texts not drawn for this many frames give their texture back.
constexpr uint64 KeepFrames = 120;
}  // namespace

const FTextRasterCache::FEntry* FTextRasterCache::Find(_TTF_Font* Face, const FString& Text) {
    if (!Face || Text.IsEmpty()) return nullptr;
    std::string Key = std::to_string(reinterpret_cast<uintptr_t>(Face));
    Key += '|';
    Key += Text;
    std::unique_ptr<FEntry>& Slot = Entries[Key];
    // A failed raster keeps its slot with Width 0, so it is not tried again each frame.
    if (!Slot) {
        Slot = std::make_unique<FEntry>();
        SDL_Surface* Rendered = TTF_RenderUTF8_Blended(Face, *Text, SDL_Color{255, 255, 255, 255});
        SDL_Surface* Surface =
            Rendered ? SDL_ConvertSurfaceFormat(Rendered, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
        if (Rendered) SDL_FreeSurface(Rendered);
        if (Surface) {
            TArray<FColor> Pixels(size_t(Surface->w) * size_t(Surface->h));
            // Copied row by row because the surface's pitch may exceed Width * 4.
            for (int Row = 0; Row < Surface->h; ++Row)
                std::memcpy(&Pixels[size_t(Row) * Surface->w],
                            static_cast<const uint8*>(Surface->pixels) + Row * Surface->pitch,
                            size_t(Surface->w) * 4);
            Slot->Width = Surface->w;
            Slot->Height = Surface->h;
            Slot->Texture.SetPixels(Surface->w, Surface->h, std::move(Pixels));
            SDL_FreeSurface(Surface);
        }
    }
    Slot->LastFrame = Frame;
    return Slot->Width > 0 ? Slot.get() : nullptr;
}

void FTextRasterCache::EndFrame() {
    // An entry last used in frame 1 goes when Frame is 122, as 121 > 120.
    for (auto It = Entries.begin(); It != Entries.end();)
        It = Frame - It->second->LastFrame > KeepFrames ? Entries.erase(It) : std::next(It);
    ++Frame;
}
