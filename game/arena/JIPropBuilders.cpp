/*
 * Builds a prop as a pivot with one mesh component per part below it. The parts share one offset,
 * rotation and scale, so they keep their places relative to each other. BuildMeshProp and
 * BuildFolderProp only prepare arguments for BuildPartsProp, which measures the joint bounds, gets
 * the scale from FitScale and creates the components. DestroyComponentTree takes such a prop down
 * again, given its pivot.
 */
#include "game/arena/JIPropBuilders.h"

#include "engine/world/Actor.h"
#include "engine/world/StaticMeshComponent.h"
#include "game/arena/JIAssets.h"

namespace {
// The scale that fits a box of this size inside the targets.
double FitScale(const FVector& Size, float HeightTarget, float WidthTarget) {
    // The floor of 0.01 avoids a division by zero for a model without extent.
    const double Width = FMath::Max(FMath::Max(Size.X, Size.Y), 0.01);
    if (HeightTarget > 0.f) {
        double S = HeightTarget / FMath::Max(Size.Z, 0.01);
        // A model 50 wide and 100 high with targets of 200 high and 60 wide gets min(2, 1.2) =
        // 1.2.
        if (WidthTarget > 0.f) S = FMath::Min(S, WidthTarget / Width);
        return S;
    }
    return WidthTarget > 0.f ? WidthTarget / Width : 1.0;
}
}  // namespace

USceneComponent* BuildPartsProp(AActor* Owner, USceneComponent* Parent, const TArray<UStaticMesh*>& Meshes,
                                float HeightTarget, float WidthTarget, UMaterialInterface* Material,
                                const FQuat& PartRotation) {
    // Measured with the rotation applied, so the targets refer to the model as it will stand.
    const FBox Union = UnionMeshBounds(Meshes, PartRotation);

    USceneComponent* Pivot = NewObject<USceneComponent>(Owner);
    if (Parent) Pivot->SetupAttachment(Parent);
    Pivot->RegisterComponent();
    if (!Union.bIsValid) return Pivot;

    const double S = FitScale(Union.GetSize(), HeightTarget, WidthTarget);
    // The offset is applied after the part's scale, so it is scaled too. With X from 10 to 30 and
    // S = 2 the scaled middle is at 40, and the offset of -40 brings it to 0.
    const FVector Offset(-(Union.Min.X + Union.Max.X) / 2 * S, -(Union.Min.Y + Union.Max.Y) / 2 * S,
                         -Union.Min.Z * S);
    for (UStaticMesh* Mesh : Meshes) {
        if (!Mesh) continue;
        UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(Owner);
        Part->SetupAttachment(Pivot);
        Part->SetStaticMesh(Mesh);
        Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Part->SetRelativeLocation(Offset);
        Part->SetRelativeRotation(PartRotation);
        Part->SetRelativeScale3D(FVector(S));
        if (Material)
            for (int32 Slot = 0; Slot < Mesh->GetNumMaterials(); ++Slot) Part->SetMaterial(Slot, Material);
        // Registered last, when mesh, material and transform are already set.
        Part->RegisterComponent();
    }
    return Pivot;
}

USceneComponent* BuildMeshProp(AActor* Owner, USceneComponent* Parent, UStaticMesh* Mesh, float HeightTarget,
                               float WidthTarget) {
    return BuildPartsProp(Owner, Parent, {Mesh}, HeightTarget, WidthTarget, nullptr, FQuat::Identity());
}

USceneComponent* BuildFolderProp(AActor* Owner, USceneComponent* Parent, const FString& Folder,
                                 float HeightTarget, float WidthTarget, UMaterialInterface* Material,
                                 const FQuat& PartRotation) {
    return BuildPartsProp(Owner, Parent, ListMeshParts(Folder), HeightTarget, WidthTarget, Material,
                          PartRotation);
}

void DestroyComponentTree(USceneComponent* Root) {
    if (!Root) return;
    TArray<USceneComponent*> Below;
    Root->GetChildrenComponents(true, Below);
    // The list was gathered beforehand because destroying components changes the hierarchy.
    // Passing false keeps children from being moved up to the parent.
    for (USceneComponent* C : Below) C->DestroyComponent(false);
    Root->DestroyComponent(false);
}
