/*
 * Keeps one process-wide list of frame listeners, called in the order they were added, and copies
 * the framebuffer's pixels into a caller's buffer.
 */
#include "engine/render/FrameReadback.h"

#include "engine/render/GL.h"

namespace {
struct FListeners {
    uint64 LastHandle = 0;
    TArray<std::pair<uint64, FFrameListener>> Entries;
};
FListeners& Listeners() {
    static FListeners L;
    return L;
}

// The framebuffer's own order: any other costs a conversion of every pixel.
void ReadInto(int32 Width, int32 Height, void* Out) {
    // Rows are packed without padding, bottom row first, so Out must hold Width * Height * 4
    // bytes: 16 for 2 by 2 pixels.
    GL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    GL.ReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Out);
}
}  // namespace

uint64 AddFrameListener(FFrameListener Listener) {
    FListeners& L = Listeners();
    // Handles count up from 1, so 0 matches no listener.
    L.Entries.Add({++L.LastHandle, std::move(Listener)});
    return L.LastHandle;
}

void RemoveFrameListener(uint64 Handle) {
    Listeners().Entries.RemoveAll([Handle](const auto& E) { return E.first == Handle; });
}

void NotifyFrameRendered(int32 Width, int32 Height) {
    if (Width <= 0 || Height <= 0) return;
    for (const auto& Entry : Listeners().Entries) Entry.second(Width, Height);
}

void ReadFrameBGRX(int32 Width, int32 Height, uint8* Out) { ReadInto(Width, Height, Out); }
