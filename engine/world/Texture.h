// Textures as data: a size and, for stand-ins, a flat colour or RGBA8 pixels the renderer uploads.
#pragma once

#include "engine/core/Math.h"
#include "engine/world/Object.h"

class UTexture : public UObject {
    DECLARE_CLASS(UTexture, UObject)
public:
    UTexture() = default;
};

class UTexture2D : public UTexture {
    DECLARE_CLASS(UTexture2D, UTexture)
public:
    UTexture2D() = default;
    int32 GetSizeX() const { return SizeX; }
    int32 GetSizeY() const { return SizeY; }

    int32 SizeX = 1;
    int32 SizeY = 1;
    FLinearColor FlatColor = FLinearColor::White();
    // SizeX * SizeY * 4 bytes when present; empty means FlatColor everywhere.
    TArray<uint8> Pixels;
};
