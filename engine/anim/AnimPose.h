// Poses: one local transform per bone of a skeleton (FCompactPose), what an evaluation writes
// (FPoseContext), and the component-space view used to turn bones (FComponentSpacePose).
#pragma once

#include "engine/anim/SkeletalMesh.h"

struct FCompactPose {
    TArray<FTransform> Bones;  // local to the parent bone
    const FReferenceSkeleton* Skeleton = nullptr;

    int32 GetNumBones() const { return Bones.Num(); }
    bool IsValid() const { return Skeleton && Bones.Num() == Skeleton->GetNum(); }
    void ResetToRefPose();
    // The additive identity: every bone without change.
    void ResetToAdditiveIdentity();
    // The pose index of a bone name, or INDEX_NONE when the skeleton lacks it.
    int32 FindBoneIndex(const FName& Name) const { return Skeleton ? Skeleton->FindBoneIndex(Name) : INDEX_NONE; }
    void NormalizeRotations();
};

struct FPoseContext {
    FCompactPose Pose;
    bool bExpectsAdditivePose = false;

    explicit FPoseContext(const FReferenceSkeleton* Skeleton = nullptr) {
        Pose.Skeleton = Skeleton;
        Pose.ResetToRefPose();
    }
    void ResetToRefPose() {
        if (bExpectsAdditivePose) Pose.ResetToAdditiveIdentity();
        else Pose.ResetToRefPose();
    }
};

// A pose in component space, built from a local pose. Changing a bone here and converting back
// keeps its children attached (they are stored relative to it).
class FComponentSpacePose {
public:
    explicit FComponentSpacePose(const FCompactPose& Local);
    const FTransform& GetComponentSpaceTransform(int32 Bone) const { return Transforms[Bone]; }
    // Sets a bone's component-space transform; its children move with it.
    void SetComponentSpaceTransform(int32 Bone, const FTransform& NewTransform);
    // Writes the changed bones back into a local pose of the same skeleton.
    void ConvertToLocalPoses(FCompactPose& OutLocal) const;
    const TArray<FTransform>& GetTransforms() const { return Transforms; }

private:
    const FReferenceSkeleton* Skeleton;
    TArray<FTransform> Local;
    TArray<FTransform> Transforms;
};
