// Skeletal meshes as data: a reference skeleton (bones with parents and a local rest pose), bounds,
// material slots and the basic-shape parts that hang on bones (a renderer draws them at the posed bones).
#pragma once

#include "engine/core/Math.h"
#include "engine/world/StaticMesh.h"

struct FMeshBoneInfo {
    FName Name;
    int32 ParentIndex = INDEX_NONE;  // parents come before their children
};

class FReferenceSkeleton {
public:
    // Adds a bone below Parent (INDEX_NONE for the root) with its rest transform relative to the parent.
    int32 AddBone(const FName& Name, int32 ParentIndex, const FTransform& LocalRefPose);
    int32 FindBoneIndex(const FName& Name) const;
    int32 GetNum() const { return Bones.Num(); }
    int32 GetParentIndex(int32 Index) const { return Bones.IsValidIndex(Index) ? Bones[Index].ParentIndex : INDEX_NONE; }
    FName GetBoneName(int32 Index) const { return Bones.IsValidIndex(Index) ? Bones[Index].Name : FName(); }
    const TArray<FMeshBoneInfo>& GetRefBoneInfo() const { return Bones; }
    const TArray<FTransform>& GetRefBonePose() const { return RefPose; }
    // The rest transform of the bone in the mesh's component space.
    FTransform GetComponentSpaceRefTransform(int32 Index) const;

private:
    TArray<FMeshBoneInfo> Bones;
    TArray<FTransform> RefPose;
};

// A basic shape that follows a bone; Transform places it relative to the bone's rest transform.
struct FSkinnedShapePart {
    int32 BoneIndex = 0;
    EBasicShape Shape = EBasicShape::Cube;
    FTransform Transform;
    int32 MaterialSlot = 0;
};

class USkeletalMesh : public UObject {
    DECLARE_CLASS(USkeletalMesh, UObject)
public:
    USkeletalMesh() = default;

    const FReferenceSkeleton& GetRefSkeleton() const { return RefSkeleton; }
    FBox GetBounds() const { return Bounds; }
    int32 GetNumMaterials() const { return Materials.Num(); }
    UMaterialInterface* GetMaterial(int32 Slot) const {
        return Materials.IsValidIndex(Slot) ? Materials[Slot].Material : nullptr;
    }

    FReferenceSkeleton RefSkeleton;
    FBox Bounds;
    TArray<FStaticMaterial> Materials;
    TArray<FSkinnedShapePart> Parts;
};
