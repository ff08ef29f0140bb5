#include "engine/world/SpringArmComponent.h"

#include <cmath>

const FName USpringArmComponent::SocketName("SpringEndpoint");

USpringArmComponent::USpringArmComponent() { PrimaryComponentTick.bCanEverTick = true; }

FRotator USpringArmComponent::GetTargetRotation() const {
    FRotator R = GetComponentRotation();
    const FRotator Relative = GetRelativeRotation();
    if (!IsUsingAbsoluteRotation()) {
        // A flag that is off keeps the arm's own value for that axis instead of the inherited one.
        if (!bInheritPitch) R.Pitch = Relative.Pitch;
        if (!bInheritYaw) R.Yaw = Relative.Yaw;
        if (!bInheritRoll) R.Roll = Relative.Roll;
    }
    return R;
}

FTransform USpringArmComponent::GetSocketTransform(const FName&) const {
    const FRotator Rotation = GetTargetRotation();
    const FVector Origin = (bEnableCameraLag && bHasLaggedOrigin) ? LaggedOrigin : GetComponentLocation();
    const FVector End =
        Origin + TargetOffset - Rotation.Vector() * TargetArmLength + Rotation.RotateVector(SocketOffset);
    return FTransform(Rotation, End, GetComponentScale());
}

void USpringArmComponent::TickComponent(float DeltaTime) {
    const FVector Desired = GetComponentLocation();
    if (!bEnableCameraLag || !bHasLaggedOrigin || CameraLagSpeed <= 0.f) {
        LaggedOrigin = Desired;
        bHasLaggedOrigin = true;
        return;
    }
    // Exponential approach, the same for any frame rate. Every arm of a frame shares its step and
    // mostly its speed, so the share worked out for the arm before is kept (one per ticking thread).
    struct FLagShare {
        float Speed = -1.f, Delta = -1.f;
        double Alpha = 0.0;
    };
    static thread_local FLagShare Last;
    if (Last.Speed != CameraLagSpeed || Last.Delta != DeltaTime)
        Last = {CameraLagSpeed, DeltaTime, 1.0 - std::exp(-static_cast<double>(CameraLagSpeed) * DeltaTime)};
    const double Alpha = Last.Alpha;
    LaggedOrigin = LaggedOrigin + (Desired - LaggedOrigin) * Alpha;
}
