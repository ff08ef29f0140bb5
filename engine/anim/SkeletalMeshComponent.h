// A component that draws a skeletal mesh in the pose its animation gives: an animation instance of
// a chosen class, or one clip played by PlayAnimation. Bone names are sockets: children attached to
// a bone follow it, and GetSocketTransform gives a bone's place in the last evaluated pose.
#pragma once

#include "engine/anim/AnimInstance.h"
#include "engine/anim/SkeletalMesh.h"
#include "engine/world/PrimitiveComponent.h"

enum class EVisibilityBasedAnimTickOption : uint8 {
    AlwaysTickPoseAndRefreshBones,
    AlwaysTickPose,
    OnlyTickMontagesWhenNotRendered,
    OnlyTickPoseWhenRendered
};

class USkeletalMeshComponent : public UPrimitiveComponent {
    DECLARE_CLASS(USkeletalMeshComponent, UPrimitiveComponent)
public:
    USkeletalMeshComponent();

    void SetSkeletalMesh(USkeletalMesh* NewMesh);
    void SetSkeletalMeshAsset(USkeletalMesh* NewMesh) { SetSkeletalMesh(NewMesh); }
    USkeletalMesh* GetSkeletalMeshAsset() const { return SkeletalMesh; }

    // Makes an instance of the class (null clears it) and its proxy.
    void SetAnimInstanceClass(UClass* NewClass);
    UAnimInstance* GetAnimInstance() const { return AnimInstance; }
    // Plays one clip instead of an instance (the instance is dropped).
    void PlayAnimation(UAnimSequence* NewAnimToPlay, bool bLooping);
    EVisibilityBasedAnimTickOption VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::AlwaysTickPose;

    int32 GetNumMaterials() const override;
    UMaterialInterface* GetMaterial(int32 ElementIndex) const override;

    // Bones as sockets.
    int32 GetBoneIndex(const FName& BoneName) const;
    FTransform GetSocketTransform(const FName& SocketName) const override;
    bool DoesSocketExist(const FName& SocketName) const override { return GetBoneIndex(SocketName) != INDEX_NONE; }
    // Bone transforms of the last evaluated pose, in component space (the reference pose before the first).
    const TArray<FTransform>& GetComponentSpaceTransforms() const { return ComponentSpaceTransforms; }

    // The frame's animation step: update the instance (or the played clip) and copy into the proxy.
    void TickAnimation(float DeltaSeconds);
    // Then the pose: the proxy's Evaluate (or the clip sampled), stored in component space.
    void EvaluatePose();

private:
    void ResetPose();

    USkeletalMesh* SkeletalMesh = nullptr;
    UAnimInstance* AnimInstance = nullptr;
    UAnimSequence* SingleClip = nullptr;
    bool bSingleClipLooping = true;
    double SingleClipTime = 0.0;
    TArray<FTransform> ComponentSpaceTransforms;
};
