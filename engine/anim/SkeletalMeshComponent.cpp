/*
 * Turns an animation source, either an instance or a single clip, into the component-space
 * transforms that sockets and bone queries read. Each frame TickAnimation advances the source,
 * then EvaluatePose samples it and replaces the stored transforms. The setters keep the two
 * sources exclusive, and those that change what is shown clear bPoseCurrent, which lets a paused
 * mesh evaluate once more.
 */
#include "engine/anim/SkeletalMeshComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimSequence.h"
#include "engine/anim/SkeletalStandIns.h"
#include "engine/world/World.h"

// The stand-in skeletal content is known before any mesh is asked for.
USkeletalMeshComponent::USkeletalMeshComponent() { RegisterSkeletalStandIns(); }

// The world's animation pass visits the registered meshes only.
void USkeletalMeshComponent::OnRegister() {
    Super::OnRegister();
    if (UWorld* World = GetWorld()) World->AddAnimatedComponent(this);
}

void USkeletalMeshComponent::OnUnregister() {
    Super::OnUnregister();
    if (UWorld* World = GetWorld()) World->RemoveAnimatedComponent(this);
}

void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh) {
    SkeletalMesh = NewMesh;
    // The rest pose is stored at once, so bone reads before the next evaluation already match the
    // new mesh's bones.
    ResetPose();
    bPoseCurrent = false;
}

void USkeletalMeshComponent::ResetPose() {
    // With no mesh the array stays empty, and bone queries fall back to the component's own
    // transform.
    ComponentSpaceTransforms.Empty();
    MarkChildTransformsDirty();
    if (!SkeletalMesh) return;
    const FReferenceSkeleton& Skeleton = SkeletalMesh->GetRefSkeleton();
    FCompactPose Pose;
    Pose.Skeleton = &Skeleton;
    Pose.ResetToRefPose();
    ComponentSpaceTransforms = FComponentSpacePose(Pose).GetTransforms();
}

void USkeletalMeshComponent::SetAnimInstanceClass(UClass* NewClass) {
    NoteChanged();
    if (AnimInstance) {
        AnimInstance->MarkPendingKill();
        AnimInstance = nullptr;
    }
    SingleClip = nullptr;
    bSingleClipPlaying = false;
    AnimationMode = EAnimationMode::AnimationBlueprint;
    bPoseCurrent = false;
    if (!NewClass) return;
    AnimInstance = NewObject<UAnimInstance>(this, NewClass);
    if (!AnimInstance) return;
    AnimInstance->GetProxy();
    AnimInstance->NativeInitializeAnimation();
}

void USkeletalMeshComponent::SetAnimationMode(EAnimationMode NewMode) {
    if (NewMode == AnimationMode) return;
    // This call sets the mode to AnimationBlueprint itself, so the wanted mode is written after
    // it.
    SetAnimInstanceClass(nullptr);
    AnimationMode = NewMode;
}

void USkeletalMeshComponent::PlayAnimation(UAnimSequence* NewAnimToPlay, bool bLooping) {
    // Comes first, because a change of mode clears SingleClip. When the mode is already
    // single-node this does nothing, and the lines below replace the old clip's state.
    SetAnimationMode(EAnimationMode::AnimationSingleNode);
    SingleClip = NewAnimToPlay;
    bSingleClipLooping = bLooping;
    bSingleClipPlaying = NewAnimToPlay != nullptr;
    PlayRate = 1.f;
    SingleClipTime = 0.0;
    bPoseCurrent = false;
}

void USkeletalMeshComponent::SetPosition(float InPos) {
    if (!SingleClip) return;
    const double Length = std::max(0.01, static_cast<double>(SingleClip->GetPlayLength()));
    // Clamped, not wrapped: asking for 5 s in a 2 s clip gives 2, even when it loops. The playing
    // flag stays as it is.
    SingleClipTime = std::clamp(static_cast<double>(InPos), 0.0, Length);
    bPoseCurrent = false;
}

int32 USkeletalMeshComponent::GetNumMaterials() const {
    const int32 FromMesh = SkeletalMesh ? SkeletalMesh->GetNumMaterials() : 0;
    return std::max(FromMesh, UPrimitiveComponent::GetNumMaterials());
}

