/*
 * Builds a render texture from a texture asset the first time it is asked for and returns the
 * stored one afterwards. The map owns the textures, so callers must not delete them.
 */
#include "engine/render/TextureResources.h"

#include "engine/world/Texture.h"

const FTexture* GetTextureResource(const UTexture* Texture) {
    static std::unordered_map<uint32, std::unique_ptr<FTexture>> Resources;
    const UTexture2D* Tex2D = Cast<UTexture2D>(Texture);
    if (!IsValid(Tex2D)) return nullptr;
    std::unique_ptr<FTexture>& Slot = Resources[Tex2D->GetUniqueID()];
    if (!Slot) {
        Slot = std::make_unique<FTexture>();
        const int32 W = FMath::Max(Tex2D->SizeX, 1), H = FMath::Max(Tex2D->SizeY, 1);
        TArray<FColor> Pixels(size_t(W) * size_t(H), Tex2D->FlatColor.ToFColor(true));
        // Four bytes per pixel: a 2 x 2 texture needs 16, and with fewer the flat colour stays.
        if (Tex2D->Pixels.Num() >= W * H * 4)
            for (size_t I = 0; I < Pixels.size(); ++I)
                Pixels[I] = FColor(Tex2D->Pixels[I * 4], Tex2D->Pixels[I * 4 + 1], Tex2D->Pixels[I * 4 + 2],
                                   Tex2D->Pixels[I * 4 + 3]);
        Slot->SetPixels(W, H, std::move(Pixels));
    }
    return Slot.get();
}
