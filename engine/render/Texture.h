// A texture's render resource: pixels in the GL context of the renderer. Created and used on the game
// thread, where the renderer runs. Without a GL context the pixels are kept and uploaded on first use.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"

class FTexture {
public:
    FTexture() = default;
    ~FTexture();
    FTexture(const FTexture&) = delete;
    FTexture& operator=(const FTexture&) = delete;

    // Replaces the pixels (Width * Height colours, rows from the top).
    void SetPixels(int32 InWidth, int32 InHeight, TArray<FColor> InPixels);
    int32 GetSizeX() const { return Width; }
    int32 GetSizeY() const { return Height; }
    const TArray<FColor>& GetPixels() const { return Pixels; }
    // The GL texture name; uploads pending pixels. Needs a current context.
    uint32 Bind() const;
    // Forgets the GL name without deleting it (the context is gone).
    void ForgetGPU() const;

private:
    int32 Width = 0;
    int32 Height = 0;
    TArray<FColor> Pixels;
    mutable uint32 Handle = 0;
    mutable bool bDirty = false;
};
