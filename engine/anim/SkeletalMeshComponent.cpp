#include "engine/anim/SkeletalMeshComponent.h"

#include <cmath>

#include "engine/anim/AnimSequence.h"
#include "engine/anim/SkeletalStandIns.h"

// The stand-in skeletal content is known before any mesh is asked for.
USkeletalMeshComponent::USkeletalMeshComponent() { RegisterSkeletalStandIns(); }

void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh) {
    SkeletalMesh = NewMesh;
    ResetPose();
}

void USkeletalMeshComponent::ResetPose() {
    ComponentSpaceTransforms.Empty();
    if (!SkeletalMesh) return;
    const FReferenceSkeleton& Skeleton = SkeletalMesh->GetRefSkeleton();
    FCompactPose Pose;
    Pose.Skeleton = &Skeleton;
    Pose.ResetToRefPose();
    ComponentSpaceTransforms = FComponentSpacePose(Pose).GetTransforms();
}

void USkeletalMeshComponent::SetAnimInstanceClass(UClass* NewClass) {
    if (AnimInstance) {
        AnimInstance->MarkPendingKill();
        AnimInstance = nullptr;
    }
    SingleClip = nullptr;
    if (!NewClass) return;
    AnimInstance = NewObject<UAnimInstance>(this, NewClass);
    if (!AnimInstance) return;
    AnimInstance->GetProxy();
    AnimInstance->NativeInitializeAnimation();
}

void USkeletalMeshComponent::PlayAnimation(UAnimSequence* NewAnimToPlay, bool bLooping) {
    SetAnimInstanceClass(nullptr);
    SingleClip = NewAnimToPlay;
    bSingleClipLooping = bLooping;
    SingleClipTime = 0.0;
}

int32 USkeletalMeshComponent::GetNumMaterials() const {
    const int32 FromMesh = SkeletalMesh ? SkeletalMesh->GetNumMaterials() : 0;
    return std::max(FromMesh, UPrimitiveComponent::GetNumMaterials());
}

UMaterialInterface* USkeletalMeshComponent::GetMaterial(int32 ElementIndex) const {
    if (UMaterialInterface* Override = UPrimitiveComponent::GetMaterial(ElementIndex)) return Override;
    return SkeletalMesh ? SkeletalMesh->GetMaterial(ElementIndex) : nullptr;
}

int32 USkeletalMeshComponent::GetBoneIndex(const FName& BoneName) const {
    return SkeletalMesh ? SkeletalMesh->GetRefSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
}

FTransform USkeletalMeshComponent::GetSocketTransform(const FName& SocketName) const {
    const int32 Bone = GetBoneIndex(SocketName);
    const FTransform Component = GetComponentTransform();
    if (!ComponentSpaceTransforms.IsValidIndex(Bone)) return Component;
    return ComponentSpaceTransforms[Bone] * Component;
}

void USkeletalMeshComponent::TickAnimation(float DeltaSeconds) {
    if (AnimInstance && IsValid(AnimInstance)) {
        AnimInstance->NativeUpdateAnimation(DeltaSeconds);
        if (FAnimInstanceProxy* Proxy = AnimInstance->GetProxy()) {
            Proxy->PreUpdate(AnimInstance, DeltaSeconds);
            Proxy->Update(DeltaSeconds);
        }
        return;
    }
    if (!SingleClip) return;
    const double Length = std::max(0.01, static_cast<double>(SingleClip->GetPlayLength()));
    SingleClipTime += DeltaSeconds;
    SingleClipTime = bSingleClipLooping ? std::fmod(SingleClipTime, Length) : std::min(SingleClipTime, Length);
}

void USkeletalMeshComponent::EvaluatePose() {
    if (!SkeletalMesh) return;
    FPoseContext Output(&SkeletalMesh->GetRefSkeleton());
    if (AnimInstance && IsValid(AnimInstance)) {
        FAnimInstanceProxy* Proxy = AnimInstance->GetProxy();
        if (!Proxy || !Proxy->Evaluate(Output)) Output.ResetToRefPose();
    } else if (SingleClip) {
        SingleClip->GetAnimationPose(Output.Pose, SingleClipTime);
    }
    if (!Output.Pose.IsValid()) Output.ResetToRefPose();
    ComponentSpaceTransforms = FComponentSpacePose(Output.Pose).GetTransforms();
}
