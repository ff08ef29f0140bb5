// Walks a world's components and fills a scene draw list: meshes (skeletal ones in their current pose)
// become shape instances with their
// materials' parameters ("Color" times "Tint", "Glow", "Opacity", "Roughness"; "Icon" on billboards), the
// first visible sun, sky light, sky atmosphere and height fog set the lighting, text render components
// and billboards become quads. Instances outside the view are left out. Game thread only.
#pragma once

#include <unordered_map>

#include "engine/render/SceneDrawList.h"

class UWorld;
class AActor;
class UMaterialInterface;
class UPrimitiveComponent;
class UStaticMesh;
class USkeletalMeshComponent;
enum class EBasicShape : uint8;
struct FMinimalViewInfo;

// The renderer's view of a camera's POV for a viewport of the given size.
FSceneViewInfo MakeSceneView(const FMinimalViewInfo& POV, int32 Width, int32 Height);

// What a material draws like once its parameters and its parent's are looked up.
struct FResolvedMaterial {
    FLinearColor Color = FLinearColor::White();
    float Glow = 0.f;
    float Opacity = 1.f;
    float Roughness = 0.5f;
    bool bUnlit = false;
    EDrawBlend Blend = EDrawBlend::Opaque;
    const class UTexture* Icon = nullptr;
};
FResolvedMaterial ResolveMaterial(const UMaterialInterface* Material);

class FSceneCollector {
public:
    // Replaces the list's contents with the world seen through View. ViewTarget is the actor the view
    // belongs to (for components only their owner sees, or only others see); it may be null.
    void Collect(const UWorld& World, const FSceneViewInfo& View, const AActor* ViewTarget,
                 FSceneDrawList& Out);

private:
    // What a component class draws as; the primitive kinds come first.
    enum class EKind : uint8 {
        Skeletal,
        Instanced,
        Mesh,
        Text,
        Billboard,
        LastPrimitive = Billboard,
        Sun,
        SkyLight,
        Atmosphere,
        Fog,
        None
    };
    EKind KindOf(const class UClass* Class);
    std::unordered_map<const class UClass*, EKind> Kinds;

    struct FFrustum {
        FVector Eye;
        FVector Normals[4];  // side planes through the eye, pointing inwards
        bool Contains(const FVector& Centre, double Radius) const;
    };
    void AddPart(EBasicShape Shape, int32 Slot, const FRenderMatrix& World,
                 const UPrimitiveComponent& Component, FSceneDrawList& Out);
    void AddPlane(int32 Slot, const FRenderMatrix& World, const UPrimitiveComponent& Component,
                  FSceneDrawList& Out);
    void AddMesh(const UStaticMesh& Mesh, const UPrimitiveComponent& Component, const FRenderMatrix& ToWorld,
                 FSceneDrawList& Out);
    void AddSkeletalMesh(const USkeletalMeshComponent& Component, FSceneDrawList& Out);
    const FResolvedMaterial& Material(const UMaterialInterface* M);
    const TArray<FRenderMatrix>& PartMatrices(const UStaticMesh& Mesh);

    FFrustum Frustum;
    std::unordered_map<const UMaterialInterface*, FResolvedMaterial> Materials;
    std::unordered_map<uint32, TArray<FRenderMatrix>> Parts;
};
