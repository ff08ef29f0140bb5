// A boom that holds its children at TargetArmLength behind its origin, along its own rotation,
// optionally lagging behind its origin's movement.
#pragma once

#include "engine/world/SceneComponent.h"

class USpringArmComponent : public USceneComponent {
    DECLARE_CLASS(USpringArmComponent, USceneComponent)
public:
    USpringArmComponent();

    static const FName SocketName;

    float TargetArmLength = 300.f;
    FVector SocketOffset;
    FVector TargetOffset;
    bool bDoCollisionTest = true;
    bool bUsePawnControlRotation = false;
    bool bInheritPitch = true;
    bool bInheritYaw = true;
    bool bInheritRoll = true;
    bool bEnableCameraLag = false;
    float CameraLagSpeed = 10.f;

    // Children sit at the arm's end, whatever socket they named.
    FTransform GetSocketTransform(const FName& InSocketName) const override;
    bool DoesSocketExist(const FName& InSocketName) const override { return InSocketName == SocketName; }
    void TickComponent(float DeltaTime) override;

    // The arm's rotation in world space after the inherit flags.
    FRotator GetTargetRotation() const;

protected:
    // The arm's end follows its length, offsets and lag, which are plain fields.
    bool KeepsChildTransforms() const override { return false; }
    bool HasOwnSockets() const override { return true; }

private:
    FVector LaggedOrigin;
    bool bHasLaggedOrigin = false;
};
