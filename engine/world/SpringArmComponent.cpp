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
    const FVector End = Origin + TargetOffset - Rotation.Vector() * TargetArmLength + Rotation.RotateVector(SocketOffset);
    return FTransform(Rotation, End, GetComponentScale());
}

void USpringArmComponent::TickComponent(float DeltaTime) {
    const FVector Desired = GetComponentLocation();
    if (!bEnableCameraLag || !bHasLaggedOrigin || CameraLagSpeed <= 0.f) {
        LaggedOrigin = Desired;
        bHasLaggedOrigin = true;
        return;
    }
    // Exponential approach, the same for any frame rate.
    const double Alpha = 1.0 - std::exp(-static_cast<double>(CameraLagSpeed) * DeltaTime);
    LaggedOrigin = LaggedOrigin + (Desired - LaggedOrigin) * Alpha;
}
