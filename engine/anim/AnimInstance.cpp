/*
 * Creates an animation instance's proxy on first request and keeps it until destruction; the base
 * proxy evaluates to the reference pose.
 */
#include "engine/anim/AnimInstance.h"

#include "engine/anim/SkeletalMeshComponent.h"

bool FAnimInstanceProxy::Evaluate(FPoseContext& Output) {
    Output.ResetToRefPose();
    return true;
}

UAnimInstance::~UAnimInstance() {
    if (Proxy) DestroyAnimInstanceProxy(Proxy);
}

FAnimInstanceProxy* UAnimInstance::GetProxy() {
    if (!Proxy) Proxy = CreateAnimInstanceProxy();
    return Proxy;
}

USkeletalMeshComponent* UAnimInstance::GetSkelMeshComponent() const { return Cast<USkeletalMeshComponent>(GetOuter()); }

AActor* UAnimInstance::GetOwningActor() const {
    // Null when the outer object is not a skeletal mesh component.
    const USkeletalMeshComponent* Mesh = GetSkelMeshComponent();
    return Mesh ? Mesh->GetOwner() : nullptr;
}
