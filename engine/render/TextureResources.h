// Render resources of texture assets: each UTexture2D gets one FTexture made from its pixels (or its
// flat colour) on first use, kept by the object's unique id so that a freed asset never aliases a new one.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/Texture.h"

class UTexture;

// The render resource of a texture; null for null or a texture that is not a UTexture2D.
const FTexture* GetTextureResource(const UTexture* Texture);
