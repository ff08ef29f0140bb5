// The stand-in content: every "/Game/..." asset the game loads, built from basic shapes, since the real
// art does not exist here. StandInCatalog.cpp holds the whole catalogue as tables: the slot materials,
// the models (parts in units, the model's bottom at Z 0 unless noted), the paths that use each model,
// the icons, and the skeletal stand-ins with their bones and clips.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "engine/core/String.h"
#include "engine/world/StaticMesh.h"

// The static meshes, materials and item icons are registered with the asset registry by
// RegisterStandInCatalog (declared in AssetRegistry.h).

// Skeletal stand-ins as data. A part hangs on a bone and is placed in the mesh's reference pose; it
// follows the bone's motion relative to that pose.
struct FStandInBone {
    const char* Name;
    int32 Parent;      // index in the bone list, -1 for the root
    FVector Location;  // reference position in mesh space
};
struct FStandInBonePart {
    int32 Bone;
    EBasicShape Shape;
    FVector Location;
    FRotator Rotation;
    FVector Size;  // units; a shape's scale is its size / 100
    int32 Slot;
};
// A looping swing of one bone: rotation = Amplitude * sin(2 pi (t / Length * Cycles) + Phase).
struct FStandInBoneSwing {
    int32 Bone;
    FRotator Amplitude;
    float Cycles = 1.f;
    float Phase = 0.f;
};
struct FStandInClip {
    const char* Path;
    float Length;  // seconds
    TArray<FStandInBoneSwing> Swings;
};
struct FStandInSkeletalMesh {
    const char* Path;
    TArray<const char*> SlotMaterials;  // object paths of the slot materials
    TArray<FStandInBone> Bones;
    TArray<FStandInBonePart> Parts;
    TArray<FStandInClip> Clips;
};
const TArray<FStandInSkeletalMesh>& GetStandInSkeletalMeshes();
