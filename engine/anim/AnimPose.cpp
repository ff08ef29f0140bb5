/*
 * Converts parent-relative bone transforms into component space and keeps the two in step. Both
 * conversions rely on bones being stored parents first, so one forward pass finds each parent
 * already computed. Without a skeleton, the resets leave no bones and every bone counts as a root.
 */
#include "engine/anim/AnimPose.h"

void FCompactPose::ResetToRefPose() {
    if (Skeleton) Bones = Skeleton->GetRefBonePose();
    else Bones.Empty();
}

void FCompactPose::ResetToAdditiveIdentity() {
    Bones.SetNum(Skeleton ? Skeleton->GetNum() : 0);
    // Scale is zero here, not one: an additive scale is a change, and zero adds nothing.
    for (FTransform& T : Bones) T = FTransform(FQuat::Identity(), FVector::ZeroVector(), FVector::ZeroVector());
}

void FCompactPose::NormalizeRotations() {
    for (FTransform& T : Bones) T.SetRotation(T.GetRotation().GetNormalized());
}

FComponentSpacePose::FComponentSpacePose(const FCompactPose& InLocal) : Skeleton(InLocal.Skeleton), Local(InLocal.Bones) {
    Transforms.SetNum(Local.Num());
    for (int32 I = 0; I < Local.Num(); ++I) {
        const int32 Parent = Skeleton ? Skeleton->GetParentIndex(I) : INDEX_NONE;
        Transforms[I] = Parent == INDEX_NONE ? Local[I] : Local[I] * Transforms[Parent];
    }
}

void FComponentSpacePose::SetComponentSpaceTransform(int32 Bone, const FTransform& NewTransform) {
    if (!Transforms.IsValidIndex(Bone)) return;
    const int32 Parent = Skeleton ? Skeleton->GetParentIndex(Bone) : INDEX_NONE;
    // Local is solved first, because the loop below rebuilds Transforms from it.
    Local[Bone] = Parent == INDEX_NONE ? NewTransform : NewTransform.GetRelativeTransform(Transforms[Parent]);
    // Recompute the bone and everything after it (children always follow their parents).
    for (int32 I = Bone; I < Local.Num(); ++I) {
        const int32 P = Skeleton ? Skeleton->GetParentIndex(I) : INDEX_NONE;
        Transforms[I] = P == INDEX_NONE ? Local[I] : Local[I] * Transforms[P];
    }
}

void FComponentSpacePose::ConvertToLocalPoses(FCompactPose& OutLocal) const { OutLocal.Bones = Local; }
