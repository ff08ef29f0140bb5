/*
 * Keeps bones and their rest transforms in two parallel arrays that share an index.
 */
#include "engine/anim/SkeletalMesh.h"

int32 FReferenceSkeleton::AddBone(const FName& Name, int32 ParentIndex, const FTransform& LocalRefPose) {
    // Only a bone already added can be a parent, which keeps parents before children; a later
    // index makes this bone a root.
    Bones.Add(FMeshBoneInfo{Name, ParentIndex < Bones.Num() ? ParentIndex : INDEX_NONE});
    return RefPose.Add(LocalRefPose);
}

int32 FReferenceSkeleton::FindBoneIndex(const FName& Name) const {
    // Names of another length never match, whatever their case: most bones are passed over unread.
    const size_t Length = Name.ToString().size();
    return Bones.IndexOfByPredicate(
        [&](const FMeshBoneInfo& B) { return B.Name.ToString().size() == Length && B.Name == Name; });
}

FTransform FReferenceSkeleton::GetComponentSpaceRefTransform(int32 Index) const {
    FTransform Out;
    // Walks up to the root, applying each parent after its child. An invalid index gives the
    // identity.
    for (int32 I = Index; Bones.IsValidIndex(I); I = Bones[I].ParentIndex) Out = Out * RefPose[I];
    return Out;
}
