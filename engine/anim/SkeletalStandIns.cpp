/*
 * Turns catalogue rows into skeletal meshes and clips on demand. Registration only stores a
 * builder for each path; BuildMesh or BuildClip runs when the registry loads it. Both turn bone
 * positions given in mesh space into offsets from the parent, so a clip's keys fit the mesh built
 * from the same row.
 */
#include "engine/anim/SkeletalStandIns.h"

#include <cmath>

#include "engine/anim/AnimSequence.h"
#include "engine/content/AssetRegistry.h"
#include "engine/content/StandInCatalog.h"
#include "engine/world/Material.h"

namespace {

// Keys per second of a clip sampled from its swings.
constexpr float ClipKeysPerSecond = 30.f;

USkeletalMesh* BuildMesh(const FStandInSkeletalMesh& Row) {
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
    for (const FStandInBone& Bone : Row.Bones) {
        const FVector ParentAt = Row.Bones.IsValidIndex(Bone.Parent) ? Row.Bones[Bone.Parent].Location : FVector();
        // A parent at height 100 and a bone at 140 give an offset of 40. Rows must list parents
        // first, since AddBone makes a root of a bone whose parent is not there yet.
        Mesh->RefSkeleton.AddBone(Bone.Name, Bone.Parent, FTransform(Bone.Location - ParentAt));
    }
    for (const char* Path : Row.SlotMaterials)
        Mesh->Materials.Add({FName(), Cast<UMaterialInterface>(FAssetRegistry::Get().Load(Path))});
    FBox Bounds;
    for (const FStandInBonePart& Part : Row.Parts) {
        if (!Row.Bones.IsValidIndex(Part.Bone)) continue;
        // Parts are given in the mesh's rest pose; bones rest without rotation.
        const FTransform InBone(Part.Rotation, Part.Location - Row.Bones[Part.Bone].Location, Part.Size / 100.0);
        Mesh->Parts.Add({Part.Bone, Part.Shape, InBone, Part.Slot});
        // The basic shape spans -50 to 50, so Size / 100 is its scale: a size of 50 reaches 25
        // each way. A plane has no depth.
        const double Depth = Part.Shape == EBasicShape::Plane ? 0.0 : 50.0;
        Bounds += FBox(FVector(-50, -50, -Depth), FVector(50, 50, Depth))
                      .TransformBy(FTransform(Part.Rotation, Part.Location, Part.Size / 100.0));
    }
    Mesh->Bounds = Bounds;
    return Mesh;
}

UAnimSequence* BuildClip(const FStandInSkeletalMesh& Row, const FStandInClip& Clip) {
    UAnimSequence* Sequence = NewObject<UAnimSequence>();
    Sequence->SequenceLength = Clip.Length;
    // One key more than intervals: 1 s gives 30 intervals and 31 keys. The minimum of 2 keeps Keys
    // - 1 above zero.
    const int32 Keys = std::max(2, static_cast<int32>(std::ceil(Clip.Length * ClipKeysPerSecond)) + 1);
    for (const FStandInBoneSwing& Swing : Clip.Swings) {
        if (!Row.Bones.IsValidIndex(Swing.Bone)) continue;
        const FStandInBone& Bone = Row.Bones[Swing.Bone];
        const FVector ParentAt = Row.Bones.IsValidIndex(Bone.Parent) ? Row.Bones[Bone.Parent].Location : FVector();
        FBoneTrack Track;
        Track.BoneName = Bone.Name;
        for (int32 K = 0; K < Keys; ++K) {
            const float T = Clip.Length * K / (Keys - 1);
            // With one cycle and no phase, a quarter of the length gives 1, the full amplitude. A
            // whole number of cycles ends where it began, so a loop does not jump.
            const double Wave = std::sin(2.0 * PI * (T / Clip.Length * Swing.Cycles) + Swing.Phase);
            Track.Times.Add(T);
            Track.Keys.Add(FTransform(Swing.Amplitude * Wave, Bone.Location - ParentAt));
        }
        Sequence->Tracks.Add(std::move(Track));
    }
    return Sequence;
}

}  // namespace

void RegisterSkeletalStandIns() {
    static bool bDone = false;
    if (bDone) return;
    bDone = true;
    FAssetRegistry& Registry = FAssetRegistry::Get();
    for (const FStandInSkeletalMesh& Row : GetStandInSkeletalMeshes()) {
        // Captured by pointer below, so the catalogue rows must stay in place until their assets
        // are built.
        const FStandInSkeletalMesh* Mesh = &Row;
        Registry.AddLazyAsset(Row.Path, USkeletalMesh::StaticClass(), [Mesh] { return BuildMesh(*Mesh); });
        for (const FStandInClip& Clip : Row.Clips) {
            const FStandInClip* C = &Clip;
            Registry.AddLazyAsset(Clip.Path, UAnimSequence::StaticClass(), [Mesh, C] { return BuildClip(*Mesh, *C); });
        }
    }
}
