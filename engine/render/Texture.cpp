/*
 * Keeps a picture in main memory and defers all GL work to Bind, which creates the name if there
 * is none and uploads if the pixels changed. Because the pixels stay, Bind can rebuild the texture
 * after ForgetGPU.
 */
#include "engine/render/Texture.h"

#include "engine/render/GL.h"

FTexture::~FTexture() {
    if (Handle && GL.DeleteTextures) GL.DeleteTextures(1, &Handle);
}

void FTexture::SetPixels(int32 InWidth, int32 InHeight, TArray<FColor> InPixels) {
    Width = InWidth;
    Height = InHeight;
    Pixels = std::move(InPixels);
    // Forces the array to the stated size, so the upload cannot read past its end.
    Pixels.resize(size_t(FMath::Max(0, Width)) * size_t(FMath::Max(0, Height)));
    bDirty = true;
}

uint32 FTexture::Bind() const {
    if (!Handle) {
        GL.GenTextures(1, &Handle);
        bDirty = true;
    }
    GL.BindTexture(GL_TEXTURE_2D, Handle);
    if (bDirty) {
        bDirty = false;
        GL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, FMath::Max(Width, 1), FMath::Max(Height, 1), 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, Pixels.IsEmpty() ? nullptr : Pixels.data());
        // Only level 0 exists, and GL's default minifying filter would need mipmaps.
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return Handle;
}

void FTexture::ForgetGPU() const {
    Handle = 0;
    bDirty = true;
}