UMaterialInterface* USkeletalMeshComponent::GetMaterial(int32 ElementIndex) const {
    // A material set on the component wins over the mesh's own slot.
    if (UMaterialInterface* Override = UPrimitiveComponent::GetMaterial(ElementIndex)) return Override;
    return SkeletalMesh ? SkeletalMesh->GetMaterial(ElementIndex) : nullptr;
}

int32 USkeletalMeshComponent::GetBoneIndex(const FName& BoneName) const {
    return SkeletalMesh ? SkeletalMesh->GetRefSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
}

FTransform USkeletalMeshComponent::GetSocketTransform(const FName& SocketName) const {
    return GetBoneTransform(GetBoneIndex(SocketName));
}

FTransform USkeletalMeshComponent::GetBoneTransform(int32 Bone) const {
    const FTransform Component = GetComponentTransform();
    if (!ComponentSpaceTransforms.IsValidIndex(Bone)) return Component;
    // Bone to component first, then component to world; the order of the product matters.
    return ComponentSpaceTransforms[Bone] * Component;
}

FVector USkeletalMeshComponent::GetBoneLocation(int32 Bone) const {
    return GetBoneLocation(Bone, GetComponentTransform());
}

FVector USkeletalMeshComponent::GetBoneLocation(int32 Bone, const FTransform& Component) const {
    if (!ComponentSpaceTransforms.IsValidIndex(Bone)) return Component.GetLocation();
    // Moves only the point, without composing the whole bone transform.
    return Component.TransformPosition(ComponentSpaceTransforms[Bone].GetLocation());
}

void USkeletalMeshComponent::TickAnimation(float DeltaSeconds) {
    if (bPauseAnims) {
        if (bPoseCurrent) return;
        DeltaSeconds = 0.f;  // the first pose of what was set up, without advancing it
    }
    // An instance that is no longer valid is passed over, here and in EvaluatePose, and the clip
    // path is taken instead.
    if (AnimInstance && IsValid(AnimInstance)) {
        AnimInstance->NativeUpdateAnimation(DeltaSeconds);
        if (FAnimInstanceProxy* Proxy = AnimInstance->GetProxy()) {
            Proxy->PreUpdate(AnimInstance, DeltaSeconds);
            Proxy->Update(DeltaSeconds);
        }
        return;
    }
    AdvanceSingleClip(DeltaSeconds);
}

void USkeletalMeshComponent::AdvanceSingleClip(double DeltaSeconds) {
    if (!SingleClip || !bSingleClipPlaying) return;
    // The floor of 0.01 s keeps fmod from getting a zero divisor when a clip has no length.
    const double Length = std::max(0.01, static_cast<double>(SingleClip->GetPlayLength()));
    SingleClipTime += DeltaSeconds * PlayRate;
    if (bSingleClipLooping) {
        SingleClipTime = std::fmod(SingleClipTime, Length);
        // fmod keeps the sign. In a 2 s clip, playing backwards from 0.1 by 0.3 gives -0.2, which
        // becomes 1.8 here; going forwards, 2.1 has already become 0.1.
        if (SingleClipTime < 0.0) SingleClipTime += Length;
    } else if (SingleClipTime >= Length || SingleClipTime < 0.0) {
        // A one-shot clip holds the end it reached (the start when played backwards).
        SingleClipTime = SingleClipTime >= Length ? Length : 0.0;
        bSingleClipPlaying = false;
    }
}

void USkeletalMeshComponent::EvaluatePose() {
    if (!SkeletalMesh) return;
    if (bPauseAnims && bPoseCurrent) return;
    // The context starts in the reference pose, which is what shows when there is neither an
    // instance nor a clip.
    FPoseContext Output(&SkeletalMesh->GetRefSkeleton());
    if (AnimInstance && IsValid(AnimInstance)) {
        FAnimInstanceProxy* Proxy = AnimInstance->GetProxy();
        // A failed Evaluate may have written part of the pose, so it is reset as a whole.
        if (!Proxy || !Proxy->Evaluate(Output)) Output.ResetToRefPose();
    } else if (SingleClip) {
        SingleClip->GetAnimationPose(Output.Pose, SingleClipTime);
    }
    // The conversion below needs one transform per bone, so a pose of another size is replaced.
    if (!Output.Pose.IsValid()) Output.ResetToRefPose();
    ComponentSpaceTransforms = FComponentSpacePose(Output.Pose).GetTransforms();
    MarkChildTransformsDirty();  // whatever hangs on a bone moved with it
    bPoseCurrent = true;
}
