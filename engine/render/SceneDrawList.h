// What one frame of the scene draws, flattened from the world's components: every visible mesh becomes
// instances of the basic shapes it is made of, texts and billboards become textured quads, and the
// lights, sky and fog become a handful of parameters. The GL scene renderer draws this list.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "engine/core/String.h"
#include "engine/render/SceneView.h"

class FTexture;

// The basic shapes, each 100 units across and centred (the plane lies flat and faces up; the cone stands
// on its base).
enum class EDrawShape : uint8 { Cube, Sphere, Cylinder, Plane, Cone, Count };
inline constexpr int32 DrawShapeCount = int32(EDrawShape::Count);

enum class EDrawBlend : uint8 { Opaque, Translucent, Additive };

struct FDrawInstance {
    FRenderMatrix Model;
    FLinearColor Color = FLinearColor::White();
    float Glow = 0.f;
    float Opacity = 1.f;
    float Roughness = 0.5f;
    float Unlit = 0.f;
};

// A flat textured quad in the world: Centre plus or minus the two half axes.
struct FDrawQuad {
    FVector Centre;
    FVector HalfX;  // towards the right edge of the picture
    FVector HalfY;  // towards the top edge of the picture
    FLinearColor Color = FLinearColor::White();
    float Glow = 0.f;
    const FTexture* Texture = nullptr;  // null: white
    EDrawBlend Blend = EDrawBlend::Translucent;
};

// A world text to rasterise: the renderer lays it out and turns it into a quad.
struct FDrawText {
    FString Text;
    FVector Origin;
    FVector Right;  // unit reading direction
    FVector Up;     // unit up direction of the letters
    float WorldSize = 26.f;
    float XScale = 1.f;
    float YScale = 1.f;
    int32 HAlign = 0;  // 0 left, 1 centre, 2 right of the origin
    int32 VAlign = 2;  // 0 top, 1 centre, 2 bottom at the origin
    FLinearColor Color = FLinearColor::White();
};

struct FSceneLighting {
    bool bHasSun = false;
    FVector SunDirection{0, 0, -1};  // the way the light travels
    FLinearColor SunColor = FLinearColor::White();
    float SunIntensity = 0.f;
    bool bHasSkyLight = false;
    FLinearColor SkyLightColor = FLinearColor::White();
    float SkyLightIntensity = 0.f;
    bool bHasAtmosphere = false;
    FLinearColor Rayleigh = FLinearColor(0.175287f, 0.409607f, 1.f);
    bool bHasFog = false;
    float FogDensity = 0.f;
    float FogHeightFalloff = 0.f;
    float FogStartDistance = 0.f;
    FLinearColor FogColor = FLinearColor::White();
};

struct FSceneDrawList {
    FSceneViewInfo View;
    FSceneLighting Lighting;
    TArray<FDrawInstance> Instances[3][DrawShapeCount];  // by EDrawBlend, then EDrawShape
    // Opaque instances whose transform mirrors the shape: drawn without face culling.
    TArray<FDrawInstance> Mirrored[DrawShapeCount];
    // Shadow casters (opaque parts of components that cast shadows and rise above the shadow plane);
    // the sun flattens them onto the plane as dark shapes.
    TArray<FDrawInstance> ShadowCasters[DrawShapeCount];
    static constexpr float ShadowPlaneZ = 12.9f;  // just above the ground stones
    TArray<FDrawQuad> Quads;
    TArray<FDrawText> Texts;

    TArray<FDrawInstance>& Bucket(EDrawBlend Blend, EDrawShape Shape) {
        return Instances[int32(Blend)][int32(Shape)];
    }
    int32 NumInstances() const;
    void Reset();
};
