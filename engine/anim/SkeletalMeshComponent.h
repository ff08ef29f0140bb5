// A component that draws a skeletal mesh in the pose its animation gives: an animation instance of
// a chosen class, or one clip played by PlayAnimation (single-node mode) at a play rate. Bone names
// are sockets: children attached to a bone follow it, and GetSocketTransform gives a bone's place in
// the last evaluated pose. bPauseAnims holds the pose where it is: neither the instance nor the clip
// advances while it is set. A mesh whose component tick is off takes no part in the animation pass.
#pragma once

#include "engine/anim/AnimInstance.h"
#include "engine/anim/SkeletalMesh.h"
#include "engine/world/PrimitiveComponent.h"

enum class EAnimationMode : uint8 { AnimationBlueprint, AnimationSingleNode };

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
    // Single-node mode drops the instance; the blueprint mode drops the played clip.
    void SetAnimationMode(EAnimationMode NewMode);
    EAnimationMode GetAnimationMode() const { return AnimationMode; }
    // Single-node mode with this clip from its start at rate 1, playing.
    void PlayAnimation(UAnimSequence* NewAnimToPlay, bool bLooping);
    UAnimSequence* GetSingleNodeAnimation() const { return SingleClip; }
    // Seconds of clip per second of play; negative plays backwards.
    void SetPlayRate(float Rate) { PlayRate = Rate; }
    float GetPlayRate() const { return PlayRate; }
    // A looping clip plays until stopped; a one-shot clip stops at its end.
    bool IsPlaying() const { return SingleClip && bSingleClipPlaying; }
    // Position in the played clip, in seconds.
    float GetPosition() const { return static_cast<float>(SingleClipTime); }
    void SetPosition(float InPos);
    bool bPauseAnims = false;
    EVisibilityBasedAnimTickOption VisibilityBasedAnimTickOption =
        EVisibilityBasedAnimTickOption::AlwaysTickPose;

    int32 GetNumMaterials() const override;
    UMaterialInterface* GetMaterial(int32 ElementIndex) const override;

    // Bones as sockets.
    int32 GetBoneIndex(const FName& BoneName) const;
    FTransform GetSocketTransform(const FName& SocketName) const override;
    // A bone's world place by its index (the component's own for an index it lacks): for callers
    // that look a bone up by name once and read it every frame.
    FTransform GetBoneTransform(int32 BoneIndex) const;
    FVector GetBoneLocation(int32 BoneIndex) const;
    // The same, given the component's world place, for callers that read several bones at once.
    FVector GetBoneLocation(int32 BoneIndex, const FTransform& ComponentPlace) const;
    bool DoesSocketExist(const FName& SocketName) const override {
        return GetBoneIndex(SocketName) != INDEX_NONE;
    }
    // Bone transforms of the last evaluated pose, in component space (the reference pose before the first).
    const TArray<FTransform>& GetComponentSpaceTransforms() const { return ComponentSpaceTransforms; }
    // Starts loading the fields that a read of the mesh, its instance and its bones touches, for a
    // caller that will soon read them: their loads then overlap with its other work.
    void PrefetchBoneReads() const {
        __builtin_prefetch(&SkeletalMesh);
        __builtin_prefetch(&ComponentSpaceTransforms);
    }

    // The frame's animation step: update the instance (or the played clip) and copy into the proxy.
    void TickAnimation(float DeltaSeconds);
    // Then the pose: the proxy's Evaluate (or the clip sampled), stored in component space.
    void EvaluatePose();

protected:
    bool HasOwnSockets() const override { return true; }
    void OnRegister() override;
    void OnUnregister() override;

private:
    void ResetPose();
    void AdvanceSingleClip(double DeltaSeconds);

    USkeletalMesh* SkeletalMesh = nullptr;
    UAnimInstance* AnimInstance = nullptr;
    EAnimationMode AnimationMode = EAnimationMode::AnimationBlueprint;
    UAnimSequence* SingleClip = nullptr;
    bool bSingleClipLooping = true;
    bool bSingleClipPlaying = false;
    float PlayRate = 1.f;
    double SingleClipTime = 0.0;
    // False until the pose reflects the current mesh, clip or instance; a paused mesh evaluates
    // only then, so a mesh paused before its first frame still shows its clip's first pose.
    bool bPoseCurrent = false;
    TArray<FTransform> ComponentSpaceTransforms;
};
